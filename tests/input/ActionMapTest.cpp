/*
 * Feeds gamepad and keyboard input through the input system and checks what PlayControllerEvents
 * reports, then tests the PlayerControls action set on its own. A change of input reaches the
 * component in the next Step, so tests change a control, step, and then read. Held flags last
 * until the control is released, while per-frame flags are gone when Step returns and have to be
 * read from inside the frame through Probe.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/InputSystem.h"
#include "input/PlayControllerEvents.h"
#include "tests/input/InputFixture.h"

using namespace engine;
using GB = PlayControllerEvents::GamepadButton;

namespace {

// Runs a check inside the frame, after the input step and before the frame ends.
class Probe : public Component {
public:
    // May be left empty, in which case Update does nothing. What it captures by reference must
    // live as long as frames are stepped.
    std::function<void()> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate();
    }
};

class ActionMapTest : public input_test::InputTest {
protected:
    // The base set-up comes first because it resets the shared input state. The closing Step gets
    // the new component and devices through a first frame, so a test's own input starts in a later
    // one.
    void SetUp() override {
        InputTest::SetUp();
        events = GameObject::Create("Events")->AddComponent<PlayControllerEvents>();
        pad = InputSystem::AddGamepad();
        keyboard = InputSystem::AddKeyboard();
        Step();
    }
    PlayControllerEvents* events = nullptr;
    Gamepad* pad = nullptr;
    Keyboard* keyboard = nullptr;
};

TEST_F(ActionMapTest, EveryBindingOfAnActionSetsItsHeldFlag) {
    // Pairs a physical control with the flag it should raise; set(true) presses it, set(false)
    // releases it, and what names it in failure messages.
    struct Source {
        const char* what;
        GB flag;
        std::function<void(bool)> set;
    };
    // Five of the nine sources lead to DPadLeft, which shows that several bindings can drive one
    // action.
    const std::vector<Source> sources = {
        {"d-pad left", GB::DPadLeft,
         [&](bool on) {
             // A zero vector is the release of a d-pad or stick.
             InputSystem::SetDpad(on ? Vector2{-1, 0} : Vector2{}, pad);
         }},
        {"left stick", GB::DPadLeft,
         [&](bool on) {
             InputSystem::SetStick(GamepadStick::Left, on ? Vector2{-1, 0} : Vector2{}, pad);
         }},
        {"right stick", GB::DPadLeft,
         [&](bool on) {
             InputSystem::SetStick(GamepadStick::Right, on ? Vector2{-1, 0} : Vector2{}, pad);
         }},
        {"key A", GB::DPadLeft,
         [&](bool on) { on ? InputSystem::PressKey(Key::A) : InputSystem::ReleaseKey(Key::A); }},
        {"left arrow", GB::DPadLeft,
         [&](bool on) {
             on ? InputSystem::PressKey(Key::LeftArrow) : InputSystem::ReleaseKey(Key::LeftArrow);
         }},
        {"key 8", GB::A,
         [&](bool on) {
             on ? InputSystem::PressKey(Key::Digit8) : InputSystem::ReleaseKey(Key::Digit8);
         }},
        {"select", GB::Start,
         [&](bool on) {
             on ? InputSystem::PressButton(GamepadButton::Select)
                : InputSystem::ReleaseButton(GamepadButton::Select);
         }},
        {"enter", GB::Start,
         [&](bool on) {
             on ? InputSystem::PressKey(Key::Enter) : InputSystem::ReleaseKey(Key::Enter);
         }},
        {"key Q", GB::LeftTrigger,
         [&](bool on) { on ? InputSystem::PressKey(Key::Q) : InputSystem::ReleaseKey(Key::Q); }},
    };
    for (auto& s : sources) {
        s.set(true);
        Step();
        EXPECT_TRUE(events->isKeyDown(s.flag)) << s.what;
        EXPECT_TRUE(events->anyKeyDown()) << s.what;
        // Each source is released before the next is tried. A control left down would keep
        // anyKeyDown true and could hide a later binding that does nothing.
        s.set(false);
        Step();
        EXPECT_FALSE(events->isKeyDown(s.flag)) << s.what;
        EXPECT_FALSE(events->anyKeyDown()) << s.what;
    }
}

TEST_F(ActionMapTest, PerFrameQueriesHoldOnlyInThePerformedFrame) {
    std::vector<std::string> seen;
    GameObject::Create("Probe")->AddComponent<Probe>()->onUpdate = [&] {
        // Writes one three-letter entry per frame: A for pressed in this frame, S for the
        // per-frame query with a combined mask, h for held. The first frame gives "ASh" and the
        // later ones "--h".
        seen.push_back(std::string(events->isDownThisFrame(GB::A) ? "A" : "-") +
                       (events->wasKeyDown(GB::Start | GB::A) ? "S" : "-") +
                       (events->isKeyDown(GB::A) ? "h" : "-"));
    };
    InputSystem::PressButton(GamepadButton::South, pad);
    InputSystem::PressButton(GamepadButton::Start, pad);
    // Three frames in one call, with both buttons down throughout, so only the per-frame letters
    // may change.
    Step(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"ASh", "--h", "--h"}));
    EXPECT_FALSE(events->wasButton_Start_KeyDown) << "cleared at the end of the frame";
}

TEST_F(ActionMapTest, FlagsOutsideTheThirteenAndTheOlderQuery) {
    InputSystem::PressButton(GamepadButton::Select, pad);  // drives Start, never Back
    InputSystem::SetStick(GamepadStick::Left, {0, 1}, pad);
    InputSystem::PressKey(Key::L);
    Step();
    // The inputs above raise Start, up and B, and none of them may spill over into these flags.
    for (GB flag : {GB::Back, GB::LeftStick, GB::LeftStickUp, GB::RightStick, GB::None})
        EXPECT_FALSE(events->isKeyDown(flag)) << static_cast<int>(flag);
    // Only three controls are down, so a wide mask needs just one held flag to match, not all of
    // them.
    EXPECT_TRUE(events->isKeyDown(GB::All));
    // This overload takes plain key codes, not flag bits. UP comes from the stick and BUTTON_B
    // from key L, while 8 and -1 must simply give false.
    const std::vector<std::pair<int, bool>> older = {{PlayControllerEvents::LEFT, false},
                                                     {PlayControllerEvents::UP, true},
                                                     {PlayControllerEvents::BUTTON_B, true},
                                                     {PlayControllerEvents::BUTTON_A, false},
                                                     {8, false},
                                                     {-1, false}};
    for (auto [key, down] : older) EXPECT_EQ(events->isKeyDown(key), down) << key;
}

TEST_F(ActionMapTest, DisablingKeepsTheHeldFlags) {
    InputSystem::PressKey(Key::K);
    Step();
    // The release happens while the component is disabled and does not reach it, so the flag for A
    // keeps its last value.
    events->SetEnabled(false);
    InputSystem::ReleaseKey(Key::K);
    Step();
    EXPECT_TRUE(events->isKeyDown(GB::A));
    // Enabling again must reconnect the actions, which the new press of J shows by raising X.
    events->SetEnabled(true);
    InputSystem::PressKey(Key::J);
    Step();
    EXPECT_TRUE(events->isKeyDown(GB::X));
}

TEST_F(ActionMapTest, TheActionSetMustHoldEveryAction) {
    std::string error;
    EXPECT_EQ(PlayerControls::Create("not json", &error), nullptr);
    EXPECT_FALSE(error.empty());
    // The map holds only "Left", so creation has to fail and the message has to name an absent
    // action, here "Right".
    const char* missingStart = R"({"name": "PlayerControls", "maps": [{"name": "GamePlay",
        "actions": [{"name": "Left", "type": "Button"}], "bindings": []}]})";
    EXPECT_EQ(PlayerControls::Create(missingStart, &error), nullptr);
    EXPECT_NE(error.find("Right"), std::string::npos) << error;
    auto ok = PlayerControls::Create();
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->asset().name(), "PlayerControls");
    EXPECT_EQ(ok->GamePlay().Get()->actions().size(), 13u);
}

TEST_F(ActionMapTest, CallbackReceiverGetsEachPhaseAndCanBeReplaced) {
    // Only OnButtonB is overridden, so other actions leave no log entry. Both receivers are
    // declared before controls and so are destroyed after it, which keeps the registered pointer
    // valid.
    struct Receiver : IGamePlayActions {
        std::vector<std::string> log;
        void OnButtonB(const Context& c) override {
            log.push_back(c.started() ? "started" : c.performed() ? "performed" : "canceled");
        }
    } first, second;
    auto controls = PlayerControls::Create();
    // This set is separate from the fixture's component and has to be enabled before it reports
    // anything.
    controls->GamePlay().Enable();
    controls->GamePlay().SetCallbacks(&first);
    InputSystem::PressKey(Key::L);
    Step();
    // Swapped while the key is still down: the first receiver has seen the press, and the release
    // goes to the second alone.
    controls->GamePlay().SetCallbacks(&second);
    InputSystem::ReleaseKey(Key::L);
    Step();
    EXPECT_EQ(first.log, (std::vector<std::string>{"started", "performed"}));
    EXPECT_EQ(second.log, (std::vector<std::string>{"canceled"}));
}

}  // namespace
