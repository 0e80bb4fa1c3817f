#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "engine/gfx/ImageConversion.h"
#include "engine/io/Files.h"
#include "tests/support/Shell.h"
#include "tests/support/WorldFixture.h"

namespace vh::test {
namespace {

const char* kHeadlessEnv = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy ";

// The colour at a pixel of a PNG (from the top-left), or none.
std::optional<engine::Color32> PixelAt(const std::string& png, int x, int y) {
    auto bytes = engine::Files::ReadAll(png);
    if (!bytes) return std::nullopt;
    auto img = engine::ImageConversion::Decode(*bytes);
    if (!img || x >= img->width || y >= img->height) return std::nullopt;
    const int bpp = img->format == engine::TextureFormat::RGBA32 ? 4 : 3;
    // Rows are kept bottom-up.
    const size_t at = (static_cast<size_t>(img->height - 1 - y) * img->width + x) * bpp;
    return engine::Color32{img->pixels[at], img->pixels[at + 1], img->pixels[at + 2], 255};
}

// From the main menu's first tile up to the HUD, over to "Popup", into the custom popup and
// over to its two-button dialog, all with the keyboard.
TEST(KitSamplesProgramTest, TheKeyboardReachesTheTwoButtonDialog) {
    TempDir dir;
    const std::string shot = (dir.path() / "dialog.png").string();
    ShellRun r =
        Shell(std::string(kHeadlessEnv) + KIT_SAMPLES_PROGRAM + " --data " + dir.path().string() +
              " --keys upArrow@50,rightArrow@54,enter@58,rightArrow@66,rightArrow@70,"
              "enter@74 --screenshot " +
              shot + " --at-frame 100");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("kit_samples: ran 100 frames"), std::string::npos) << r.output;
    // The dialog's right button ("Close All") in the accent colour, left of its label.
    auto px = PixelAt(shot, 684, 439);
    ASSERT_TRUE(px);
    EXPECT_NEAR(px->r, 91, 12);
    EXPECT_NEAR(px->g, 140, 12);
    EXPECT_NEAR(px->b, 255, 12);
}

TEST(KitSamplesProgramTest, OnlyTheSampleProgramHasTheKitScenes) {
    TempDir dir;
    ShellRun app = Shell(std::string(kHeadlessEnv) + APP_PROGRAM + " --data " +
                         dir.path().string() + " --scene KitStart --frames 1");
    EXPECT_EQ(app.code, 2) << app.output;
    EXPECT_NE(app.output.find("no scene named 'KitStart'"), std::string::npos) << app.output;

    ShellRun bad = Shell(std::string(kHeadlessEnv) + KIT_SAMPLES_PROGRAM + " --title 2");
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.output.find("options of the app only"), std::string::npos) << bad.output;
}

}  // namespace
}  // namespace vh::test
