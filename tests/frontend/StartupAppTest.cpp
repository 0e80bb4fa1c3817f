// The real app from its first scene: the logo, the splash, then the age gate on a fresh data
// directory, or with everything answered the game chooser, whose second cover opens the
// second title's main menu.
#include <gtest/gtest.h>

#include <string>

#include "engine/gfx/ImageConversion.h"
#include "engine/io/Files.h"
#include "framework/GameConfigs.h"
#include "tests/support/AppFiles.h"
#include "tests/support/Shell.h"
#include "tests/support/WorldFixture.h"

namespace {

const std::string kRun = std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy ") +
                         VH_APP + " --headless --size 1280x720 ";

int Pref(const std::filesystem::path& data, const std::string& key) {
    return vh::test::StoredInt(data, key).value_or(-9);
}

// RGB of the pixel at (x, y) from the top left of a 1280 x 720 screenshot.
std::array<int, 3> Pixel(const std::string& shot, int x, int y) {
    const auto bytes = engine::Files::ReadAll(shot);
    if (!bytes) return {-1, -1, -1};
    const auto picture = engine::ImageConversion::Decode(*bytes);
    if (!picture || picture->width != 1280) return {-1, -1, -1};
    const size_t at = (static_cast<size_t>(719 - y) * 1280 + x) * 4;
    return {picture->pixels[at], picture->pixels[at + 1], picture->pixels[at + 2]};
}

TEST(StartupAppTest, AFreshStartGoesLogoSplashAgeGate) {
    vh::test::TempDir data;
    const std::string logo = (data / "logo.png").string();
    const std::string gate = (data / "gate.png").string();
    auto run = vh::test::Shell(kRun + "--frames 60 --data " + data.path().string() +
                               " --screenshot " + logo + " --at-frame 50");
    ASSERT_EQ(run.code, 0) << run.output;
    // The white centre of the logo clip's emblem.
    EXPECT_GT(Pixel(logo, 640, 260)[0], 200);
    run = vh::test::Shell(kRun + "--frames 1000 --data " + data.path().string() + " --screenshot " +
                          gate + " --at-frame 990");
    ASSERT_EQ(run.code, 0) << run.output;
    // The keypad's blue "2" key; the splash raised the consent-flow version on its way.
    const auto key = Pixel(gate, 640, 250);
    EXPECT_GT(key[2], key[0] + 60) << "not the age gate";
    EXPECT_EQ(Pref(data.path(), GameConfigs::KEY_CONSENT_FLOW_VERSION), 2);
}

TEST(StartupAppTest, WithEverythingAnsweredTheSecondCoverOpensTheSecondTitle) {
    vh::test::TempDir data;
    ASSERT_TRUE(engine::Files::WriteAtomic(data / "prefs.json", vh::test::kConsentedAdultPrefs));
    const std::string chooser = (data / "chooser.png").string();
    auto run = vh::test::Shell(kRun + "--frames 900 --data " + data.path().string() +
                               " --screenshot " + chooser + " --at-frame 890");
    ASSERT_EQ(run.code, 0) << run.output;
    const auto cover = Pixel(chooser, 520, 300);
    EXPECT_GT(cover[0], cover[2] + 60) << "not the chooser";
    const std::string menu = (data / "menu.png").string();
    run = vh::test::Shell(kRun + "--frames 1100 --keys rightArrow@900-901,enter@910-911 --data " +
                          data.path().string() + " --screenshot " + menu + " --at-frame 1090");
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(Pref(data.path(), GameConfigs::KEY_INDEX_GAME), 1);
    // The second title's main menu: its red Start button.
    const auto start = Pixel(menu, 560, 420);
    EXPECT_GT(start[0], start[2] + 60) << "not the second title's main menu";
}

}  // namespace
