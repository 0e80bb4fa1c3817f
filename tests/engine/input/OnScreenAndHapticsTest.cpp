/*
 * Checks on-screen controls and haptics. Controls on game objects share one virtual gamepad, which
 * joins with the first control, leaves with the last, and competes with physical pads for being
 * current. TouchInUse turns that contest into a yes or no. The haptics test follows requests from
 * the call to the recorded list and an output callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Haptics.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputSystem.h"
#include "engine/input/OnScreenControl.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

class PadControl : public OnScreenControl {
public:
    explicit PadControl(std::string p) : path(std::move(p)) {}
    std::string path;

protected:
    std::string controlPathInternal() const override { return path; }
    void SetControlPathInternal(std::string p) override { path = std::move(p); }
};

// The touch-or-controller rule the game applies to the current devices.
bool TouchInUse() {
    // A virtual pad can be current but is not native, so it falls through to the joystick check,
    // which gives true when there is no joystick.
    if (auto* g = Gamepad::current(); g && g->native()) return false;
    auto* j = Joystick::current();
    if (!j || !j->native()) return true;
    std::string n = j->name();
    // Passing a negative char to tolower is undefined unless it equals EOF, hence the cast to
    // unsigned char. The loop changes a copy, not the device's name.
    for (auto& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n.find("androidjoystick") != std::string::npos;
}

class OnScreenTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        InputSystem::onDeviceChange.AddListener([this](InputDevice* d, InputDeviceChange c) {
            changes.push_back(d->name() + ":" + ToString(c));
        });
    }
    std::vector<std::string> changes;
};

TEST_F(OnScreenTest, ControlsDriveOneVirtualPadThatIsNotNative) {
    auto* canvas = GameObject::Create("Controls");
    auto* a =
        GameObject::Create("btn_c", canvas)->AddComponent<PadControl>("<Gamepad>/buttonSouth");
    auto* dpad = GameObject::Create("dpad", canvas)->AddComponent<PadControl>("<Gamepad>/dpad");
    // The control and its device exist as soon as the component does, before the Step in which the
    // pad joins and is reported.
    ASSERT_TRUE(a->control());
    EXPECT_EQ(a->device(), dpad->device());
    EXPECT_EQ(a->control()->name(), "buttonSouth");
    Step();
    auto* virtualPad = Gamepad::current();
    ASSERT_TRUE(virtualPad);
    EXPECT_FALSE(virtualPad->native());
    EXPECT_EQ(changes, (std::vector<std::string>{"OnScreenGamepad:Added"}));
    EXPECT_TRUE(TouchInUse());

    InputAction left("Left", InputActionType::Button, "<Gamepad>/dpad/left");
    left.Enable();
    dpad->SendValueToControl(Vector2{-1, 1});
    Step();
    EXPECT_TRUE(left.IsPressed());
    EXPECT_TRUE(virtualPad->dpad().up().isPressed());

    // A physical pad takes over on its first input and gives way to the on-screen one again.
    auto* pad = InputSystem::AddGamepad("Xbox Controller");
    // Joining alone already makes the physical pad current, with no button pressed. After that,
    // current moves to whichever pad the latest input came from.
    Step();
    EXPECT_FALSE(TouchInUse());
    a->SendValueToControl(1.0f);
    Step();
    EXPECT_EQ(Gamepad::current(), virtualPad);
    EXPECT_TRUE(TouchInUse());
    InputSystem::PressButton(GamepadButton::South, pad);
    Step();
    EXPECT_EQ(Gamepad::current(), pad);
    EXPECT_FALSE(TouchInUse());
}

TEST_F(OnScreenTest, DisablingAHeldControlReleasesItAndTheLastOneTakesThePad) {
    auto* a = GameObject::Create("btn_a")->AddComponent<PadControl>("<Gamepad>/buttonWest");
    auto* b = GameObject::Create("btn_b")->AddComponent<PadControl>("<Gamepad>/buttonEast");
    Step();
    Gamepad* virtualPad = Gamepad::current();
    ASSERT_TRUE(virtualPad);
    a->SendValueToControl(1.0f);
    Step();
    ASSERT_TRUE(virtualPad->buttonWest().isPressed());

    // Hiding the object must release the button, since no further value is sent for it. The pad
    // stays because b still uses it; disabling b, the last user, removes it.
    a->gameObject()->SetActive(false);  // e.g. a dialog hides the controls mid-press
    Step();
    EXPECT_FALSE(virtualPad->buttonWest().isPressed());
    EXPECT_TRUE(virtualPad->added());
    b->SetEnabled(false);
    Step();
    EXPECT_FALSE(virtualPad->added());
    EXPECT_EQ(Gamepad::current(), nullptr);

    a->gameObject()->SetActive(true);
    Step();
    ASSERT_TRUE(Gamepad::current());
    EXPECT_NE(Gamepad::current(), virtualPad) << "a new virtual pad";
    EXPECT_EQ(changes, (std::vector<std::string>{"OnScreenGamepad:Added", "OnScreenGamepad:Removed",
                                                 "OnScreenGamepad:Added"}));

    // Moving a control to another path re-binds it at once.
    a->SetControlPath("<Gamepad>/rightTrigger");
    a->SendValueToControl(1.0f);
    Step();
    EXPECT_TRUE(Gamepad::current()->rightTrigger().isPressed());
}

TEST_F(OnScreenTest, APathWithoutADeviceOrControlBindsNothing) {
    // The capture starts before the controls are made, so messages logged while they bind are
    // caught. The first path lacks a layout; the second has one but names no control on it.
    // Neither leaves a virtual pad behind, and sending a value to the unbound control has no
    // effect on the devices.
    vh::test::LogCapture log;
    auto* bad = GameObject::Create("x")->AddComponent<PadControl>("buttonSouth");
    auto* missing = GameObject::Create("y")->AddComponent<PadControl>("<Gamepad>/noSuchButton");
    EXPECT_EQ(bad->control(), nullptr);
    EXPECT_EQ(missing->control(), nullptr);
    bad->SendValueToControl(1.0f);
    Step();
    EXPECT_TRUE(log.Contains("names no device layout"));
    EXPECT_TRUE(log.Contains("names no control"));
    EXPECT_TRUE(InputSystem::devices().empty());
}

class HapticsTest : public vh::test::WorldTest {};

TEST_F(HapticsTest, RequestsAreRecordedAndRefusedWhenUnavailableOrMalformed) {
    EXPECT_TRUE(Haptics::Vibrate(10));
    EXPECT_TRUE(Haptics::Vibrate(20, -1));
    EXPECT_TRUE(Haptics::Vibrate(0, -1));
    // The durations add up to 0 + 50 + 100 + 50 = 200, the value durationMs() gives for this
    // request below.
    EXPECT_TRUE(Haptics::VibratePattern({0, 50, 100, 50}, {0, 255, 0, 128}, -1));
    std::vector<Haptics::Request> seen;
    // Set after the four accepted requests, so seen stays empty until a later one is accepted.
    // Refused requests are neither recorded nor passed on.
    Haptics::SetOutput([&](const Haptics::Request& r) { seen.push_back(r); });
    {
        vh::test::LogCapture log;
        // The refusals cover a negative duration, an amplitude of 300 where 255 was accepted,
        // lists of different length, an empty pattern, and 3 as the last argument for a pattern
        // with one entry.
        EXPECT_FALSE(Haptics::Vibrate(-5));
        EXPECT_FALSE(Haptics::Vibrate(10, 300));
        EXPECT_FALSE(Haptics::VibratePattern({10, 20}, {1}));
        EXPECT_FALSE(Haptics::VibratePattern({}, {}));
        EXPECT_FALSE(Haptics::VibratePattern({10}, {}, 3));
        EXPECT_TRUE(log.Contains("refused"));
    }
    ASSERT_EQ(Haptics::requests().size(), 4u);
    EXPECT_EQ(Haptics::requests()[0].durationMs(), 10);
    EXPECT_EQ(Haptics::requests()[1].amplitude(), -1);
    EXPECT_EQ(Haptics::requests()[3].durationMs(), 200);
    EXPECT_TRUE(seen.empty());

    Haptics::SetAvailable(false);
    // While haptics are unavailable a valid request returns false and is not recorded, so the
    // count stays at four and the next accepted request is the first that seen receives.
    EXPECT_FALSE(Haptics::Vibrate(10));
    EXPECT_EQ(Haptics::requests().size(), 4u);
    Haptics::SetAvailable(true);
    EXPECT_TRUE(Haptics::Vibrate(10));
    EXPECT_EQ(seen.size(), 1u);

    RestartWorld();
    EXPECT_TRUE(Haptics::requests().empty());
    EXPECT_TRUE(Haptics::available());
}

}  // namespace
