// The settings in the running app, by keys: the pause menu's settings, the sound switch, the
// information dialog and the credits it leads to, with screenshots of the three; and the main
// menu's settings on to its information dialog.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/gfx/ImageConversion.h"
#include "engine/io/Files.h"
#include "tests/support/AppFiles.h"
#include "tests/support/Shell.h"
#include "tests/support/WorldFixture.h"

namespace {

namespace fs = std::filesystem;
using vh::test::Shell;
using vh::test::ShellRun;

const char* kHeadless = "env -u DISPLAY -u WAYLAND_DISPLAY -u VARNHOLD_SETTINGS VARNHOLD_LOG=info ";

// Into the pause menu (as DesktopPlayTest), then Settings; the sign-in button is selected.
const std::string kIntoSettings =
    "enter@60,enter@120,escape@200,escape@260,enter@340,downArrow@380,downArrow@400,enter@430";
// Sound (first row, right) off, then Information (third row, right).
const std::string kSoundThenInformation =
    "rightArrow@480,enter@500,downArrow@520,downArrow@540,enter@570";
// The credits: the information dialog's third button.
const std::string kCredits = "downArrow@640,downArrow@660,enter@690";

// Pixels of the screenshot within 12 of the colour on each channel.
int PixelsNear(const std::string& png, int r, int g, int b) {
    auto bytes = engine::Files::ReadAll(png);
    auto img = bytes ? engine::ImageConversion::Decode(*bytes) : std::nullopt;
    if (!img) return -1;
    const int bpp = img->format == engine::TextureFormat::RGBA32 ? 4 : 3;
    int n = 0;
    for (size_t i = 0; i + bpp <= img->pixels.size(); i += bpp) {
        const uint8_t* p = &img->pixels[i];
        n += std::abs(p[0] - r) <= 12 && std::abs(p[1] - g) <= 12 && std::abs(p[2] - b) <= 12;
    }
    return n;
}

int StoredSound(const fs::path& data) {
    return vh::test::StoredInt(data, "SoundSetting").value_or(-1);
}

class SettingsAppTest : public ::testing::Test {
protected:
    ShellRun App(const fs::path& data, const std::string& options) {
        return Shell(std::string(kHeadless) + APP_PROGRAM + " --headless --scene MainMenu --data " +
                     data.string() + " " + options);
    }
    std::string Shot(const std::string& name) const {
        fs::create_directories(VH_SCREENSHOT_DIR);
        return (fs::path(VH_SCREENSHOT_DIR) / name).string();
    }
    vh::test::TempDir dir;
};

TEST_F(SettingsAppTest, PauseMenuSettingsSwitchSoundAndLeadToInformationAndCredits) {
    const std::string settingsShot = Shot("settings.png");
    ShellRun r = App(dir.path() / "settings",
                     "--frames 470 --keys " + kIntoSettings + " --screenshot " + settingsShot);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("OpenDialog: DialogSettings"), std::string::npos) << r.output;
    EXPECT_GT(PixelsNear(settingsShot, 64, 115, 217), 50000);  // the setting buttons

    const fs::path data = dir.path() / "information";
    const std::string infoShot = Shot("information.png");
    r = App(data, "--frames 620 --keys " + kIntoSettings + "," + kSoundThenInformation +
                      " --screenshot " + infoShot);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("OpenDialog: DialogInformation"), std::string::npos) << r.output;
    EXPECT_EQ(StoredSound(data), 0);

    const std::string creditsShot = Shot("credits.png");
    r = App(dir.path() / "credits", "--frames 760 --keys " + kIntoSettings + "," +
                                        kSoundThenInformation + "," + kCredits + " --screenshot " +
                                        creditsShot);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("OpenDialog: DialogCredit"), std::string::npos) << r.output;
    EXPECT_GT(PixelsNear(creditsShot, 0x3F, 0xA3, 0xF8), 200);  // the coloured headings
}

TEST_F(SettingsAppTest, MainMenuSettingsShowTheMenusButtonsAndLeadToInformation) {
    // Start is selected first: right to the side panel, up to Settings; then Information
    // (third row, right).
    const std::string keys =
        "rightArrow@200,upArrow@220,upArrow@240,enter@260,downArrow@320,downArrow@340,"
        "rightArrow@360";
    const std::string menuShot = Shot("settings_main_menu.png");
    ShellRun r = App(dir.path() / "menu", "--frames 420 --keys " + keys + " --screenshot " +
                                              menuShot + " --at-frame 400");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("OpenDialog: DialogSettings"), std::string::npos) << r.output;
    EXPECT_GT(PixelsNear(menuShot, 64, 115, 217), 50000);
    r = App(dir.path() / "menu2", "--frames 460 --keys " + keys + ",enter@380");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("OpenDialog: DialogInformation"), std::string::npos) << r.output;
}

}  // namespace
