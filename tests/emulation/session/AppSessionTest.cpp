// The app started straight into a title's play session: headless and, under xvfb-run, in a
// window, with scripted key presses moving player 1.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/AppOptions.h"
#include "emulation/play/PlayGameScene.h"
#include "engine/gfx/ImageConversion.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "tests/support/GamePicture.h"
#include "tests/support/Shell.h"
#include "tests/support/WorldFixture.h"

namespace {

using engine::Files;

using vh::test::Shell;
using vh::test::ShellRun;

// Removing both display variables keeps the app from finding a screen even on a desktop machine.
// The trailing space matters, since the program's path is appended directly.
const char* kHeadless = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy ";
// The -a option lets xvfb-run pick a free display number, so runs side by side do not collide.
const char* kXvfb =
    "xvfb-run -a -s '-screen 0 1600x900x24' env SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software "
    "SDL_FRAMEBUFFER_ACCELERATION=0 ASAN_OPTIONS=detect_leaks=0 ";

// A data folder in which the first-run tutorial was seen (it pauses the first session).
void SeenTutorial(const std::filesystem::path& dir) {
    // The preferences are one store for the whole process. The current path is remembered, the
    // other file is written and saved, and then the first one is reopened, so the test process
    // does not go on using the app's folder.
    const std::filesystem::path mine = engine::Prefs::path();
    engine::Prefs::Open(dir / "prefs.json");
    engine::Prefs::SetInt(PlayGameScene::kTutorialDonePref, 1);
    engine::Prefs::Save();
    engine::Prefs::Open(mine);
}

using Picture = vh::test::GamePicture;
constexpr auto Look = vh::test::LookAtGame;

// The exit code and the output come back through r, while the return value is the screenshot's
// path, ready for Look. Callers check r.code first, because a failed run may leave no picture.
std::string RunApp(const char* env, const std::filesystem::path& dir, const std::string& args,
                   const std::string& shot, ShellRun& r) {
    r = Shell(std::string(env) + SESSION_APP + " --data " + dir.string() +
              " --scene Game --title 1 " + args + " --screenshot " + shot);
    return shot;
}

TEST(AppSessionTest, TitleOptionChoosesTheTitle) {
    app::AppOptions o;
    EXPECT_FALSE(app::ParseOptions({"--scene", "Game", "--title", "3"}, o));
    EXPECT_EQ(o.title, 3);
    // Titles count from 1, so 0 is refused while parsing, as are negative numbers and text that is
    // not a number. Title 4 below is well formed and is refused later, by the app itself, with
    // exit code 2.
    for (const char* bad : {"0", "-1", "x", ""}) {
        app::AppOptions b;
        EXPECT_TRUE(app::ParseOptions({"--title", bad}, b)) << bad;
    }
    vh::test::TempDir dir;
    ShellRun r = Shell(std::string(kHeadless) + SESSION_APP + " --data " + dir.path().string() +
                       " --scene Game --title 4 --frames 1");
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find("no title 4"), std::string::npos) << r.output;
}

TEST(AppSessionTest, HeadlessRunShowsTheRunningTitle) {
    vh::test::TempDir dir;
    SeenTutorial(dir.path());
    ShellRun r;
    const std::string still =
        RunApp(kHeadless, dir.path(), "--frames 600", (dir.path() / "still.png").string(), r);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("app: ran 600 frames"), std::string::npos) << r.output;
    Picture a = Look(still);
    ASSERT_EQ(a.width, 1280);
    EXPECT_GT(a.skyPixels, 200000) << "the title's picture fills the screen image";
    // The player's position is optional, so it has to be present before it is dereferenced in the
    // comparison below.
    ASSERT_TRUE(a.playerX) << still;

    // Both runs last 600 frames and differ only in the keys, so the distance comes from the input.
    // Frames 100 to 400 are 300 frames, which is 5 s at 60 frames per second.
    const std::string moved =
        RunApp(kHeadless, dir.path(), "--frames 600 --keys rightArrow@100-400",
               (dir.path() / "moved.png").string(), r);
    ASSERT_EQ(r.code, 0) << r.output;
    Picture b = Look(moved);
    ASSERT_TRUE(b.playerX) << moved;
    EXPECT_GT(*b.playerX - *a.playerX, 300) << "held right for 5 s, player 1 crossed the screen";
}

TEST(AppSessionTest, InAWindowScriptedKeysMovePlayerOne) {
    if (Shell("command -v xvfb-run").code != 0)
        GTEST_SKIP() << "xvfb-run is not installed (scripts/deps installs it)";
    vh::test::TempDir dir;
    SeenTutorial(dir.path());
    ShellRun r;
    const std::string still =
        RunApp(kXvfb, dir.path(), "--frames 360", (dir.path() / "still.png").string(), r);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("app: window (x11)"), std::string::npos) << r.output;
    // The key is held for 180 frames here, 3 s instead of 5, so the distance asked for is smaller
    // than in the headless test.
    const std::string moved = RunApp(kXvfb, dir.path(), "--frames 360 --keys rightArrow@60-240",
                                     (dir.path() / "moved.png").string(), r);
    ASSERT_EQ(r.code, 0) << r.output;
    Picture a = Look(still), b = Look(moved);
    EXPECT_GT(a.skyPixels, 200000);
    ASSERT_TRUE(a.playerX && b.playerX);
    EXPECT_GT(*b.playerX - *a.playerX, 200);
}

}  // namespace
