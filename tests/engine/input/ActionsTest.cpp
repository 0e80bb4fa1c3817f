/*
 * Runs input actions against simulated devices. Action sets come from JSON text or are built in
 * code, listeners record what fires, and queued input takes effect when Step() runs the next
 * frame. The tests then compare the action's own state, the device controls and the recorded
 * callbacks. The gameplay tests share one kind of set that is loaded and enabled before a device
 * exists, so its bindings must pick up devices that join later.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/input/InputAction.h"
#include "engine/input/InputSystem.h"
#include "engine/input/OnScreenControl.h"
#include "engine/input/UIActions.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

// A gameplay set in the shape the game's constant text has.
const char* kPlayerControls = R"({
  "name": "PlayerControls",
  "maps": [{
    "name": "GamePlay",
    "actions": [
      {"name": "Left", "type": "Button", "expectedControlType": "Button", "initialStateCheck": false},
      {"name": "ButtonA", "type": "Button", "expectedControlType": "Button"},
      {"name": "ButtonB", "type": "Button"},
      {"name": "Start", "type": "Button"}
    ],
    "bindings": [
      {"name": "", "path": "<Gamepad>/leftStick/left", "action": "Left", "groups": "", "interactions": "",
       "processors": "", "isComposite": false, "isPartOfComposite": false},
      {"path": "<Gamepad>/dpad/left", "action": "Left"},
      {"path": "<Gamepad>/rightStick/left", "action": "Left"},
      {"path": "<Joystick>/stick/left", "action": "Left"},
      {"path": "<Keyboard>/a", "action": "Left"},
      {"path": "<Keyboard>/leftArrow", "action": "Left"},
      {"path": "<HID::SteelSeries Nimbus>/dpadLeft", "action": "Left"},
      {"path": "<Gamepad>/buttonSouth", "action": "ButtonA"},
      {"path": "<Keyboard>/k", "action": "ButtonA"},
      {"path": "<Keyboard>/8", "action": "ButtonA"},
      {"path": "<HID::SteelSeries Nimbus>/trigger", "action": "ButtonA"},
      {"path": "<Gamepad>/buttonEast", "action": "ButtonB"},
      {"path": "<Gamepad>/start", "action": "Start"},
      {"path": "<Gamepad>/select", "action": "Start"},
      {"path": "<XInputController>/start", "action": "Start"},
      {"path": "*/{Menu}", "action": "Start"},
      {"path": "<Keyboard>/enter", "action": "Start"}
    ]
  }],
  "controlSchemes": []
})";

// Held flags that follow performed and canceled, as the game's listener keeps them.
struct Flags {
    std::map<std::string, bool> held;
    std::vector<std::string> log;
    // Both lambdas keep this and the raw action pointer, so the Flags object must stay at one
    // address, and the action alive, for as long as the events can fire.
    void Listen(InputAction* a) {
        a->performed.AddListener([this, a](const InputAction::CallbackContext&) {
            held[a->name()] = true;
            log.push_back(a->name() + "+");
        });
        a->canceled.AddListener([this, a](const InputAction::CallbackContext&) {
            held[a->name()] = false;
            log.push_back(a->name() + "-");
        });
    }
};

class TestButton : public OnScreenControl {
public:
    std::string path;

protected:
    std::string controlPathInternal() const override { return path; }
    void SetControlPathInternal(std::string p) override { path = std::move(p); }
};

// Describes a joystick whose layout name equals the one in the HID bindings of kPlayerControls.
// The extra button names become controls that can be looked up by name, which is how dpadLeft
// reaches the Left action.
JoystickDesc Nimbus() {
    JoystickDesc d;
    d.name = "SteelSeries Nimbus";
    d.layout = "HID::SteelSeries Nimbus";
    d.buttonCount = 7;
    d.extraButtons = {"dpadUp", "dpadDown", "dpadLeft", "dpadRight"};
    return d;
}

// Gives each test a freshly parsed gameplay set with listeners on its actions. No device is added
// here, so a test adds what it needs and calls Step() to let the devices join before it sends
// input.
class ActionsTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        std::string error;
        asset = InputActionAsset::FromJson(kPlayerControls, &error);
        ASSERT_TRUE(asset) << error;
        map = asset->FindActionMap("GamePlay");
        ASSERT_TRUE(map);
        for (auto& a : map->actions()) flags.Listen(a.get());
        map->Enable();
    }
    // The result of FindAction is dereferenced unchecked, and FindAction gives null for an unknown
    // name, so pass a name that kPlayerControls defines and call this while asset still holds the
    // set.
    InputAction& A(const char* name) { return *asset->FindAction(std::string("GamePlay/") + name); }

    std::unique_ptr<InputActionAsset> asset;
    // Points into asset and owns nothing, so it dangles once asset is reset.
    InputActionMap* map = nullptr;
    Flags flags;
};

// Each source goes through the same cycle: a press, an idle frame, a release. The idle frame
// separates the lasting state from WasPerformedThisFrame, which must drop back to false although
// the control is still held.
TEST_F(ActionsTest, EverySourceOfLeftPressesLeft) {
    auto* pad = InputSystem::AddGamepad();
    auto* kb = InputSystem::AddKeyboard();
    auto* joy = InputSystem::AddJoystick();
    auto* nimbus = InputSystem::AddJoystick(Nimbus());
    Step();
    struct Source {
        const char* what;
        std::function<void(float)> set;
    };
    // Left is negative x, so the stick setters negate the value: 1 becomes {-1, 0}, which presses
    // the left direction control that the binding names, and 0 brings the stick back to rest.
    std::vector<Source> sources = {
        {"left stick",
         [&](float v) {
             InputSystem::SetStick(GamepadStick::Left, {-v, 0}, pad);
         }},
        {"right stick",
         [&](float v) {
             InputSystem::SetStick(GamepadStick::Right, {-v, 0}, pad);
         }},
        {"d-pad", [&](float v) { InputSystem::SetButtonValue(GamepadButton::DpadLeft, v, pad); }},
        {"joystick",
         [&](float v) {
             InputSystem::SetControl(&joy->stick(), Vector2{-v, 0});
         }},
        {"key a", [&](float v) { InputSystem::SetControl(&(*kb)[Key::A], v); }},
        {"left arrow", [&](float v) { InputSystem::SetControl(&(*kb)[Key::LeftArrow], v); }},
        {"wireless pad", [&](float v) { InputSystem::SetControl(nimbus->button("dpadLeft"), v); }},
    };
    for (auto& s : sources) {
        // The log is shared by the rounds and has to start empty for the exact comparison below.
        // The held flag needs no reset because a passing round ends with it false.
        flags.log.clear();
        s.set(1);
        Step();
        EXPECT_TRUE(A("Left").IsPressed()) << s.what;
        EXPECT_TRUE(A("Left").WasPerformedThisFrame()) << s.what;
        EXPECT_TRUE(flags.held["Left"]) << s.what;
        Step();
        EXPECT_FALSE(A("Left").WasPerformedThisFrame()) << s.what;
        s.set(0);
        Step();
        EXPECT_FALSE(flags.held["Left"]) << s.what;
        EXPECT_TRUE(A("Left").WasReleasedThisFrame()) << s.what;
        EXPECT_EQ(flags.log, (std::vector<std::string>{"Left+", "Left-"})) << s.what;
    }
}

// Three routes end in the same action. The on-screen control drives a virtual pad, so two gamepads
// can match <Gamepad>/buttonSouth here, and the gamepad round names its pad explicitly.
TEST_F(ActionsTest, KeyboardGamepadAndOnScreenControlReachTheSameFlags) {
    auto* pad = InputSystem::AddGamepad();
    InputSystem::AddKeyboard();
    auto* go = GameObject::Create("btn_c");
    auto* onScreen = go->AddComponent<TestButton>();
    onScreen->SetControlPath("<Gamepad>/buttonSouth");
    Step();

    std::vector<std::pair<const char*, std::function<void(bool)>>> sources = {
        {"keyboard",
         [](bool down) { down ? InputSystem::PressKey(Key::K) : InputSystem::ReleaseKey(Key::K); }},
        {"gamepad",
         [&](bool down) { InputSystem::SetButtonValue(GamepadButton::South, down, pad); }},
        {"on-screen", [&](bool down) { onScreen->SendValueToControl(down ? 1.0f : 0.0f); }},
    };
    for (auto& [what, press] : sources) {
        press(true);
        Step();
        EXPECT_TRUE(flags.held["ButtonA"]) << what;
        EXPECT_TRUE(A("ButtonA").WasPressedThisFrame()) << what;
        Step();
        EXPECT_TRUE(flags.held["ButtonA"]) << what;
        EXPECT_FALSE(A("ButtonA").WasPressedThisFrame()) << what;
        press(false);
        Step();
        EXPECT_FALSE(flags.held["ButtonA"]) << what;
        EXPECT_TRUE(A("ButtonA").WasReleasedThisFrame()) << what;
    }
}

// Queued events are applied one after another, not merged into a final state, so a tap shorter
// than a frame still raises performed and then canceled. IsPressed gives the state after the last
// event, while the ThisFrame queries remember both edges.
TEST_F(ActionsTest, APressAndReleaseInOneFrameGiveBothEventsInOrder) {
    InputSystem::AddKeyboard();
    Step();
    InputSystem::PressKey(Key::Enter);
    InputSystem::ReleaseKey(Key::Enter);
    Step();
    EXPECT_EQ(flags.log, (std::vector<std::string>{"Start+", "Start-"}));
    EXPECT_FALSE(A("Start").IsPressed());
    EXPECT_TRUE(A("Start").WasPressedThisFrame());
    EXPECT_TRUE(A("Start").WasReleasedThisFrame());
    EXPECT_TRUE(A("Start").WasPerformedThisFrame());
}

TEST_F(ActionsTest, StartComesFromStartSelectAndMenu) {
    auto* pad = InputSystem::AddGamepad("Wireless Controller", "XInputController");
    Step();
    for (auto b : {GamepadButton::Start, GamepadButton::Select}) {
        flags.log.clear();
        InputSystem::PressButton(b, pad);
        Step();
        InputSystem::ReleaseButton(b, pad);
        Step();
        // One performed however many of its bindings (start, XInput start, {Menu}) the button has.
        EXPECT_EQ(flags.log, (std::vector<std::string>{"Start+", "Start-"}));
    }
}

// The action stays performed while at least one bound control is down. The second press adds no
// Left+, and releasing the key raises no canceled because the d-pad still holds, so two presses
// end in one pair.
TEST_F(ActionsTest, TwoSourcesHoldTheActionUntilBothLetGo) {
    auto* pad = InputSystem::AddGamepad();
    InputSystem::AddKeyboard();
    Step();
    InputSystem::PressKey(Key::A);
    Step();
    InputSystem::PressButton(GamepadButton::DpadLeft, pad);
    Step();
    InputSystem::ReleaseKey(Key::A);
    Step();
    EXPECT_TRUE(flags.held["Left"]);
    InputSystem::ReleaseButton(GamepadButton::DpadLeft, pad);
    Step();
    EXPECT_EQ(flags.log, (std::vector<std::string>{"Left+", "Left-"}));
}

// No release is sent. Removing the pad puts its controls to rest at the next Step, and the action
// must notice, or ButtonB would stay held with no device left to let it go.
TEST_F(ActionsTest, RemovingTheHoldingDeviceCancels) {
    auto* pad = InputSystem::AddGamepad();
    Step();
    InputSystem::PressButton(GamepadButton::East, pad);
    Step();
    ASSERT_TRUE(flags.held["ButtonB"]);
    InputSystem::RemoveDevice(pad);
    Step();
    EXPECT_FALSE(flags.held["ButtonB"]);
    EXPECT_TRUE(A("ButtonB").WasReleasedThisFrame());
}

// Follows one key through Disable and Enable. The first release falls in the disabled time and
// raises nothing. The second press is already down at Enable and is not counted, so its release
// raises nothing either. The third press is the second one the listeners see, hence two ButtonA+
// entries and no ButtonA-.
TEST_F(ActionsTest, DisableIsSilentAndAHeldKeyCountsOnlyOnceRepressed) {
    InputSystem::AddKeyboard();
    Step();
    InputSystem::PressKey(Key::K);
    Step();
    map->Disable();
    EXPECT_FALSE(map->enabled());
    InputSystem::ReleaseKey(Key::K);
    Step();
    EXPECT_TRUE(flags.held["ButtonA"])
        << "disabling raises no canceled, so the flag keeps its value";
    EXPECT_EQ(A("ButtonA").phase(), InputActionPhase::Disabled);

    InputSystem::PressKey(Key::K);
    Step();
    map->Enable();
    Step();
    EXPECT_FALSE(A("ButtonA").IsPressed()) << "held when enabled";
    InputSystem::ReleaseKey(Key::K);
    Step();
    InputSystem::PressKey(Key::K);
    Step();
    EXPECT_TRUE(A("ButtonA").IsPressed());
    EXPECT_EQ(flags.log, (std::vector<std::string>{"ButtonA+", "ButtonA+"}));
}

// A listener may destroy the whole set while one of its actions is being dispatched. Dispatch has
// to survive that, and the rest of the queue still has to reach the device: Enter comes after K
// and must end up pressed.
TEST_F(ActionsTest, CallbacksMayDisableOrDropTheSet) {
    auto* kb = InputSystem::AddKeyboard();
    Step();
    // Reads ctx before the reset and touches nothing of the action afterwards. From then on map
    // dangles and A() has no set to search, so the checks after Step use asset and the keyboard
    // alone.
    A("ButtonA").performed.AddListener([this](const InputAction::CallbackContext& ctx) {
        EXPECT_EQ(ctx.control, &(*Keyboard::current())[Key::K]);
        EXPECT_TRUE(ctx.ReadValueAsButton());
        asset.reset();  // the action running this callback goes with it
    });
    InputSystem::PressKey(Key::K);
    InputSystem::PressKey(Key::Enter);
    Step();
    EXPECT_FALSE(asset);
    EXPECT_TRUE(kb->enterKey().isPressed());
}

// Parsing needs no devices or frames, so there is no fixture. A bad set must yield null, not a
// partly loaded set, and an error that contains the expected fragment.
TEST(ActionSetText, RejectsMalformedSetsWithAReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // The M/m and A/a cases show that names are compared without regard to case. A name of the
    // wrong JSON type, such as 5, is treated like a missing one.
    std::vector<Case> cases = {
        {"{not json", "not a JSON object"},
        {"[]", "not a JSON object"},
        {R"({"maps": {}})", "maps is not a list"},
        {R"({"maps": [{"actions": []}]})", "a map has no name"},
        {R"({"maps": [{"name": "M"}, {"name": "m"}]})", "duplicate map"},
        {R"({"maps": [{"name": "M", "actions": [{"name": "A"}, {"name": "a"}]}]})",
         "duplicate action"},
        {R"({"maps": [{"name": "M", "actions": [{"name": "A", "type": "Trigger"}]}]})",
         "unknown type"},
        {R"({"maps": [{"name": "M", "actions": [{"name": 5}]}]})", "has no name"},
        {R"({"maps": [{"name": "M", "bindings": [{"path": "<Keyboard>/a", "action": "Jump"}]}]})",
         "unknown action"},
        {R"({"maps": [{"name": "M", "actions": [{"name": "A"}],
             "bindings": [{"path": 3, "action": "A"}]}]})",
         "wrong type"},
        {R"({"maps": [{"name": "M", "actions": [{"name": "A"}],
             "bindings": [{"name": "up", "path": "<Keyboard>/w", "action": "A", "isPartOfComposite": true}]}]})",
         "without a composite"},
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_EQ(InputActionAsset::FromJson(c.text, &error), nullptr) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
    }
    // The error argument may be left out. A bare action name is found without naming its map,
    // while a map/action name with an unknown half gives null.
    auto ok = InputActionAsset::FromJson(kPlayerControls);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->name(), "PlayerControls");
    EXPECT_EQ(ok->FindAction("Left")->bindings().size(), 7u);
    EXPECT_EQ(ok->FindAction("GamePlay/Missing"), nullptr);
    EXPECT_EQ(ok->FindAction("Other/Left"), nullptr);
}

class CompositeTest : public vh::test::WorldTest {};

// The action has two composites, and performed fires as its value changes: (0, 1), (0.71, 0.71),
// (1, 0), then (0.71, -0.71) and (1, 0) as the keys come up, then (1, 1) from the stick, six in
// all. Releasing D returns the value to zero and counts as canceled instead.
TEST_F(CompositeTest, DpadCompositeFromKeysAndSticks) {
    // The json delimiter is needed because the text contains Dpad(mode=2) directly followed by a
    // quote, which would end a raw string without a delimiter too early.
    auto asset = InputActionAsset::FromJson(R"json({"maps": [{"name": "UI",
      "actions": [{"name": "Navigate", "type": "Value", "expectedControlType": "Vector2"}],
      "bindings": [
        {"name": "Keyboard", "path": "2DVector", "action": "Navigate", "isComposite": true},
        {"name": "up", "path": "<Keyboard>/w", "action": "Navigate", "isPartOfComposite": true},
        {"name": "up", "path": "<Keyboard>/upArrow", "action": "Navigate", "isPartOfComposite": true},
        {"name": "down", "path": "<Keyboard>/s", "action": "Navigate", "isPartOfComposite": true},
        {"name": "left", "path": "<Keyboard>/a", "action": "Navigate", "isPartOfComposite": true},
        {"name": "right", "path": "<Keyboard>/d", "action": "Navigate", "isPartOfComposite": true},
        {"name": "Gamepad", "path": "Dpad(mode=2)", "action": "Navigate", "isComposite": true},
        {"name": "up", "path": "<Gamepad>/leftStick/up", "action": "Navigate", "isPartOfComposite": true},
        {"name": "right", "path": "<Gamepad>/leftStick/right", "action": "Navigate", "isPartOfComposite": true}
      ]}]})json");
    ASSERT_TRUE(asset);
    InputAction& nav = *asset->FindAction("Navigate");
    std::vector<Vector2> performed;
    int canceled = 0;
    nav.performed.AddListener([&](const InputAction::CallbackContext& c) {
        performed.push_back(c.ReadValue<Vector2>());
    });
    nav.canceled.AddListener([&](const InputAction::CallbackContext&) { ++canceled; });
    nav.Enable();
    InputSystem::AddKeyboard();
    auto* pad = InputSystem::AddGamepad();
    Step();

    InputSystem::PressKey(Key::UpArrow);
    Step();
    EXPECT_EQ(nav.ReadValue<Vector2>(), (Vector2{0, 1}));
    InputSystem::PressKey(Key::D);
    Step();
    // Up and right give (1, 1); divided by its length of about 1.414, that is 0.7071 on both axes.
    Vector2 diag = nav.ReadValue<Vector2>();
    EXPECT_NEAR(diag.x, 0.7071f, 1e-3);  // digital, normalised
    EXPECT_NEAR(diag.y, 0.7071f, 1e-3);
    InputSystem::PressKey(Key::S);  // up and down cancel out
    Step();
    EXPECT_EQ(nav.ReadValue<Vector2>(), (Vector2{1, 0}));
    InputSystem::ReleaseKey(Key::UpArrow);
    InputSystem::ReleaseKey(Key::S);
    InputSystem::ReleaseKey(Key::D);
    Step();
    EXPECT_EQ(canceled, 1);
    EXPECT_EQ(nav.phase(), InputActionPhase::Waiting);

    // The stick composite is digital without normalising; a small tilt counts as nothing.
    InputSystem::SetStick(GamepadStick::Left, {0.2f, 0.1f}, pad);
    Step();
    EXPECT_FALSE(nav.IsInProgress());
    InputSystem::SetStick(GamepadStick::Left, {0.9f, 0.6f}, pad);
    Step();
    EXPECT_EQ(nav.ReadValue<Vector2>(), (Vector2{1, 1}));
    // Each queued event is applied on its own, so the three releases pass (0.71, -0.71) and
    // (1, 0) on the way to rest.
    ASSERT_EQ(performed.size(), 6u);
    EXPECT_NEAR(performed[3].y, -0.7071f, 1e-3);
    EXPECT_EQ(performed[4], (Vector2{1, 0}));
}

// The Value action raises started when the stick leaves rest, performed for that and for the later
// change, and canceled on return to rest. The PassThrough action reports changes of its bound
// controls without settling on one, so both fingers land in its list.
TEST_F(CompositeTest, ValueAndPassThroughActions) {
    auto* pad = InputSystem::AddGamepad();
    auto* ts = InputSystem::AddTouchscreen();
    InputAction move("Move", InputActionType::Value, "<Gamepad>/leftStick");
    InputAction point("Point", InputActionType::PassThrough, "<Touchscreen>/touch*/position");
    std::vector<std::string> log;
    move.started.AddListener(
        [&](const InputAction::CallbackContext&) { log.push_back("started"); });
    move.performed.AddListener([&](const InputAction::CallbackContext& c) {
        log.push_back("performed " + std::to_string(c.ReadValue<float>()));
    });
    move.canceled.AddListener(
        [&](const InputAction::CallbackContext&) { log.push_back("canceled"); });
    std::vector<Vector2> points;
    point.performed.AddListener(
        [&](const InputAction::CallbackContext& c) { points.push_back(c.ReadValue<Vector2>()); });
    move.Enable();
    point.Enable();
    Step();

    InputSystem::SetStick(GamepadStick::Left, {0.3f, 0}, pad);
    Step();
    InputSystem::SetStick(GamepadStick::Left, {0.6f, 0}, pad);
    Step();
    InputSystem::SetStick(GamepadStick::Left, {0, 0}, pad);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"started", "performed 0.300000", "performed 0.600000",
                                             "canceled"}));

    InputSystem::TouchDown(1, {10, 20}, ts);
    InputSystem::TouchDown(2, {30, 40}, ts);
    Step();
    InputSystem::TouchMove(2, {31, 41}, ts);
    Step();
    EXPECT_EQ(points, (std::vector<Vector2>{{10, 20}, {30, 40}, {31, 41}}));
    // Touch ids and slots differ: finger 1 took slot 0 and finger 2 took slot 1, so touch(1) is
    // the finger that moved last.
    EXPECT_EQ(point.activeControl(), &ts->touch(1).position());
}

TEST_F(CompositeTest, InitialStateCheckCountsControlsHeldAtEnable) {
    auto* kb = InputSystem::AddKeyboard();
    InputSystem::PressKey(Key::Space);
    Step();
    InputAction jump("Jump", InputActionType::Button, "<Keyboard>/space");
    jump.initialStateCheck = true;
    int performed = 0;
    jump.performed.AddListener([&](const InputAction::CallbackContext&) { ++performed; });
    // Space has been down since the earlier Step, so no new press event will come. The check at
    // the next frame is what makes the action perform; without the flag it would wait for the key
    // to be pressed again.
    jump.Enable();
    EXPECT_EQ(performed, 0) << "counted at the next frame, not inside Enable";
    Step();
    EXPECT_EQ(performed, 1);
    EXPECT_TRUE(jump.IsPressed());
    EXPECT_TRUE(kb->spaceKey().isPressed());
}

TEST_F(CompositeTest, UiCancelFromEscapeOrThePadsEastButton) {
    InputAction* cancel = UIActions::cancel();
    ASSERT_TRUE(cancel);
    EXPECT_TRUE(cancel->enabled());
    InputSystem::AddKeyboard();
    auto* pad = InputSystem::AddGamepad();
    Step();
    InputSystem::PressKey(Key::Escape);
    Step();
    EXPECT_TRUE(cancel->WasPerformedThisFrame());
    Step();
    EXPECT_FALSE(cancel->WasPerformedThisFrame());
    // The release is queued before the press, so the action comes to rest and can perform again in
    // the same frame. The other way round, East would join an action that Escape still holds.
    InputSystem::ReleaseKey(Key::Escape);
    InputSystem::PressButton(GamepadButton::East, pad);
    Step();
    EXPECT_TRUE(cancel->WasPerformedThisFrame());

    // A screen may switch the whole set off, and a scene may bring its own.
    UIActions::asset().Disable();
    // East is released and pressed afresh, so a new press does happen while the set is off, and
    // the action has to ignore it.
    InputSystem::ReleaseButton(GamepadButton::East, pad);
    Step();
    InputSystem::PressButton(GamepadButton::East, pad);
    Step();
    EXPECT_FALSE(cancel->WasPerformedThisFrame());
    auto own = std::make_unique<InputActionAsset>("UIControls");
    own->AddActionMap("UI")->AddAction("Cancel", InputActionType::Button, "<Keyboard>/l");
    // Ownership moves to UIActions, and the new set ends up enabled though nothing here enables
    // it. The old cancel pointer belongs to the previous set, so the action is looked up again. A
    // set that lacks an action gives null for it, as submit() does, so callers have to check.
    UIActions::SetAsset(std::move(own));
    EXPECT_EQ(UIActions::asset().name(), "UIControls");
    EXPECT_TRUE(UIActions::cancel()->enabled());
    EXPECT_EQ(UIActions::submit(), nullptr);
}

}  // namespace
