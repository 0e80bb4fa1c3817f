// The headless host in the test's world, and the real app run headless with SDL's
// initialisation calls watched.
#include "engine/host/Host.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/ImageConversion.h"
#include "engine/input/InputDevice.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "tests/support/Shell.h"
#include "tests/support/WorldFixture.h"

namespace vh::test {
namespace {

using namespace engine;

class HeadlessHostTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Screen::SetSize(400, 300);
    }
    GameObject* Box(const std::string& name, GameObject* parent, Vector2 size, Vector2 pos) {
        auto* go = GameObject::Create(name, parent);
        go->rect().sizeDelta = size;
        go->rect().anchoredPosition = pos;
        return go;
    }
};

// Keys are held over their frames; a click at window pixels is touch 0 and one click of the
// UI button there; a scripted quit ends the run in its frame.
TEST_F(HeadlessHostTest, ScriptedInputLandsJustBeforeItsFrame) {
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* button = Box("Button", canvas, {100, 50}, {-100, 0});  // centre (100, 150)
    button->AddComponent<Image>();
    int clicks = 0;
    button->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });

    host::HeadlessHost host(world());
    EXPECT_FALSE(host.windowed());
    EXPECT_EQ(host.videoDriver(), "");
    host.ScheduleKey(3, Key::RightArrow, true);
    host.ScheduleKey(6, Key::RightArrow, false);
    host.ScheduleMouseButton(2, 100, 149, true);  // screen (100.5, 150.5)
    host.ScheduleMouseButton(4, 100, 149, false);
    std::vector<bool> held, touching;
    for (int f = 1; f <= 7; ++f) {
        host.Frame();
        held.push_back(Keyboard::current() && (*Keyboard::current())[Key::RightArrow].isPressed());
        touching.push_back(Touchscreen::current() && Touchscreen::current()->touchCount() > 0);
    }
    EXPECT_EQ(held, (std::vector<bool>{false, false, true, true, true, false, false}));
    EXPECT_EQ(touching, (std::vector<bool>{false, true, true, true, false, false, false}))
        << "a touch ends in the frame of its release";
    EXPECT_EQ(clicks, 1);
    ASSERT_TRUE(Mouse::current());
    EXPECT_NEAR(Mouse::current()->position().ReadValue().x, 100.5f, 0.01f);
    EXPECT_NEAR(Mouse::current()->position().ReadValue().y, 150.5f, 0.01f);

    host.ScheduleQuit(world().frameCount() + 2);
    EXPECT_EQ(host.Run().frames, 2);
    EXPECT_TRUE(world().quitRequested());
}

// As SDL's event loop did for headless runs: an interrupt ends the run cleanly (the world's
// quitting listeners save the preferences) instead of killing the process.
TEST_F(HeadlessHostTest, AnInterruptEndsTheRunAtTheNextFrame) {
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGINT, nullptr, &before), 0);
    if (before.sa_handler != SIG_DFL) GTEST_SKIP() << "SIGINT is handled by someone else";
    {
        host::HeadlessHost host(world());
        host.Frame();
        ASSERT_EQ(std::raise(SIGINT), 0);
        EXPECT_EQ(host.Run().frames, 1);
        EXPECT_TRUE(world().quitRequested());
    }
    struct sigaction after {};
    ASSERT_EQ(::sigaction(SIGINT, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, SIG_DFL) << "given back with the host";
}

class NamedOutput : public SilentAudioOutput {
public:
    std::string name() const override { return "asked for"; }
};

// The screenshot frame ends a run without a frame bound. The sound goes to a silent output,
// or to the one asked for, and the recording one comes back when the host ends.
TEST_F(HeadlessHostTest, WritesTheScreenshotAndPlaysIntoASilentOutput) {
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    Box("Red", canvas, {40, 40}, {0, 0})->AddComponent<Image>()->color = {1, 0, 0, 1};

    host::HostOptions o;
    o.screenshotPath = (*data_ / "at4.png").string();
    o.screenshotFrame = 4;
    {
        host::HeadlessHost host(world(), o);
        EXPECT_EQ(Audio::output()->name(), "silent");
        auto res = host.Run();
        EXPECT_EQ(res.frames, 4);
        ASSERT_TRUE(res.screenshotWritten) << res.screenshotError;
    }
    EXPECT_EQ(Audio::output()->name(), "recording");
    auto shot = ImageConversion::Decode(*Files::ReadAll(o.screenshotPath));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 400);
    EXPECT_EQ(shot->height, 300);
    const int bpp = shot->format == TextureFormat::RGBA32 ? 4 : 3;
    const uint8_t* centre = &shot->pixels[(150 * shot->width + 200) * bpp];
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 0);

    o = {};
    o.audioOutput = [] { return std::make_unique<NamedOutput>(); };
    {
        host::HeadlessHost host(world(), o);
        EXPECT_EQ(Audio::output()->name(), "asked for");
    }
    o.audio = false;
    {
        host::HeadlessHost host(world(), o);
        EXPECT_EQ(Audio::output()->name(), "recording") << "left as it was";
    }
}

// The real app with SDL's initialisation calls interposed (tests/engine/host/trap): headless,
// asked for or for want of a display, it makes none of them while it plays a title, takes
// keys and writes its screenshot. The last run asks for the SDL audio device, so the trap
// is seen to work.
TEST(HeadlessAppTest, StartsNoPartOfSdl) {
    TempDir dir;
    const std::string log = (dir / "sdl-calls.log").string();
    const std::string env = std::string("env -u DISPLAY -u WAYLAND_DISPLAY LD_PRELOAD=") +
                            SDL_INIT_TRAP + " VH_SDL_TRAP_LOG=" + log +
                            " ASAN_OPTIONS=verify_asan_link_order=0 ";
    struct Case {
        std::string env, args, shot;
        std::string calls;
    };
    const std::vector<Case> cases = {
        {"", "--headless --scene Game --title 1 --frames 120 --keys rightArrow@10-100", "game.png",
         ""},
        {"", "--frames 20", "menu.png", ""},
        {"VARNHOLD_AUDIO=sdl SDL_AUDIODRIVER=dummy ", "--headless --frames 3", "",
         "SDL_AudioInit default"},
    };
    for (const Case& c : cases) {
        Files::Delete(log);
        std::string command =
            env + c.env + HOST_APP + " --data " + (dir / "data").string() + " " + c.args;
        if (!c.shot.empty()) command += " --screenshot " + (dir / c.shot).string();
        ShellRun r = Shell(command);
        ASSERT_EQ(r.code, 0) << command << "\n" << r.output;
        EXPECT_NE(r.output.find("app: headless"), std::string::npos) << r.output;
        const std::string calls = Files::ReadText(log).value_or("");
        if (c.calls.empty()) {
            EXPECT_EQ(calls, "") << c.args;
        } else {
            EXPECT_EQ(calls, c.calls + "\n") << "only the sound";
        }
        if (c.shot.empty()) continue;
        auto shot =
            ImageConversion::Decode(Files::ReadAll(dir / c.shot).value_or(std::vector<uint8_t>{}));
        ASSERT_TRUE(shot) << c.shot << "\n" << r.output;
        EXPECT_EQ(shot->width, 1280);
        EXPECT_EQ(shot->height, 720);
    }
}

}  // namespace
}  // namespace vh::test
