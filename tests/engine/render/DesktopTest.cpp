/*
 * Exercises the desktop host against a live world, from SDL events and scripted input at one end
 * to input devices, UI, colliders, screenshots and sound at the other. The fixture builds a
 * headless host over the world of its base fixture; a test schedules input or pushes SDL events,
 * advances frames, then reads what the world saw. The host has to go before the world it was built
 * on, so teardown drops it first. The audio tests need no host: they pick an SDL driver through
 * the environment before the output opens, then check the stream, the output's state or the file
 * the driver wrote.
 */
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/audio/AudioOutput.h"
#include "engine/core/Component.h"
#include "engine/desktop/DesktopHost.h"
#include "engine/desktop/KeyMap.h"
#include "engine/desktop/SdlAudioOutput.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "tests/engine/render/RenderFixture.h"

namespace vh::test {
namespace {

using namespace engine;
using engine::desktop::DesktopHost;
using engine::desktop::HostMode;
using engine::desktop::HostOptions;

TEST(KeyMapTest, EveryKeyHasAScancodeAndTheBackKeyIsEscape) {
    // Starts at 1, so value 0 is left out; KeyControlName puts the failing key in the message.
    for (int k = 1; k < static_cast<int>(Key::Count); ++k) {
        Key key = static_cast<Key>(k);
        int sc = desktop::ScancodeFromKey(key);
        EXPECT_NE(sc, SDL_SCANCODE_UNKNOWN) << KeyControlName(key);
        // The round trip also proves that no two keys share a scancode, since the reverse lookup
        // can return just one of them.
        EXPECT_EQ(desktop::KeyFromScancode(sc), key) << KeyControlName(key);
    }
    // Two scancodes lead to Escape, but the way back gives the ordinary Escape scancode, so the
    // mapping is not one to one in this direction.
    EXPECT_EQ(desktop::KeyFromScancode(SDL_SCANCODE_AC_BACK), Key::Escape);
    EXPECT_EQ(desktop::ScancodeFromKey(Key::Escape), SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(desktop::KeyFromScancode(SDL_SCANCODE_AUDIOMUTE), Key::None);
    // Scancodes below and far above SDL's range must come back as None instead of indexing outside
    // a table.
    EXPECT_EQ(desktop::KeyFromScancode(-1), Key::None);
    EXPECT_EQ(desktop::KeyFromScancode(100000), Key::None);
}

// A headless host over the test's world (manual clock: frames run as fast as they can).
class DesktopTest : public RenderTest {
protected:
    void SetUp() override {
        // SDL reads the driver name when its audio starts, so this has to be set before a host
        // exists. The dummy driver needs no sound hardware.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        RenderTest::SetUp();
    }
    void TearDown() override {
        // The host was constructed on world(), so it is destroyed before the base fixture takes
        // its world down.
        host_.reset();
        RenderTest::TearDown();
    }
    // Takes the options by value and forces headless mode, whatever the caller set. A second call
    // replaces the host, and the reference from the first call is then dead; the new host is
    // constructed before the old one is destroyed.
    DesktopHost& Host(HostOptions o = {}) {
        o.mode = HostMode::Headless;
        host_ = std::make_unique<DesktopHost>(world(), o);
        return *host_;
    }
    // Pushes an event straight into SDL's queue: it is handled at the next frame.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    std::unique_ptr<DesktopHost> host_;
};

TEST_F(DesktopTest, ScriptedKeysArePressedFromTheirFrameAndTheBackKeyIsEscape) {
    auto& host = Host();
    // Down at frame 3 and up at frame 6 means held in frames 3, 4 and 5, which are entries 2 to 4
    // of the vector.
    host.ScheduleKey(3, Key::RightArrow, true);
    host.ScheduleKey(6, Key::RightArrow, false);
    std::vector<bool> held;
    for (int f = 1; f <= 7; ++f) {
        host.Frame();
        // No current keyboard counts as not held, so the early frames cannot dereference null.
        held.push_back(Keyboard::current() && (*Keyboard::current())[Key::RightArrow].isPressed());
    }
    EXPECT_EQ(held, (std::vector<bool>{false, false, true, true, true, false, false}));

    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    e.key.keysym.sym = SDLK_AC_BACK;
    Push(e);
    host.Frame();
    EXPECT_TRUE(Keyboard::current()->escapeKey().wasPressedThisFrame());
    // The event is otherwise the one pushed before, with no release between them, so the repeat
    // flag or the held state must keep it from being a new press.
    e.key.repeat = 1;  // key repeats are not presses
    Push(e);
    host.Frame();
    EXPECT_FALSE(Keyboard::current()->escapeKey().wasPressedThisFrame());
}

// Counts calls instead of setting flags, so that a press delivered twice shows up as 2.
class PressCounter : public Component, public MouseHandler2D {
public:
    int downs = 0, upsAsButton = 0;
    void OnMouseDown(const PointerEvent2D&) override { ++downs; }
    void OnMouseUpAsButton(const PointerEvent2D&) override { ++upsAsButton; }
};

// One click of the left button: a touch on the touchscreen, one press on the collider under
// it (not two), one click on the UI button there, and the mouse device moved and pressed.
TEST_F(DesktopTest, MouseClickIsOneTouchOnePressAndOneUiClick) {
    SetScreen(400, 300);
    // Set to true by hand so that both the host switching it off and its restoring of the old
    // value can be seen.
    Physics2D::useMouse = true;
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    auto* canvas = Canvas("Canvas");
    auto* buttonObj = Box("Button", canvas, {100, 50}, {-100, 0});  // centre (100, 150)
    buttonObj->AddComponent<Image>();
    int clicks = 0;
    buttonObj->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    // Without a camera, world units are screen pixels.
    auto* target = GameObject::Create("Target");
    target->rect().anchoredPosition = {300, 150};
    // Covers x from 270 to 330, so the first click at x 100 misses it and reaches just the button.
    target->AddComponent<CircleCollider2D>()->radius = 30;
    auto* counter = target->AddComponent<PressCounter>();

    auto& host = Host();
    EXPECT_FALSE(Physics2D::useMouse);
    // Window pixels from the top-left: (100, 149) is screen (100.5, 150.5).
    host.ScheduleMouseButton(2, 100, 149, true);
    host.ScheduleMouseButton(3, 100, 149, false);
    host.ScheduleMouseButton(5, 300, 149, true);
    host.ScheduleMouseButton(6, 300, 149, false);
    bool touched = false;
    for (int f = 1; f <= 7; ++f) {
        host.Frame();
        // Looked at after each frame because the touch has ended by the time the loop is over.
        if (auto* ts = Touchscreen::current(); ts && ts->touchCount() > 0) touched = true;
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(touched);
    EXPECT_EQ(counter->downs, 1);
    EXPECT_EQ(counter->upsAsButton, 1);
    ASSERT_TRUE(Mouse::current());
    // The mouse stays where the last click was, at window x 300, so its centre is 300.5.
    EXPECT_NEAR(Mouse::current()->position().ReadValue().x, 300.5f, 0.01f);
    EXPECT_NEAR(Mouse::current()->position().ReadValue().y, 150.5f, 0.01f);
    host_.reset();
    EXPECT_TRUE(Physics2D::useMouse);  // put back with the host
}

// Keeps the callbacks in one list, so their order and any repeats are checked together.
class AppEvents : public Component {
public:
    std::vector<std::string> seen;
    void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
    void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
};

TEST_F(DesktopTest, WindowFocusAndMinimisingReachTheWorldQuitEndsTheRun) {
    auto* events = GameObject::Create("Events")->AddComponent<AppEvents>();
    auto& host = Host();
    host.Frame();
    // Five events go in and four callbacks come out: losing focus twice must give a single blur.
    for (uint8_t ev :
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED,
          SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED}) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = ev;
        Push(e);
    }
    host.Frame();
    host.Frame();
    EXPECT_EQ(events->seen, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
    EXPECT_FALSE(world().applicationPaused());

    // The quit frame is counted on the world's clock, which already ran in the frames above, while
    // the result counts the frames of this Run. With frameCount() at 3, the quit is due at 6 and
    // Run covers 4, 5 and 6.
    host.ScheduleQuit(world().frameCount() + 3);
    auto res = host.Run();
    EXPECT_EQ(res.frames, 3);
    EXPECT_TRUE(world().quitRequested());
}

TEST_F(DesktopTest, ScreenshotOfAFrameOrTheLastOneAndAClearErrorWhenTheFrameNeverCame) {
    SetScreen(160, 90);
    auto* canvas = Canvas("Canvas");
    auto* box = ColorBox(canvas, {20, 20}, {0, 20}, {1, 0, 0, 1});  // y 55..75, up from the bottom
    struct Mover : Component {
        void Update() override { gameObject()->rect().anchoredPosition.x += 1; }
    };
    box->gameObject()->AddComponent<Mover>();

    HostOptions o;
    o.screenshotPath = (*data_ / "at5.png").string();
    o.screenshotFrame = 5;  // headless without a frame bound: the run ends there
    auto res = Host(o).Run();
    EXPECT_EQ(res.frames, 5);
    ASSERT_TRUE(res.screenshotWritten) << res.screenshotError;
    auto shot = ImageConversion::Decode(*Files::ReadAll(o.screenshotPath));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 160);
    // Five frames moved the box five pixels: its left edge went from 70 to 75. The image is
    // upright: the box is in the upper half (rows 15..34 from the top).
    auto at = [&](int x, int yFromTop) {
        // Decoded rows start at the bottom, so the row is flipped: 20 from the top of 90 rows is
        // row 69, inside the box's 55 to 75. Times 4 lands on the red byte of the pixel.
        return shot->pixels[((shot->height - 1 - yFromTop) * shot->width + x) * 4];
    };
    EXPECT_EQ(at(74, 20), 0);
    EXPECT_EQ(at(75, 20), 255);
    // Background in an upright image. Upside down, the box would cover rows 55 to 74 from the top
    // and this pixel would be red.
    EXPECT_EQ(at(80, 60), 0);

    o.screenshotPath = (*data_ / "late.png").string();
    o.screenshotFrame = 50;
    // The run ends at frame 3, long before frame 50, so the result carries an error naming that
    // frame and no file may appear.
    o.frames = 3;
    res = Host(o).Run();
    EXPECT_FALSE(res.screenshotWritten);
    EXPECT_NE(res.screenshotError.find("before frame 50"), std::string::npos)
        << res.screenshotError;
    EXPECT_FALSE(Files::Exists(o.screenshotPath));

    // The bound of 3 frames set above still holds, so the picture is taken at the third frame.
    o.screenshotFrame = -1;  // the last frame
    o.screenshotPath = (*data_ / "last.png").string();
    res = Host(o).Run();
    EXPECT_TRUE(res.screenshotWritten);
    EXPECT_TRUE(Files::Exists(o.screenshotPath));
}

// A controller plugged in while the app runs becomes a gamepad; its buttons and sticks arrive;
// unplugged, the gamepad goes.
TEST_F(DesktopTest, ControllersComeAndGoWithHotPlug) {
    auto& host = Host();
    // One frame runs before the controller is attached, so it arrives as a hot plug and not as a
    // device found at start.
    host.Frame();
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    // A negative index means SDL could not create the virtual joystick, which says nothing about
    // the host, so the test is skipped.
    if (index < 0) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
    std::vector<std::pair<InputDevice*, InputDeviceChange>> changes;
    InputSystem::onDeviceChange.AddListener([&](InputDevice* d, InputDeviceChange c) {
        changes.push_back({d, c});
    });
    host.Frame();
    host.Frame();
    ASSERT_EQ(Gamepad::all().size(), 1u);
    Gamepad* pad = Gamepad::all()[0];
    EXPECT_TRUE(pad->native());

    // The index names a device slot, while SDL looks up joysticks by instance ID, and finds just
    // those that are open. A non-null result therefore shows the controller was opened.
    SDL_Joystick* joy = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_TRUE(joy);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
    // SDL's vertical axis is negative upwards and the engine's stick is positive upwards, so
    // -32767 should read close to +1.
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, -32767);  // pushed up
    host.Frame();
    host.Frame();
    EXPECT_TRUE(pad->buttonSouth().isPressed());
    EXPECT_NEAR(pad->leftStick().ReadValue().y, 1.0f, 0.2f);

    SDL_JoystickDetachVirtual(index);
    host.Frame();
    host.Frame();
    EXPECT_TRUE(Gamepad::all().empty());
    ASSERT_FALSE(changes.empty());
    // The pad is compared by address alone; it has been removed, so nothing may be read through
    // the pointer here.
    EXPECT_EQ(changes.back().first, pad);
    EXPECT_EQ(changes.back().second, InputDeviceChange::Removed);
}

// Sound reaches the SDL device: with the disk driver what the device plays lands in a file.
TEST(SdlAudioTest, PullsTheMixedStreamOnTheAudioThread) {
    TempDir dir;
    const std::string out = (dir.path() / "out.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    // The disk driver takes its file name and its delay between writes from these variables, so
    // they are set before the output opens the device.
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    AudioStream stream(48000, 2, 0.5, 0.1);  // plays once 0.1 s is there
    // 0.1 s of a 1 kHz sine, the same on both channels.
    constexpr int kFrames = 4800;
    const double step = 2 * 3.14159265358979 * 1000 / 48000;
    std::vector<float> tone(kFrames * 2);
    // Samples are interleaved, so i / 2 is the frame number and both channels of a frame get the
    // same value. At 48 frames a period, 4800 frames hold 100 periods.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(step * (i / 2));
    stream.Write(tone.data(), kFrames);
    {
        desktop::SdlAudioOutput output;
        ASSERT_TRUE(output.Start(stream));
        ASSERT_TRUE(output.WaitUntilOpen()) << SDL_GetError();
        EXPECT_EQ(output.driver(), "disk");
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Waits for the device to drain the stream, for five seconds at most, so a stalled device
        // fails the check below instead of hanging the test. Up to two frames may be left over.
        while (stream.availableFrames() > 2 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_LE(stream.availableFrames(), 2u);
        EXPECT_GE(output.framesPulled(), static_cast<uint64_t>(kFrames));
        // Stopping comes before the underrun count and the file are read, so the device is no
        // longer pulling.
        output.Stop();
        EXPECT_EQ(stream.underruns(), 1u) << "the tone ran out once";
    }
    auto bytes = Files::ReadAll(out);
    ASSERT_TRUE(bytes);
    const float* samples = reinterpret_cast<const float*>(bytes->data());
    const size_t n = bytes->size() / sizeof(float);
    // Silence before the first pull, the tone (faded in and out over 2 ms), silence after.
    size_t first = 0, last = n;
    while (first < n && samples[first] == 0) ++first;
    while (last > first && samples[last - 1] == 0) --last;
    // The limits are 9200 and 10000 samples around the 9600 written; the slack allows for the
    // zeros trimmed off and the fades at both ends.
    ASSERT_GT(last - first, 2u * (kFrames - 200));
    EXPECT_LT(last - first, 2u * (kFrames + 200));
    int crossings = 0;
    float peak = 0, largestStep = 0;
    for (size_t i = first + 2; i < last; i += 2) {
        EXPECT_EQ(samples[i], samples[i + 1]) << "both channels";
        // Compares with the same channel one frame earlier. A sine changes sign twice a period, so
        // 100 periods give about 200 crossings.
        if ((samples[i - 2] < 0) != (samples[i] < 0)) ++crossings;
        peak = std::max(peak, std::fabs(samples[i]));
        largestStep = std::max(largestStep, std::fabs(samples[i] - samples[i - 2]));
    }
    EXPECT_NEAR(crossings, 200, 3) << "100 periods of 1 kHz";
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    // A sine of amplitude 0.5 moves at most 0.5 * step, about 0.065, from one frame to the next. A
    // dropped or repeated block in the middle would jump further than the 10 percent allowed.
    EXPECT_LT(largestStep, 0.5f * step * 1.1f) << "no gap, no jump";
}

TEST(SdlAudioTest, NoDeviceMeansSilenceNotFailure) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    auto sdl = std::make_unique<desktop::SdlAudioOutput>();
    // Ownership passes to Audio on the next line, so a plain pointer is kept to look at the
    // output's state.
    auto* output = sdl.get();
    EXPECT_TRUE(Audio::SetOutput(std::move(sdl))) << "the device opens beside the frame loop";
    EXPECT_FALSE(output->WaitUntilOpen());
    EXPECT_EQ(output->state(), desktop::SdlAudioOutput::State::Failed);
    EXPECT_EQ(output->driver(), "");
    size_t warnings = 0;
    for (const std::string& line : log.lines())
        if (line.find("audio") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1u) << "one line says there is no sound";
    std::vector<float> mix(800 * 2, 0.5f);
    Audio::stream().Write(mix.data(), 800);
    // With no device to pull, pumping has to empty the stream, or the mix would pile up.
    output->Pump();
    EXPECT_EQ(Audio::stream().availableFrames(), 0u) << "the mix goes nowhere";
    // The output is shared by the whole process, so a recording one replaces the failed one for
    // whatever runs next. The plain pointer is not to be used after this.
    Audio::SetOutput(std::make_unique<RecordingAudioOutput>());
}

}  // namespace
}  // namespace vh::test
