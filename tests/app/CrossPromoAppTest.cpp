// The main menu's strip of the studio's other games in the running app: the router setting
// pointed at the feed server (as scripts/run does), the start-up walked from the logo through
// the splash and the chooser; and a start without a network.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "engine/gfx/ImageConversion.h"
#include "engine/io/Files.h"
#include "tests/support/AppFiles.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/Shell.h"
#include "tests/support/WorldFixture.h"

namespace {

namespace fs = std::filesystem;
using vh::test::Shell;
using vh::test::ShellRun;

// The ground band of each served game's GIF (its colour at 70 %), as the feed server draws it.
std::array<std::array<int, 3>, 3> Grounds() {
    std::array<std::array<int, 3>, 3> out{};
    const uint32_t colours[3] = {0x2E86DE, 0xE67E22, 0x27AE60};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            out[i][c] =
                static_cast<int>(static_cast<float>((colours[i] >> (16 - 8 * c)) & 0xFF) * 0.7f);
    return out;
}

class CrossPromoAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(feeds.Start(FEED_SERVER_PROGRAM, {}));
        settings = vh::test::SettingsFileWith(
            APP_PROGRAM, dir.path(),
            {{"publicSite", feeds.firstLine()},
             {"crossPromoRouter",
              feeds.firstLine() + "/CorvaneStandalone/Image/cpp/RouterMetaS.json"}});
    }
    // From the logo to the first title's main menu; a screenshot at `atFrame`.
    ShellRun Menu(const std::string& name, const std::string& shot, int atFrame,
                  const std::string& env = "") {
        const fs::path data = dir.path() / name;
        fs::create_directories(data);
        EXPECT_TRUE(engine::Files::WriteAtomic(data / "prefs.json",
                                               std::string(vh::test::kConsentedAdultPrefs)));
        return Shell("env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy " + env +
                     " VARNHOLD_SETTINGS=" + settings.string() + " " + APP_PROGRAM +
                     " --headless --size 1280x720 --frames 1100 --keys enter@900-901 --data " +
                     data.string() + " --screenshot " + shot + " --at-frame " +
                     std::to_string(atFrame));
    }
    std::string Shot(const std::string& name) const {
        fs::create_directories(VH_SCREENSHOT_DIR);
        return (fs::path(VH_SCREENSHOT_DIR) / name).string();
    }
    // Pixels of each game's ground colour in a screenshot.
    static std::array<int, 3> GroundPixels(const engine::DecodedImage& image) {
        std::array<int, 3> n{};
        const auto grounds = Grounds();
        for (size_t p = 0; p + 3 < image.pixels.size(); p += 4)
            for (int g = 0; g < 3; ++g)
                if (image.pixels[p] == grounds[g][0] && image.pixels[p + 1] == grounds[g][1] &&
                    image.pixels[p + 2] == grounds[g][2])
                    ++n[g];
        return n;
    }
    static engine::DecodedImage Read(const std::string& shot) {
        auto bytes = engine::Files::ReadAll(shot);
        auto image = bytes ? engine::ImageConversion::Decode(*bytes) : std::nullopt;
        EXPECT_TRUE(image) << shot;
        return image.value_or(engine::DecodedImage{});
    }

    vh::test::TempDir dir;
    vh::test::ServerProcess feeds;
    fs::path settings;
};

TEST_F(CrossPromoAppTest, TheMainMenuPlaysThreeTilesFromTheFeedServerAndHidesTheStripOffline) {
    const std::string first = Shot("crosspromo_menu_frame_a.png");
    const std::string second = Shot("crosspromo_menu_frame_b.png");
    ShellRun r = Menu("a", first, 1080);
    ASSERT_EQ(r.code, 0) << r.output;
    r = Menu("b", second, 1090);
    ASSERT_EQ(r.code, 0) << r.output;
    const engine::DecodedImage a = Read(first), b = Read(second);
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    for (int g = 0; g < 3; ++g) {
        EXPECT_GT(GroundPixels(a)[g], 2000) << "tile " << g << " in the first screenshot";
        EXPECT_GT(GroundPixels(b)[g], 2000) << "tile " << g << " in the second screenshot";
    }
    // The tiles play: the two screenshots differ (inside the tiles; the rest is still).
    size_t differing = 0;
    for (size_t p = 0; p < a.pixels.size(); ++p) differing += a.pixels[p] != b.pixels[p];
    EXPECT_GT(differing, 1000u);
    EXPECT_TRUE(fs::exists(dir.path() / "a" / "CrossPromo" / "2" / "CrossPromo_delay.txt"));

    // Without a network and without a cache: the menu without the strip.
    const std::string offline = Shot("crosspromo_menu_offline.png");
    r = Menu("offline", offline, 1080, "VARNHOLD_OFFLINE=1");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(GroundPixels(Read(offline)), (std::array<int, 3>{0, 0, 0}));
    EXPECT_FALSE(fs::exists(dir.path() / "offline" / "CrossPromo"));
}

}  // namespace
