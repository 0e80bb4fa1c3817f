// The real app into the chosen title's main menu: from the game chooser's second cover, its
// Start opens the start dialog, the back key closes it, and the next back returns to the
// chooser. Screenshots of the menu in 16:9 and 4:3 go to build/screenshots.
#include <gtest/gtest.h>

#include <string>

#include "engine/gfx/ImageConversion.h"
#include "engine/io/Files.h"
#include "tests/support/AppFiles.h"
#include "tests/support/Shell.h"
#include "tests/support/WorldFixture.h"

namespace {

const std::string kRun =
    std::string(
        "env -u DISPLAY -u WAYLAND_DISPLAY -u VARNHOLD_SETTINGS SDL_AUDIODRIVER=dummy "
        "VARNHOLD_LOG=info ") +
    VH_APP + " --headless ";

// RGB of the pixel at (x, y) from the top left of a screenshot `width` pixels wide.
std::array<int, 3> Pixel(const std::string& shot, int width, int x, int y) {
    const auto bytes = engine::Files::ReadAll(shot);
    const auto picture = bytes ? engine::ImageConversion::Decode(*bytes) : std::nullopt;
    if (!picture || picture->width != width) return {-1, -1, -1};
    const int bpp = picture->format == engine::TextureFormat::RGBA32 ? 4 : 3;
    const size_t at = (static_cast<size_t>(picture->height - 1 - y) * width + x) * bpp;
    return {picture->pixels[at], picture->pixels[at + 1], picture->pixels[at + 2]};
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(MainMenuAppTest, FromTheSecondCoverStartOpensTheStartDialogAndBackReturnsToTheChooser) {
    vh::test::TempDir data;
    ASSERT_TRUE(engine::Files::WriteAtomic(data / "prefs.json", vh::test::kConsentedAdultPrefs));
    const std::string chooser = (data / "chooser.png").string();
    // The chooser by about frame 900; its second cover; the menu's Start (its default button)
    // opens the start dialog; back closes it; back again (twice, 10 frames apart) leaves the
    // menu once.
    const std::string keys =
        "rightArrow@900-901,enter@910-911,enter@1000-1001,escape@1100-1101,escape@1160-1161,"
        "escape@1170-1171";
    auto run =
        vh::test::Shell(kRun + "--size 1280x720 --frames 1300 --keys " + keys + " --data " +
                        data.path().string() + " --screenshot " + chooser + " --at-frame 1290");
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(Count(run.output, "OpenDialog: DialogStartGame"), 1u) << run.output;
    EXPECT_EQ(Count(run.output, "scene loaded: ChooseGame"), 2u)
        << "once from the splash, once back from the menu\n"
        << run.output;
    EXPECT_EQ(Count(run.output, "scene loaded: MainMenu"), 1u) << "left once";
    // The chooser's covers again, not the menu.
    const auto cover = Pixel(chooser, 1280, 520, 300);
    EXPECT_GT(cover[0], cover[2] + 60) << "not the chooser";
}

// The menu as a player sees it, in 16:9 and 4:3, for looking at.
TEST(MainMenuAppTest, ScreenshotsOfTheMenuInBothShapes) {
    const std::filesystem::path dir = VH_SCREENSHOT_DIR;
    engine::Files::CreateDirectory(dir);
    for (const char* size : {"1280x720", "1024x768"}) {
        SCOPED_TRACE(size);
        vh::test::TempDir data;
        const std::string shot = (dir / (std::string("main_menu_") + size + ".png")).string();
        auto run = vh::test::Shell(kRun + "--scene MainMenu --title 1 --size " + size +
                                   " --frames 200 --data " + data.path().string() +
                                   " --screenshot " + shot);
        ASSERT_EQ(run.code, 0) << run.output;
        // The first title's blue Start button, below the middle of the left panel.
        const int width = std::string(size) == "1280x720" ? 1280 : 1024;
        const auto start = Pixel(shot, width, width == 1280 ? 560 : 440, width == 1280 ? 420 : 440);
        EXPECT_GT(start[2], start[0] + 60) << shot;
    }
}

}  // namespace
