// The real app opened on the age gate (--scene AgeGate): the keypad, and a keyboard player
// through it to the consent; nothing is sent while no public site is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/gfx/ImageConversion.h"
#include "engine/io/Files.h"
#include "framework/GameConfigs.h"
#include "tests/support/AppFiles.h"
#include "tests/support/Shell.h"
#include "tests/support/WorldFixture.h"

namespace {

// Frames of the scripted keys: each tap two frames long, four frames apart.
std::string Taps(const std::vector<std::string>& keys, int from) {
    std::string script;
    for (const auto& key : keys) {
        script += (script.empty() ? "" : ",") + key + "@" + std::to_string(from) + "-" +
                  std::to_string(from + 1);
        from += 4;
    }
    return script;
}

int Pref(const std::filesystem::path& data, const std::string& key) {
    return vh::test::StoredInt(data, key).value_or(-9);
}

// A player with a keyboard: keypad "3", "0", OK, then the disclosure's OK. Under the default
// regime (coppa) an adult consents without an ad choice, and the game chooser takes over.
TEST(AgeGateAppTest, AKeyboardPlayerEntersTheAgeAndConsents) {
    vh::test::TempDir data;
    const std::string shot = (data / "agegate.png").string();
    const std::string keys = Taps({"rightArrow", "rightArrow", "enter", "downArrow", "downArrow",
                                   "downArrow", "leftArrow", "enter", "rightArrow", "enter"},
                                  60);
    auto run = vh::test::Shell(
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy ") + VH_APP +
        " --headless --scene AgeGate --size 1280x720 --frames 260 --data " + data.path().string() +
        " --keys " + keys + ",enter@140-141" + " --screenshot " + shot + " --at-frame 250");
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(Pref(data.path(), "KEY_USER_AGE"), 30);
    EXPECT_EQ(Pref(data.path(), GameConfigs::KEY_CONSENT_ACCEPTED), 1);
    EXPECT_EQ(Pref(data.path(), GameConfigs::KEY_AD_TYPE_SELECTION), 1);
    // The outside services started after the consent, into the local collector.
    EXPECT_TRUE(engine::Files::IsDirectory(data / "Collector"));
    // Then the game chooser took over: the second title's red cover in the middle.
    const auto bytes = engine::Files::ReadAll(shot);
    ASSERT_TRUE(bytes);
    const auto picture = engine::ImageConversion::Decode(*bytes);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 1280);
    const size_t cover = (static_cast<size_t>(719 - 300) * 1280 + 520) * 4;
    EXPECT_GT(picture->pixels[cover], picture->pixels[cover + 2] + 60) << "not the chooser";
    // Nothing was fetched: no public site is set.
    EXPECT_FALSE(engine::Files::Exists(data / "Downloads/Legal-CountryIndex"));
}

TEST(AgeGateAppTest, TheKeypadOpensEmptyWithOkGreyedOut) {
    vh::test::TempDir data;
    const std::string shot = (data / "agegate.png").string();
    auto run =
        vh::test::Shell(std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy ") +
                        VH_APP + " --headless --scene AgeGate --size 1280x720 --frames 90 --data " +
                        data.path().string() + " --screenshot " + shot + " --at-frame 80");
    ASSERT_EQ(run.code, 0) << run.output;
    const auto bytes = engine::Files::ReadAll(shot);
    ASSERT_TRUE(bytes);
    const auto picture = engine::ImageConversion::Decode(*bytes);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 1280);
    // Rows are stored bottom-up. The empty keypad: the digit keys blue, OK greyed out.
    const auto& p = picture->pixels;
    auto at = [&](int x, int y) { return (static_cast<size_t>(719 - y) * 1280 + x) * 4; };
    const size_t key1 = at(450, 250), ok = at(760, 540);
    EXPECT_GT(p[key1 + 2], p[key1] + 60) << "no digit key where the keypad shows it";
    EXPECT_LT(std::abs(int(p[ok + 1]) - int(p[ok])), 16) << "OK is not greyed out";
    const std::string cachePath = (data / "Downloads/Legal-CountryIndex").string();
    EXPECT_FALSE(engine::Files::Exists(cachePath));
}

}  // namespace
