// Customer support in the running app, by keys: the pause menu's settings, Help, the name
// prompt (refused, then taken), the support start screen and the help centre, from the help
// desk the app keeps on the machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/io/Files.h"
#include "tests/support/AppFiles.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/Shell.h"
#include "tests/support/WorldFixture.h"

namespace {

namespace fs = std::filesystem;
using vh::test::Shell;
using vh::test::ShellRun;

const char* kHeadless = "env -u DISPLAY -u WAYLAND_DISPLAY -u VARNHOLD_SETTINGS ";

// Into the pause menu (as DesktopPlayTest), Settings, then Help (fourth row).
const std::string kIntoHelp =
    "enter@60,enter@120,escape@200,escape@260,enter@340,downArrow@380,downArrow@400,enter@430,"
    "downArrow@480,downArrow@500,downArrow@520,enter@570";
// "ro" into the name field, OK: refused. Back into the field, "bin", OK: taken.
const std::string kNameTooShort = "r@600,o@610,enter@620,downArrow@640,rightArrow@660,enter@680";
const std::string kNameTaken =
    "upArrow@720,enter@740,b@760,i@770,n@780,enter@800,downArrow@820,rightArrow@840,enter@860";

std::string StoredName(const fs::path& data) {
    return vh::test::StoredString(data, "zendesk_username").value_or("");
}

class SupportAppTest : public ::testing::Test {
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

TEST_F(SupportAppTest, HelpAsksANameOnceThenOpensTheSupportScreensAndTheHelpCentre) {
    // The prompt with its error: a two-character name is refused and not stored.
    const fs::path refused = dir.path() / "refused";
    ShellRun r = App(refused, "--frames 700 --keys " + kIntoHelp + "," + kNameTooShort +
                                  " --screenshot " + Shot("support_name_prompt_error.png"));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(StoredName(refused), "");

    // Corrected: the name is kept and the start screen shows; Enter on its first control opens
    // the help centre from the desk in the data folder.
    const fs::path taken = dir.path() / "taken";
    const std::string keys = kIntoHelp + "," + kNameTooShort + "," + kNameTaken;
    r = App(taken,
            "--frames 960 --keys " + keys + " --screenshot " + Shot("support_start_screen.png"));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(StoredName(taken), "robin");
    r = App(dir.path() / "centre", "--frames 1000 --keys " + keys + ",enter@900 --screenshot " +
                                       Shot("support_help_centre.png"));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(StoredName(dir.path() / "centre"), "robin");
}

// Started as scripts/run starts it, the feed server gives the app its legal links once at start,
// whether the run opens on a later scene or on the logo (where the splash reads them).
TEST_F(SupportAppTest, TheAppReadsItsLegalLinksFromTheFeedServerOnceAtStart) {
    const fs::path legals = dir.path() / "legals.json";
    std::ofstream(legals) << R"({"PP":"https://www.varnhold.example/legals/en-pp/"})";
    vh::test::ServerProcess feeds;
    ASSERT_TRUE(feeds.Start(FEED_SERVER_PROGRAM, {legals.string()}));
    const fs::path settings =
        vh::test::SettingsFileWith(APP_PROGRAM, dir.path(), {{"publicSite", feeds.firstLine()}});
    ShellRun r =
        Shell("env -u DISPLAY -u WAYLAND_DISPLAY VARNHOLD_LOG=info VARNHOLD_SETTINGS=" +
              settings.string() + " " + APP_PROGRAM + " --headless --scene MainMenu --data " +
              (dir.path() / "data").string() + " --frames 120");
    ASSERT_EQ(r.code, 0) << r.output;
    const auto reads = [](const std::string& out) {
        size_t n = 0;
        const std::string line = "the legal links are read from the feed";
        for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(reads(r.output), 1u) << r.output;
    // On the start-up path the splash reads them, and only the splash.
    r = Shell("env -u DISPLAY -u WAYLAND_DISPLAY VARNHOLD_LOG=info VARNHOLD_SETTINGS=" +
              settings.string() + " " + APP_PROGRAM + " --headless --data " +
              (dir.path() / "startup").string() + " --frames 700");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(reads(r.output), 1u) << r.output;

    // Without a public site nothing is fetched and the links stay.
    r = Shell(std::string(kHeadless) + "VARNHOLD_LOG=info " + APP_PROGRAM +
              " --headless --scene MainMenu --data " + (dir.path() / "quiet").string() +
              " --frames 60");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("the settings name no public site"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("the legal links are read"), std::string::npos) << r.output;
}

}  // namespace
