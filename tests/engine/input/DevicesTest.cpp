/*
 * Covers the devices themselves: joining and leaving, per-frame button edges, sticks, touches,
 * mouse and control paths. Input and device changes are queued by static InputSystem calls and
 * become visible after Step(). The fixture logs reported device changes with their frame number,
 * which lets the tests check both order and timing. The device list, the current devices and the
 * listeners are shared state that ends with the world, as the last test shows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

class DevicesTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The lambda keeps this, while the event belongs to InputSystem and not to the fixture;
        // ending the world removes the listener. Entries look like Pad 2:Added@2, where the number
        // is the frame count at the moment the change is reported.
        InputSystem::onDeviceChange.AddListener([this](InputDevice* d, InputDeviceChange c) {
            changes.push_back(d->name() + ":" + ToString(c) + "@" +
                              std::to_string(Time::frameCount()));
        });
    }
    std::vector<std::string> changes;
};

TEST_F(DevicesTest, KeyStatesAreExactPerFrame) {
    auto* kb = InputSystem::AddKeyboard();
    Step();
    ButtonControl& a = (*kb)[Key::A];

    InputSystem::PressKey(Key::A);
    EXPECT_FALSE(a.isPressed()) << "queued input waits for the next frame";
    Step();
    EXPECT_TRUE(a.isPressed());
    EXPECT_TRUE(a.wasPressedThisFrame());
    EXPECT_TRUE(kb->anyKey().isPressed());
    Step();
    EXPECT_TRUE(a.isPressed());
    EXPECT_FALSE(a.wasPressedThisFrame());

    InputSystem::ReleaseKey(Key::A);
    Step();
    EXPECT_FALSE(a.isPressed());
    EXPECT_TRUE(a.wasReleasedThisFrame());
    Step();
    EXPECT_FALSE(a.wasReleasedThisFrame());

    // A tap inside one frame is seen as both pressed and released in that frame.
    InputSystem::PressKey(Key::Escape);
    InputSystem::ReleaseKey(Key::Escape);
    Step();
    EXPECT_FALSE(kb->escapeKey().isPressed());
    EXPECT_TRUE(kb->escapeKey().wasPressedThisFrame());
    EXPECT_TRUE(kb->escapeKey().wasReleasedThisFrame());
    // Key::None is a valid index that gives a control at rest.
    EXPECT_FALSE((*kb)[Key::None].isPressed());
}

// Five Steps give the frame numbers in the list: pad1 joins in 1, pad2 in 2, the press is frame 3,
// and the removals are 4 and 5. Becoming current through input is not a device change, so frame 3
// logs nothing.
TEST_F(DevicesTest, DevicesJoinAtFrameStartAndBecomeCurrent) {
    auto* pad1 = InputSystem::AddGamepad("Wireless Controller", "XInputController");
    EXPECT_EQ(Gamepad::current(), nullptr);
    EXPECT_TRUE(changes.empty());
    Step();
    EXPECT_EQ(Gamepad::current(), pad1);
    EXPECT_TRUE(pad1->native());

    auto* pad2 = InputSystem::AddGamepad("Pad 2");
    Step();
    EXPECT_EQ(Gamepad::current(), pad2) << "a new device is current";
    InputSystem::PressButton(GamepadButton::South, pad1);
    Step();
    EXPECT_EQ(Gamepad::current(), pad1) << "input makes a device current";
    EXPECT_TRUE(pad1->buttonSouth().wasPressedThisFrame());

    // South is still down on pad1 here. Removal has to put it to rest and hand current back to
    // pad2, and the test goes on reading the removed object.
    InputSystem::RemoveDevice(pad1);
    Step();
    EXPECT_EQ(Gamepad::current(), pad2);
    EXPECT_FALSE(pad1->added());
    EXPECT_FALSE(pad1->buttonSouth().isPressed()) << "a removed device rests";
    EXPECT_EQ(InputSystem::devices().size(), 1u);
    InputSystem::RemoveDevice(pad2);
    Step();
    EXPECT_EQ(Gamepad::current(), nullptr);

    EXPECT_EQ(changes,
              (std::vector<std::string>{"Wireless Controller:Added@1", "Pad 2:Added@2",
                                        "Wireless Controller:Removed@4", "Pad 2:Removed@5"}));
}

// Frame 3 is absent from the expected list because it carries just a press that the disabled
// joystick drops. Frame 7 is absent because both queued changes ask for a state the joystick
// already has.
TEST_F(DevicesTest, DeviceChangesOfEveryKind) {
    JoystickDesc desc;
    desc.name = "androidjoystick";
    auto* joy = InputSystem::AddJoystick(desc);
    Step();
    EXPECT_EQ(Joystick::current(), joy);

    InputSystem::QueueDeviceChange(joy, InputDeviceChange::Disabled);
    Step();
    EXPECT_EQ(Joystick::current(), nullptr);
    InputSystem::Press(&joy->trigger());
    Step();
    EXPECT_FALSE(joy->trigger().isPressed()) << "a disabled device takes no input";
    // The change and the press share one frame. Enabled is queued first and has to take effect
    // before the press, or the press would be dropped as in the frame before.
    InputSystem::QueueDeviceChange(joy, InputDeviceChange::Enabled);
    InputSystem::Press(&joy->trigger());
    Step();
    EXPECT_TRUE(joy->trigger().isPressed());

    InputSystem::QueueDeviceChange(joy, InputDeviceChange::Disconnected);
    Step();
    EXPECT_EQ(Joystick::current(), nullptr);
    EXPECT_FALSE(joy->trigger().isPressed());
    InputSystem::QueueDeviceChange(joy, InputDeviceChange::Reconnected);
    InputSystem::QueueDeviceChange(joy, InputDeviceChange::ConfigurationChanged);
    Step();
    EXPECT_EQ(Joystick::current(), joy);

    // Changes that do not apply are not reported.
    InputSystem::QueueDeviceChange(joy, InputDeviceChange::Reconnected);
    InputSystem::QueueDeviceChange(joy, InputDeviceChange::Enabled);
    Step();

    EXPECT_EQ(changes,
              (std::vector<std::string>{
                  "androidjoystick:Added@1", "androidjoystick:Disabled@2",
                  "androidjoystick:Enabled@4", "androidjoystick:Disconnected@5",
                  "androidjoystick:Reconnected@6", "androidjoystick:ConfigurationChanged@6"}));
}

TEST_F(DevicesTest, SticksAndDpadFeedTheirDirections) {
    auto* pad = InputSystem::AddGamepad();
    // No pad is named and none has joined yet, but after a single Step the input has reached the
    // pad added just above.
    InputSystem::SetStick(GamepadStick::Left, {-0.8f, 0.3f});
    InputSystem::SetDpad({1, -1});
    Step();
    EXPECT_TRUE(pad->leftStick().left().isPressed());
    EXPECT_FALSE(pad->leftStick().up().isPressed()) << "0.3 is under the press point";
    EXPECT_FLOAT_EQ(pad->leftStick().ReadValue().x, -0.8f);
    EXPECT_TRUE(pad->dpad().right().isPressed());
    EXPECT_TRUE(pad->dpad().down().isPressed());
    EXPECT_EQ(pad->dpad().ReadValue(), (Vector2{1, -1}));

    // Out-of-range values are clamped; a stick direction written alone moves its axis.
    InputSystem::SetStick(GamepadStick::Right, {5, 0});
    // Writing up alone moves y and leaves x at -0.8, so left stays pressed as well.
    InputSystem::Press(&pad->leftStick().up());
    Step();
    EXPECT_FLOAT_EQ(pad->rightStick().ReadValue().x, 1.0f);
    EXPECT_TRUE(pad->leftStick().up().isPressed());
    EXPECT_TRUE(pad->leftStick().left().isPressed());
}

// Follows finger 7 from Began through Stationary and Moved to Ended. An ended or canceled touch is
// still listed for one frame and then gone, so code that polls once per frame can see the end.
TEST_F(DevicesTest, TouchPhasesAndTaps) {
    auto* ts = InputSystem::AddTouchscreen();
    Step();
    auto phaseOf = [&](int id) {
        for (auto& t : ts->activeTouches())
            if (t.touchId == id) return t.phase;
        return TouchPhase::None;
    };

    InputSystem::TouchDown(7, {100, 200});
    Step();
    EXPECT_EQ(phaseOf(7), TouchPhase::Began);
    EXPECT_TRUE(ts->primaryTouch().press().wasPressedThisFrame());
    EXPECT_EQ(ts->primaryTouch().touchId(), 7);
    EXPECT_EQ(ts->primaryTouch().tapCount(), 1);
    Step();
    EXPECT_EQ(phaseOf(7), TouchPhase::Stationary);
    // From {100, 200} to {110, 190} is a delta of {10, -10}; it goes back to zero in the next
    // frame without a move.
    InputSystem::TouchMove(7, {110, 190});
    Step();
    EXPECT_EQ(phaseOf(7), TouchPhase::Moved);
    EXPECT_EQ(ts->primaryTouch().delta().ReadValue(), (Vector2{10, -10}));
    Step();
    EXPECT_EQ(ts->primaryTouch().delta().ReadValue(), (Vector2{0, 0}));
    // A finger presses 1 of 1 until its screen reports more; a finger not down is skipped.
    EXPECT_EQ(ts->primaryTouch().pressure(), 1);
    InputSystem::TouchPressure(7, 0.5f, 2);
    InputSystem::TouchPressure(9, 3, 4);
    Step();
    EXPECT_EQ(ts->primaryTouch().pressure(), 0.5f);
    EXPECT_EQ(ts->primaryTouch().maximumPossiblePressure(), 2);
    EXPECT_EQ(ts->activeTouches().at(0).pressure, 0.5f);
    EXPECT_EQ(ts->touchCount(), 1);

    // A second finger; the first stays primary.
    InputSystem::TouchDown(8, {500, 500});
    Step();
    EXPECT_EQ(ts->pressedCount(), 2);
    EXPECT_EQ(ts->primaryTouch().touchId(), 7);
    InputSystem::TouchCancel(8);
    InputSystem::TouchUp(7, {112, 190});
    Step();
    EXPECT_EQ(phaseOf(7), TouchPhase::Ended);
    EXPECT_EQ(phaseOf(8), TouchPhase::Canceled);
    EXPECT_EQ(ts->touchCount(), 2) << "ended touches are listed for their last frame";
    EXPECT_EQ(ts->pressedCount(), 0);
    EXPECT_TRUE(ts->press().wasReleasedThisFrame());
    Step();
    EXPECT_EQ(ts->touchCount(), 0);
    EXPECT_EQ(ts->primaryTouch().phase(), TouchPhase::None);

    // Quick taps at one place count up; a far or late tap starts over; moves of a finger
    // that is not down are ignored.
    InputSystem::TouchMove(3, {1, 1});
    // The count is read in the frame of the touch down, before the finger is lifted. The first
    // three points lie within 10 units of one another and count 1, 2, 3. {400, 50} is too far away
    // and starts again at 1. The last tap repeats that place, so the one-second wait alone resets
    // it.
    std::vector<int> counts;
    auto tap = [&](Vector2 at) {
        InputSystem::TouchDown(1, at);
        Step();
        counts.push_back(ts->primaryTouch().tapCount());
        InputSystem::TouchUp(1, at);
        Step();
    };
    tap({50, 50});
    tap({55, 52});
    tap({60, 50});
    tap({400, 50});
    Advance(1.0);
    tap({400, 50});
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 1, 1}));
}

TEST_F(DevicesTest, MouseDeltaLastsOneFrame) {
    auto* mouse = InputSystem::AddMouse();
    InputSystem::MouseMove({10, 10});
    Step();
    // Two moves in one frame add up: {5, 2} plus {5, 8} from the earlier {10, 10} gives a delta of
    // {10, 10}.
    InputSystem::MouseMove({15, 12});
    InputSystem::MouseMove({20, 20});
    InputSystem::MousePress();
    Step();
    EXPECT_EQ(mouse->position().ReadValue(), (Vector2{20, 20}));
    EXPECT_EQ(mouse->delta().ReadValue(), (Vector2{10, 10}));
    EXPECT_TRUE(mouse->leftButton().wasPressedThisFrame());
    Step();
    EXPECT_EQ(mouse->delta().ReadValue(), (Vector2{0, 0}));
    EXPECT_TRUE(mouse->leftButton().isPressed());
}

TEST_F(DevicesTest, PathsFindControlsByLayoutNameAliasUsageAndWildcard) {
    // WirelessPad builds on XInputController, which counts as a Gamepad, so one pad answers to
    // three layout names.
    InputSystem::RegisterLayout("WirelessPad", "XInputController");
    auto* pad = InputSystem::AddGamepad("Wireless Controller", "WirelessPad");
    auto* kb = InputSystem::AddKeyboard();
    auto* ts = InputSystem::AddTouchscreen();
    JoystickDesc nimbus;
    nimbus.name = "SteelSeries Nimbus";
    nimbus.layout = "HID::SteelSeries Nimbus";
    nimbus.buttonCount = 7;
    nimbus.extraButtons = {"dpadUp", "dpadDown", "dpadLeft", "dpadRight"};
    auto* joy = InputSystem::AddJoystick(nimbus);
    Step();

    struct Case {
        const char* path;
        std::vector<InputControl*> want;
    };
    // Layout names ignore case, and A is another name for buttonSouth. A device is named by layout
    // in angle brackets or by its own name after a slash, so Gamepad/buttonSouth finds nothing.
    // <Gamepad> alone names no control, <Mouse> has no device here, and the pad has no LeftHand
    // usage.
    std::vector<Case> cases = {
        {"<Gamepad>/buttonSouth", {&pad->buttonSouth()}},
        {"<XInputController>/start", {&pad->startButton()}},
        {"<WirelessPad>/rightTrigger", {&pad->rightTrigger()}},
        {"<gamepad>/A", {&pad->buttonSouth()}},
        {"<Gamepad>/leftStick/left", {&pad->leftStick().left()}},
        {"*/{Menu}", {&pad->startButton()}},
        {"*/{Cancel}", {&pad->buttonEast(), &kb->escapeKey()}},
        {"<Keyboard>/8", {&(*kb)[Key::Digit8]}},
        {"/Keyboard/leftArrow", {&(*kb)[Key::LeftArrow]}},
        {"<HID::SteelSeries Nimbus>/dpadLeft", {joy->button("dpadLeft")}},
        {"<HID::SteelSeries Nimbus>/button8", {joy->button("button8")}},
        {"<Joystick>/stick/up", {&joy->stick().up()}},
        {"<Mouse>/position", {}},
        {"<Gamepad>", {}},
        {"Gamepad/buttonSouth", {}},
        {"<Gamepad>{LeftHand}/buttonSouth", {}},
    };
    for (auto& c : cases) EXPECT_EQ(InputSystem::FindControls(c.path), c.want) << c.path;
    EXPECT_EQ(InputSystem::FindControls("<Touchscreen>/touch*/press").size(), 10u)
        << "touch0 .. touch9; primaryTouch is not a touch* slot";
    // A touchscreen counts as a Pointer, and there is no mouse here to add a second match.
    EXPECT_EQ(InputSystem::FindControls("<Pointer>/press"),
              (std::vector<InputControl*>{&ts->press()}));
    EXPECT_TRUE(InputSystem::PathMatches("<Gamepad>/dpad/left", pad->dpad().left()));
    EXPECT_FALSE(InputSystem::PathMatches("<Keyboard>/a", pad->buttonSouth()));
}

TEST_F(DevicesTest, TheWorldsEndTakesItsDevicesAndListeners) {
    InputSystem::AddGamepad();
    Step();
    ASSERT_EQ(InputSystem::devices().size(), 1u);
    EXPECT_EQ(InputSystem::onDeviceChange.listenerCount(), 1u);

    // The restart drops the listener that SetUp added, and the count of 0 below shows that it is
    // not added again, so changes records nothing from here on.
    RestartWorld();
    EXPECT_TRUE(InputSystem::devices().empty());
    EXPECT_EQ(Gamepad::current(), nullptr);
    EXPECT_EQ(InputSystem::onDeviceChange.listenerCount(), 0u);

    // The new world gets its own frame step on first use.
    auto* kb = InputSystem::AddKeyboard();
    InputSystem::PressKey(Key::Space);
    Step();
    EXPECT_TRUE(kb->spaceKey().wasPressedThisFrame());
}

}  // namespace
