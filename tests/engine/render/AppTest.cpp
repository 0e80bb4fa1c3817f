/*
 * Tests the desktop app from outside and its window host from inside. Option checks call the
 * parser directly, while the run checks start built programs through a shell with a temporary data
 * directory and judge exit code, printed text and decoded screenshot. The probe runs, headless,
 * windowed and fast, replay the same scripted keys and must put a red square in the same place.
 * The window checks start this test program again on a virtual display, where the child does the
 * work and the parent judges its result.
 */
#include <SDL.h>

#include <unistd.h>
#include <cstdlib>

#include "app/AppOptions.h"
#include "engine/desktop/DesktopHost.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/engine/render/probe/ProbeScene.h"
#include "tests/support/Shell.h"

namespace vh::test {
namespace {

using namespace engine;

// The shell's "command -v" exits with 0 only if it finds the program.
bool HaveXvfb() {
    return Shell("command -v xvfb-run").code == 0;
}

// Removing both display variables keeps a headless run from reaching a desktop that happens to be
// there, and the dummy driver does without a sound device. The trailing space matters, as the
// command is appended directly.
const char* kHeadlessEnv = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy ";
// SDL's own software renderer presents the window straight through X11 (no GL driver and its
// threads): the pixels are exact. The X11 and D-Bus libraries keep allocations until exit,
// which the leak checker of sanitizer builds would report (and trips over), so those runs do
// not check leaks.
const char* kXvfb =
    "xvfb-run -a -s '-screen 0 1600x900x24' env SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software "
    "SDL_FRAMEBUFFER_ACCELERATION=0 ASAN_OPTIONS=detect_leaks=0 ";

TEST(AppOptionsTest, ParsesTheRunOptionsAndRefusesWhatDoesNotFit) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    // The screenshot frame must lie between 1 and the number of frames, so 10 of 10 fits and 11 of
    // 10 does not. A key range excludes its end, which makes 5-5 empty and refused.
    const std::vector<Case> cases = {
        {{"--headless", "--frames", "600", "--screenshot", "s.png"}, true},
        {{"--screenshot", "s.png", "--at-frame", "10", "--frames", "10"}, true},
        {{"--at-frame", "10"}, false},  // nothing to write
        {{"--screenshot", "s.png", "--at-frame", "11", "--frames", "10"}, false},
        {{"--screenshot", "s.png", "--at-frame", "0"}, false},
        {{"--screenshot"}, false},
        {{"--frames", "-1"}, false},
        {{"--keys", "rightArrow@10-40,space@5"}, true},
        {{"--keys", "nokey@1"}, false},
        {{"--keys", "a@5-5"}, false},
        {{"--keys", "a@0"}, false},
        {{"--keys", "a"}, false},
        {{"--window"}, false},
        {{"--fast", "--frames", "100"}, true},
    };
    for (const Case& c : cases) {
        app::AppOptions o;
        std::string joined;
        for (auto& a : c.args) joined += a + " ";
        // ParseOptions returns a value, the complaint, when it refuses, so having none means
        // success.
        EXPECT_EQ(!app::ParseOptions(c.args, o).has_value(), c.ok) << joined;
    }
    app::AppOptions o;
    ASSERT_FALSE(app::ParseOptions({"--keys", "rightArrow@10-40,escape@50", "--screenshot", "x.png",
                                    "--at-frame", "7", "--headless"},
                                   o));
    ASSERT_EQ(o.keys.size(), 2u);
    EXPECT_EQ(o.keys[0].key, Key::RightArrow);
    EXPECT_EQ(o.keys[0].from, 10);
    EXPECT_EQ(o.keys[0].to, 40);
    EXPECT_EQ(o.keys[1].key, Key::Escape);
    // A single frame is stored as a range of one: 50 up to but not including 51.
    EXPECT_EQ(o.keys[1].to, 51);
    EXPECT_EQ(o.atFrame, 7);
    EXPECT_TRUE(o.headless);
}

TEST(AppTest, HeadlessRunWritesTheScreenshotAndSaysWhere) {
    TempDir dir;
    const std::string shot = (dir.path() / "shot.png").string();
    ShellRun r = Shell(std::string(kHeadlessEnv) + RENDER_APP + " --data " + dir.path().string() +
                       " --frames 5 --screenshot " + shot);
    // The output is added to each failure message, as it is all that remains of the other process.
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("app: headless"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("app: ran 5 frames"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("screenshot written to " + shot), std::string::npos) << r.output;
    auto img = ImageConversion::Decode(*Files::ReadAll(shot));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 1280);
    EXPECT_EQ(img->height, 720);

    ShellRun bad = Shell(std::string(kHeadlessEnv) + RENDER_APP + " --data " + dir.path().string() +
                         " --scene NoSuchScene --frames 1");
    // An unknown scene must end the run with its own exit code and name the scene, not fall back
    // to another.
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.output.find("no scene named 'NoSuchScene'"), std::string::npos) << bad.output;
}

// Where the red square of the probe scene is in a screenshot (pixels from the top-left).
std::optional<Vector2> SquareCentre(const std::string& png) {
    auto bytes = Files::ReadAll(png);
    if (!bytes) return std::nullopt;
    auto img = ImageConversion::Decode(*bytes);
    if (!img) return std::nullopt;
    double sx = 0, sy = 0;
    int n = 0;
    // Formats other than RGBA32 are taken to have 3 bytes per pixel; a format with another size
    // would make the index below wrong.
    const int bpp = img->format == TextureFormat::RGBA32 ? 4 : 3;
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) {
            const uint8_t* p = &img->pixels[(static_cast<size_t>(y) * img->width + x) * bpp];
            // The limits leave room for slightly blended red while keeping out other colours.
            if (p[0] > 200 && p[1] < 60 && p[2] < 60) {
                sx += x + 0.5;
                // Counts from the top although rows are stored from the bottom up: in a 720-high
                // image, row 0 gives 719.5. The half is the middle of a pixel.
                sy += img->height - y - 0.5;
                ++n;
            }
        }
    // A few stray red pixels do not make a square; this also rules out a division by zero.
    if (n < 100) return std::nullopt;
    return Vector2{static_cast<float>(sx / n), static_cast<float>(sy / n)};
}

// Right arrow held 30 frames, up arrow 10: the square (starting in the middle) moves 150
// pixels right and 50 up.
const char* kProbeArgs =
    " --scene RenderProbe --frames 60 --keys rightArrow@10-40,upArrow@20-30 --screenshot ";
// From the middle of 1280 x 720. Key ranges exclude their end, so 10-40 is 30 frames and 20-30 is
// 10; with the distances above, 5 pixels a frame, this gives 790 and 310. Y is smaller because it
// counts from the top.
constexpr float kExpectedX = 640 + 30 * kProbeStep, kExpectedY = 360 - 10 * kProbeStep;

TEST(AppTest, ScriptedKeysMoveTheProbeSquareHeadless) {
    TempDir dir;
    const std::string shot = (dir.path() / "probe.png").string();
    ShellRun r = Shell(std::string(kHeadlessEnv) + RENDER_PROBE + " --data " + dir.path().string() +
                       kProbeArgs + shot);
    ASSERT_EQ(r.code, 0) << r.output;
    auto c = SquareCentre(shot);
    ASSERT_TRUE(c) << "no square in " << shot;
    EXPECT_NEAR(c->x, kExpectedX, 1);
    EXPECT_NEAR(c->y, kExpectedY, 1);
}

// The same in a real window on a virtual X display.
TEST(AppTest, ScriptedKeysMoveTheProbeSquareInAWindowUnderXvfb) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (scripts/deps installs it)";
    TempDir dir;
    const std::string shot = (dir.path() / "probe.png").string();
    ShellRun r = Shell(std::string(kXvfb) + RENDER_PROBE + " --data " + dir.path().string() +
                       kProbeArgs + shot);
    ASSERT_EQ(r.code, 0) << r.output;
    // Makes sure that a window was really opened; a headless run would put the square in the same
    // place and pass the other checks.
    EXPECT_NE(r.output.find("app: window (x11)"), std::string::npos) << r.output;
    auto c = SquareCentre(shot);
    ASSERT_TRUE(c) << "no square in " << shot;
    EXPECT_NEAR(c->x, kExpectedX, 1);
    EXPECT_NEAR(c->y, kExpectedY, 1);
}

TEST(AppTest, AFastRunPlaysTheSameFramesWithoutWaitingAndPrintsItsRate) {
    TempDir dir;
    const std::string shot = (dir.path() / "probe.png").string();
    ShellRun r = Shell(std::string(kHeadlessEnv) + RENDER_PROBE + " --fast --data " +
                       dir.path().string() + kProbeArgs + shot);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("app: headless"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("app: ran 60 frames"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" frames per second"), std::string::npos) << r.output;
    // Going without waits must not change the result, so the square has to end where the normal
    // runs leave it.
    auto c = SquareCentre(shot);
    ASSERT_TRUE(c) << "no square in " << shot;
    EXPECT_NEAR(c->x, kExpectedX, 1);
    EXPECT_NEAR(c->y, kExpectedY, 1);
    ShellRun help = Shell(std::string(RENDER_APP) + " --help");
    EXPECT_NE(help.output.find("--fast"), std::string::npos) << help.output;
}

// In-process window checks. The test runs itself again under xvfb-run; the child (marked by
// VH_RENDER_XVFB_CHILD) opens the window.
class WindowTest : public RenderTest {};

TEST_F(WindowTest, PresentsTheFrameAndFollowsTheWindowSize) {
    if (!std::getenv("VH_RENDER_XVFB_CHILD")) {
        if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (scripts/deps installs it)";
        // The process id is put in by the parent, so the path leads to this test program.
        // "/proc/self/exe" would be whatever program opens it, such as the shell. The filter
        // repeats the test's name and must change along with it.
        ShellRun r = Shell(
            std::string("VH_RENDER_XVFB_CHILD=1 ") + kXvfb + "/proc/" + std::to_string(getpid()) +
            "/exe --gtest_filter=WindowTest.PresentsTheFrameAndFollowsTheWindowSize");
        EXPECT_EQ(r.code, 0) << r.output;
        // A filter that matches nothing also exits with 0, and a skipped child does too, so the
        // line that counts one passed test is needed.
        EXPECT_NE(r.output.find("[  PASSED  ] 1 test"), std::string::npos) << r.output;
        return;
    }
    auto* canvas = Canvas("Canvas");
    ColorBox(canvas, {300, 200}, {-200, 100}, {1, 0.5f, 0, 1});
    // Half transparent, so the comparison covers blended pixels as well as solid ones.
    ColorBox(canvas, {100, 100}, {300, -200}, {0, 0.5f, 1, 0.5f});
    desktop::HostOptions o;
    o.mode = desktop::HostMode::Window;
    o.audio = false;
    desktop::DesktopHost host(world(), o);
    ASSERT_TRUE(host.windowed());
    EXPECT_EQ(host.videoDriver(), "x11");
    host.Frame();
    int w = 0, h = 0;
    auto shown = host.ReadWindowPixels(&w, &h);
    ASSERT_TRUE(shown);
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 720);
    const auto& frame = host.renderer().frame().GetRawTextureData();
    size_t differing = 0;
    // Steps one pixel of four bytes at a time and compares only red, green and blue. The break
    // counts a pixel once however many of its channels differ.
    for (size_t i = 0; i < frame.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (frame[i + c] != (*shown)[i + c]) {
                ++differing;
                break;
            }
    EXPECT_EQ(differing, 0u);

    // SDL numbers windows from 1, so this relies on the host's window being the first made in the
    // child process.
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_TRUE(window);
    SDL_SetWindowSize(window, 640, 360);
    // The new size comes back from the X server as an event some time later, so frames are run
    // until it arrives, at most 30 with a 10 ms pause each.
    for (int i = 0; i < 30 && Screen::width() != 640; ++i) {
        SDL_Delay(10);
        host.Frame();
    }
    // One more frame, so that the picture too is drawn at the new size.
    host.Frame();
    EXPECT_EQ(Screen::width(), 640);
    EXPECT_EQ(Screen::height(), 360);
    EXPECT_EQ(host.renderer().frame().width(), 640);
}

TEST_F(WindowTest, DrawsOnlyFramesThatChangeAndShowsTheLastOneMeanwhile) {
    if (!std::getenv("VH_RENDER_XVFB_CHILD")) {
        if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (scripts/deps installs it)";
        // Runs this one test again in a child process under the virtual display, in the same way
        // as the test above.
        ShellRun r = Shell(
            std::string("VH_RENDER_XVFB_CHILD=1 ") + kXvfb + "/proc/" + std::to_string(getpid()) +
            "/exe --gtest_filter=WindowTest.DrawsOnlyFramesThatChangeAndShowsTheLastOneMeanwhile");
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_NE(r.output.find("[  PASSED  ] 1 test"), std::string::npos) << r.output;
        return;
    }
    auto* canvas = Canvas("Canvas");
    auto* box = ColorBox(canvas, {300, 200}, {-200, 100}, {1, 0.5f, 0, 1});
    desktop::HostOptions o;
    o.mode = desktop::HostMode::Window;
    o.audio = false;
    desktop::DesktopHost host(world(), o);
    ASSERT_TRUE(host.windowed());
    for (int i = 0; i < 10; ++i) host.Frame();
    EXPECT_EQ(host.presentedFrames(), 1) << "nothing changed after the first frame";
    box->color = {0, 0.5f, 1, 1};
    // Two frames after one change: the first draws the new colour and the second has nothing to
    // do, so the count goes up by only one.
    host.Frame();
    host.Frame();
    EXPECT_EQ(host.presentedFrames(), 2);
    int w = 0, h = 0;
    auto shown = host.ReadWindowPixels(&w, &h);
    ASSERT_TRUE(shown);
    const auto& frame = host.renderer().frame().GetRawTextureData();
    // Must come first, since this form of std::equal does not know where the second range ends and
    // would read past a shorter one.
    ASSERT_EQ(shown->size(), frame.size());
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), shown->begin(), [](uint8_t a, uint8_t b) {
        return a == b;
    })) << "the window shows the last drawn frame";
    // A fade is a change in every frame it runs.
    box->CrossFadeAlpha(0, 0.1f, true);
    for (int i = 0; i < 10; ++i) host.Frame();
    // Two frames were presented before the fade, so at least two more must come from it. It is
    // only a lower bound, because the number of frames that fit into 0.1 seconds depends on how
    // long each takes.
    EXPECT_GE(host.presentedFrames(), 4);
}

}  // namespace
}  // namespace vh::test
