/*
 * Checks the path from a key, pad button or touch to the console pad array that is handed to the
 * session host. A test presses something through InputSystem and steps a frame;
 * GameInputController then settles the input mode, translates the pressed buttons through its
 * static action values, fills player 1's array and calls back if the array changed. The action
 * values, the input mode and the touch-control switches are static, so the order of steps within a
 * test counts. Other tests cover long presses, rewinding, capturing a button for mapping, device
 * changes and saved settings.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "input/ActiveController.h"
#include "input/ControllerConfig.h"
#include "input/DPadControl.h"
#include "input/GameInputController.h"
#include "input/PlayControllerEvents.h"
#include "input/TouchButtonControl.h"
#include "input/TouchControlManager.h"
#include "tests/input/InputFixture.h"

using namespace engine;
using input_test::FakeHost;
using input_test::FakeMappingDialog;
using input_test::FakePlayScene;
using input_test::FakeRewind;

namespace {

// Positions in a player's pad array. The bytes are 1 while pressed and 0 otherwise.
constexpr int kA = 0, kB = 1, kC = 2, kX = 3, kStart = 6, kLeft = 10, kRewind = 12;

// An on-screen control bound straight to the virtual pad, as the touch controls are.
class VirtualControl : public OnScreenControl {
public:
    explicit VirtualControl(std::string p) : path(std::move(p)) {}
    std::string path;

protected:
    // The base class asks here which control of the virtual pad receives the values sent through
    // SendValueToControl.
    std::string controlPathInternal() const override { return path; }
    void SetControlPathInternal(std::string p) override { path = std::move(p); }
};

class PadStateTest : public input_test::InputTest {
protected:
    // The account and event objects come first, then the input manager and its host. Touchscreen
    // and keyboard are added without a gamepad, so the tests start in touch mode.
    void SetUp() override {
        InputTest::SetUp();
        GameObject::Create("Account")->AddComponent<input_test::RecordsOwner>();
        events = GameObject::Create("Events")->AddComponent<PlayControllerEvents>();
        input = GameObject::Create("Input")->AddComponent<GameInputController>();
        host = GameObject::Create("Host")->AddComponent<FakeHost>();
        touch = InputSystem::AddTouchscreen();
        keyboard = InputSystem::AddKeyboard();
        Step();
        input->SetCorvaneManager(host);
        // Each handover is stored as a copy of player 1's array, so handed is the history of
        // changes and its size tells how often the host was called.
        input->SetCBInputHasChange([this] { handed.push_back(input->PlayerKeys()[0]); });
        TouchControlManager::canShowControl = true;
        // Enabling comes last: it loads the mapping table and applies the touch defaults, which
        // the tests rely on when they press a key.
        input->SetEnabled(true);
        Step();
    }
    // Refers to the live array, so it shows the newest frame after a step. To keep an old state,
    // copy it as the callback does.
    const PadArray& pad() const { return input->PlayerKeys()[0]; }
    // Starts from all zeros, so a comparison with it also proves that no other button is pressed.
    static PadArray With(std::initializer_list<int> pressed) {
        PadArray a{};
        for (int i : pressed) a[i] = 1;
        return a;
    }
    void Hold(Key k) { InputSystem::PressKey(k, keyboard); }
    void Free(Key k) { InputSystem::ReleaseKey(k, keyboard); }

    PlayControllerEvents* events = nullptr;
    GameInputController* input = nullptr;
    FakeHost* host = nullptr;
    Touchscreen* touch = nullptr;
    Keyboard* keyboard = nullptr;
    std::vector<PadArray> handed;
};

TEST_F(PadStateTest, StartsDisabledAndEnablingAppliesTheTouchDefaults) {
    Ref<GameInputController> other =
        GameObject::Create("Input2")->AddComponent<GameInputController>();
    // The second manager goes away during this step. Ref turns false once its object is destroyed,
    // where a plain pointer would be left dangling.
    Step();
    EXPECT_FALSE(other) << "a second manager removes itself";
    EXPECT_EQ(GameInputController::instance(), input);
    EXPECT_EQ(GameInputController::currentInputMode, InputMode::TOUCH);
    // These three hold in touch mode without reading the table. Tests below use them: pressing A
    // gives console C, and Y gives START.
    EXPECT_EQ(GameInputController::CONTROLLER_A_ACTION, static_cast<int>(BUTTON::BTN_C));
    EXPECT_EQ(GameInputController::CONTROLLER_Y_ACTION, static_cast<int>(BUTTON::BTN_START));
    EXPECT_EQ(GameInputController::CONTROLLER_R2_ACTION, static_cast<int>(BUTTON::BTN_REWIND));
    EXPECT_FALSE(ActiveController::mappingData.empty()) << "enabling loads the mapping table";
    EXPECT_FALSE(TouchControlManager::ControlEnabled())
        << "already in touch mode: the play scene shows them";
}

TEST_F(PadStateTest, KeyboardVirtualPadAndGamepadReachTheSameConsoleButtons) {
    struct Source {
        const char* what;
        std::function<void(bool)> set;
    };
    auto* controls = GameObject::Create("Controls");
    auto* west =
        GameObject::Create("btn_a", controls)->AddComponent<VirtualControl>("<Gamepad>/buttonWest");
    auto* dpad =
        GameObject::Create("dpad", controls)->AddComponent<VirtualControl>("<Gamepad>/dpad");
    Step();
    ASSERT_EQ(GameInputController::currentInputMode, InputMode::TOUCH)
        << "the virtual pad is no controller";

    // Both sources press X and left on the pad, one through keys and one through the on-screen
    // path. Equal expectations show that they meet before the translation to console buttons.
    const std::vector<Source> touchSources = {
        {"keyboard J / A",
         [&](bool on) { on ? (Hold(Key::J), Hold(Key::A)) : (Free(Key::J), Free(Key::A)); }},
        {"virtual pad", [&](bool on) {
             west->SendValueToControl(on ? 1.0f : 0.0f);
             dpad->SendValueToControl(on ? Vector2{-1, 0} : Vector2{0, 0});
         }}};
    for (auto& s : touchSources) {
        s.set(true);
        Step();
        EXPECT_EQ(pad(), With({kA, kLeft})) << s.what;
        EXPECT_TRUE(events->isKeyDown(PlayControllerEvents::GamepadButton::X)) << s.what;
        // Released before the next source runs, so that one source cannot make the other pass.
        s.set(false);
        Step();
        EXPECT_EQ(pad(), With({})) << s.what;
    }

    // A physical pad switches to the controller table, which gives console A to X as well.
    auto* gamepad = InputSystem::AddGamepad("Pad");
    Step();
    ASSERT_EQ(GameInputController::currentInputMode, InputMode::HANDHELD);
    InputSystem::PressButton(GamepadButton::West, gamepad);
    // The stick fully to the left counts as the left direction, with the same byte as the d-pad.
    InputSystem::SetStick(GamepadStick::Left, {-1, 0}, gamepad);
    Step();
    EXPECT_EQ(pad(), With({kA, kLeft}));
}

TEST_F(PadStateTest, TouchesOnTheOnScreenControlsReachThePadArray) {
    auto* ui = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    auto* canvas = GameObject::Create("Controls");
    canvas->AddComponent<Canvas>();
    // Controls are built inactive, filled in as a template would be, then woken.
    auto* btnObject = GameObject::Create("btn_a", canvas);
    auto* dpadObject = GameObject::Create("dpad", canvas);
    btnObject->SetActive(false);
    dpadObject->SetActive(false);
    // Anchored positions count from the screen centre: on 1920x1080 the button is at 960 + 600 =
    // 1560 and 540 - 300 = 240, exactly where the first finger goes down. The d-pad is at (360,
    // 240).
    btnObject->rect().anchoredPosition = {600, -300};
    dpadObject->rect().anchoredPosition = {-600, -300};
    auto* btnA = btnObject->AddComponent<TouchButtonControl>();
    btnA->_controlPath = "<Gamepad>/buttonWest";  // console A through the touch default
    btnA->_buttonSprites._size = {100, 100};
    auto* dpad = dpadObject->AddComponent<DPadControl>();
    dpad->_controlPath = "<Gamepad>/dpad";
    dpad->_dPadRing._size = {200, 200};
    btnObject->SetActive(true);
    dpadObject->SetActive(true);
    GameObject::Create("TouchControlManager")->AddComponent<TouchControlManager>();
    Step();
    ASSERT_EQ(GameInputController::currentInputMode, InputMode::TOUCH);

    // Different pointer ids keep the two fingers apart, so each control follows its own touch and
    // lifting one does not release the other.
    ui->PointerDown({1560, 240}, 1);
    ui->PointerDown({360 - 40, 240 + 40}, 2);  // up-left of the d-pad's centre
    Step();
    // The second finger is 40 pixels left of and 40 above the d-pad's centre, so a diagonal sets
    // two bytes: left, and 8 for up.
    EXPECT_EQ(pad(), With({kA, kLeft, 8}));
    ui->PointerUp({1560, 240}, 1);
    ui->PointerUp({360 - 40, 240 + 40}, 2);
    Step();
    EXPECT_EQ(pad(), With({}));
    // One handover for both fingers going down and one for both going up, since changes within a
    // frame are collected into one array.
    EXPECT_EQ(handed.size(), 2u);
}

TEST_F(PadStateTest, OnlyRealChangesReachTheSessionHost) {
    Hold(Key::J);
    Step(5);
    Free(Key::J);
    Step(5);
    // Ten frames passed with two changes among them. Holding a key or leaving it free hands
    // nothing over again.
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0], With({kA}));
    EXPECT_EQ(handed[1], With({}));
    EXPECT_EQ(input->PlayerKeys()[1], With({})) << "player 2 stays zero on this device";

    // Without a callback the pad is built but nothing is handed over or remembered.
    input->SetCBInputHasChange(nullptr);
    Hold(Key::J);
    Step();
    EXPECT_EQ(pad(), With({kA}));
    // The remembered array moves on only with a handover, so without a callback it keeps the state
    // of the last one.
    EXPECT_EQ(input->preKeys(), With({}));
}

TEST_F(PadStateTest, CombinationButtonsAndPausingSession) {
    struct Case {
        BUTTON action;
        PadArray expected;
    };
    // A combination button writes two bytes at once: C1 is B and C, C2 is A and B, C3 is A and C.
    for (auto c : {Case{BUTTON::BTN_C1, With({kB, kC})}, Case{BUTTON::BTN_C2, With({kA, kB})},
                   Case{BUTTON::BTN_C3, With({kA, kC})}}) {
        // The action is assigned directly and read again at the next step, with no reload. It
        // stays set after the loop, which the pausing part below uses.
        GameInputController::CONTROLLER_X_ACTION = static_cast<int>(c.action);
        Hold(Key::J);
        Step();
        EXPECT_EQ(pad(), c.expected) << ButtonName(c.action);
        Free(Key::J);
        Step();
    }

    // While the session pauses, face buttons are dropped; directions and combinations are not.
    host->paused = true;
    GameInputController::CONTROLLER_B_ACTION = static_cast<int>(BUTTON::BTN_C1);
    Hold(Key::J);  // X: still C3 from above
    Hold(Key::K);  // A: console C, a plain button
    Hold(Key::L);  // B: C1
    Hold(Key::A);
    Step();
    // C3 gives A and C, C1 gives B and C, and the direction adds left. The plain button K adds
    // nothing that can be seen here, because C is already set by both combinations.
    EXPECT_EQ(pad(), With({kA, kB, kC, kLeft}));
    Free(Key::J), Free(Key::L);
    // K and the direction are still held. With the combinations gone, C would now have to come
    // from K, so its absence proves that the plain button is dropped.
    Step();
    EXPECT_EQ(pad(), With({kLeft})) << "console C is not written while pausing";

    // Without a session host no plain button is written at all.
    host->paused = false;
    input->SetCorvaneManager(nullptr);
    // K is still held and the session no longer pauses, so the missing host is the one reason left
    // for C to stay out.
    Step();
    EXPECT_EQ(pad(), With({kLeft}));
}

TEST_F(PadStateTest, StartTapGivesOneFramePulseAndLongPressOpensThePauseMenu) {
    auto* scene = GameObject::Create("Canvas")->AddComponent<FakePlayScene>();
    input->SetPlayGameScene(scene);

    // Tap: nothing while held, START in exactly the frame of the release.
    Hold(Key::I);
    // START cannot be sent on the press, because it is not yet known whether this will be a tap or
    // a long press.
    Step(10);
    EXPECT_TRUE(handed.empty());
    Free(Key::I);
    Step();
    EXPECT_EQ(pad(), With({kStart}));
    Step();
    EXPECT_EQ(pad(), With({}));
    // The pulse is handed over twice: once with START set and once, a frame later, with it
    // cleared.
    EXPECT_EQ(handed.size(), 2u);
    EXPECT_EQ(scene->pauses, 0);

    // Long press: the pause menu at 0.66 s, no pulse when released.
    handed.clear();
    Hold(Key::I);
    // 0.64 s is just under the limit and 0.69 s in total just over it, so the menu opens between
    // the two checks.
    Advance(0.64);
    EXPECT_EQ(scene->pauses, 0);
    Advance(0.05);
    EXPECT_EQ(scene->pauses, 1);
    // Still held after play resumes: the hold counts again from zero.
    Advance(0.5);
    EXPECT_EQ(scene->pauses, 1);
    // The count restarted when the menu opened, roughly 0.03 s before the last check. After
    // another 0.5 s it stands near 0.53, below 0.66; this step takes it to about 0.73 and opens
    // the menu a second time.
    Advance(0.2);
    EXPECT_EQ(scene->pauses, 2);
    Free(Key::I);
    Step(2);
    EXPECT_TRUE(handed.empty()) << "no START pulse after a long press";
}

TEST_F(PadStateTest, RewindKeyStartsTheRewindOnItsFirstFrameOnly) {
    auto* rewind = GameObject::Create("Rewind")->AddComponent<FakeRewind>();

    // Single player, the widget takes the press: no key byte, UI cancel locked for 0.3 s.
    Hold(Key::O);
    Step();
    // The widget is asked in the first held frame and takes the press, so the rewind byte stays 0
    // and the host does not see the key as well.
    EXPECT_EQ(rewind->presses, 1);
    EXPECT_EQ(pad()[kRewind], 0);
    EXPECT_TRUE(input->isLockCheckUIControl);
    // The lock is still there after about 0.2 s and gone after about 0.35 s, which puts its end
    // between them. The key is held throughout.
    Advance(0.2);
    EXPECT_TRUE(input->isLockCheckUIControl);
    Advance(0.15);
    EXPECT_FALSE(input->isLockCheckUIControl);
    // Holding the key does not ask the widget again; the key has to be released first.
    EXPECT_EQ(rewind->presses, 1);
    Free(Key::O);
    Step();

    // The widget refuses (cooldown): from the second held frame the key is a plain button.
    TouchControlManager::canShowControl = true;
    rewind->accepts = false;
    Hold(Key::O);
    Step();
    EXPECT_EQ(rewind->presses, 2);
    // The first frame belongs to the widget even when it refuses, so the byte is 0 there. From the
    // next frame on the held key is sent like any other button.
    EXPECT_EQ(pad()[kRewind], 0);
    Step();
    EXPECT_EQ(pad()[kRewind], 1);
    Free(Key::O);
    Step();

    // Local or online multiplayer never rewinds.
    for (int mode : {2, 3}) {
        // Captured by value, because the hook stays installed after this round's variable is gone.
        InputHooks::playMode = [mode] { return mode; };
        Hold(Key::O);
        Step();
        EXPECT_EQ(pad()[kRewind], 0);
        Step();
        EXPECT_EQ(pad()[kRewind], 1);
        Free(Key::O);
        Step();
    }
    // The count is still 2: in both multiplayer modes the widget was not asked, although the first
    // held frame still sent no byte.
    EXPECT_EQ(rewind->presses, 2);

    // A screen without touch controls takes it as a plain button at once.
    InputHooks::playMode = nullptr;
    // Clearing the hook brings single player back, so this switch is the one thing that differs
    // from the refused press above. Here the byte is set in the first frame, with no frame spent
    // on the widget.
    TouchControlManager::canShowControl = false;
    Hold(Key::O);
    Step();
    EXPECT_EQ(pad()[kRewind], 1);
    EXPECT_EQ(rewind->presses, 2);
}

TEST_F(PadStateTest, CaptureTakesTheFirstHeldButtonByItsPrintedName) {
    auto* dialog = GameObject::Create("Mapping")->AddComponent<FakeMappingDialog>();
    auto* ps = InputSystem::AddGamepad("Wireless Controller");  // a preset names its buttons
    Step();
    ASSERT_EQ(ControllerConfig::Instance()->currentControllerName(), "Wireless Controller");
    // Capturing needs both the dialog, which receives the name, and the flag that asks for the
    // next button.
    input->SetDialogControllerMapping(dialog);
    input->isKeyBindingEnabled = true;

    InputSystem::PressButton(GamepadButton::South, ps);
    InputSystem::PressButton(GamepadButton::East, ps);
    Step();
    EXPECT_EQ(dialog->names, std::vector<std::string>{"A"})
        << "Cross is bound as A, Circle not at all";
    // The capture turns the frame step off, so the button just pressed for the mapping does not
    // also act in the game.
    EXPECT_FALSE(input->isEnableUpdate);

    // A button without a known name passes its "not found" text on unchanged.
    ActiveController::buttonData = {{"Name", "Wireless Controller"}};
    // Both switches have to be set again for a second capture. South is released below, so East is
    // now the first held button.
    input->isEnableUpdate = true;
    input->isKeyBindingEnabled = true;
    InputSystem::ReleaseButton(GamepadButton::South, ps);
    Step();
    EXPECT_EQ(dialog->names.back(), "not found (2)");
}

TEST_F(PadStateTest, InputModeFollowsDevicesAndTouches) {
    auto* padDevice = InputSystem::AddGamepad("Pad");
    Step();
    EXPECT_EQ(GameInputController::currentInputMode, InputMode::HANDHELD);
    EXPECT_FALSE(TouchControlManager::ControlEnabled());
    EXPECT_EQ(ControllerConfig::Instance()->currentControllerName(), "Pad");
    EXPECT_EQ(GameInputController::CONTROLLER_A_ACTION, static_cast<int>(BUTTON::BTN_C))
        << "from the table";

    // Another device coming and going changes nothing.
    auto* joystick = InputSystem::AddJoystick();
    Step();
    // The joystick was not the current controller, so its removal must not end controller mode.
    InputSystem::RemoveDevice(joystick);
    Step();
    EXPECT_EQ(GameInputController::currentInputMode, InputMode::HANDHELD);

    // Losing the current controller goes back to touch.
    InputSystem::QueueDeviceChange(padDevice, InputDeviceChange::Disconnected);
    Step();
    EXPECT_EQ(GameInputController::currentInputMode, InputMode::TOUCH);
    // Losing the controller shows the touch controls by itself; SetUp has already allowed them
    // through canShowControl.
    EXPECT_TRUE(TouchControlManager::ControlEnabled());
    InputSystem::QueueDeviceChange(padDevice, InputDeviceChange::Reconnected);
    Step();
    EXPECT_EQ(GameInputController::currentInputMode, InputMode::HANDHELD);

    // A touch of the screen switches to touch in the same frame.
    InputSystem::TouchDown(1, {100, 100}, touch);
    Step();
    EXPECT_EQ(GameInputController::currentInputMode, InputMode::TOUCH);
    // The finger has to be lifted first, since a touch still held would keep pulling the mode back
    // to touch.
    InputSystem::TouchUp(1, {100, 100}, touch);
    Step();

    // The pad's first press switches back; that frame's pad is not handed over, the next is.
    handed.clear();
    InputSystem::PressButton(GamepadButton::South, padDevice);
    Step();
    EXPECT_EQ(GameInputController::currentInputMode, InputMode::HANDHELD);
    // The press that changes the mode is held back for one frame. The button is still down in the
    // next frame and then arrives as C, translated by the controller table.
    EXPECT_TRUE(handed.empty());
    Step();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], With({kC}));
}

TEST_F(PadStateTest, FrameStepOffStillWatchesTheMode) {
    auto* padDevice = InputSystem::AddGamepad("Pad");
    Step();
    InputSystem::TouchDown(1, {100, 100}, touch);
    Step();
    InputSystem::TouchUp(1, {100, 100}, touch);
    // Switches off the building of the pad array, while the watching of devices and touches goes
    // on.
    input->isEnableUpdate = false;
    Step();
    ASSERT_EQ(GameInputController::currentInputMode, InputMode::TOUCH);
    InputSystem::PressButton(GamepadButton::South, padDevice);
    Step();
    EXPECT_EQ(GameInputController::currentInputMode, InputMode::HANDHELD);
    // South is held but no byte appears: the mode changed and the array was not rebuilt.
    EXPECT_EQ(pad(), With({})) << "the pad array keeps its last contents";
    InputSystem::TouchDown(1, {100, 100}, touch);
    // The pad button is released in the same frame as the touch, so it cannot compete with the
    // touch for the mode.
    InputSystem::ReleaseButton(GamepadButton::South, padDevice);
    Step();
    EXPECT_EQ(GameInputController::currentInputMode, InputMode::TOUCH);
}

TEST_F(PadStateTest, ControllerKeyLookupWalksTheTable) {
    // The order of this table is part of the test, because the lookup takes the first entry that
    // both matches the key and stands for a pad function.
    ActiveController::mappingData = {
        {"MODE_A", {"A", "NONE"}},  // not a function code: skipped
        {"BTN_UP", {"B", "NONE"}},  // matches, but no pad function: passed over
        {"BTN_X", {"NONE", "B"}},   // by the second name
        {"BTN_Y", {"R1", "NONE"}}, {"BTN_C", {"A", "NONE"}},
        {"BTN_B", {"Y"}},  // one name only: read by it, never past it
    };
    struct Case {
        const char* key;
        BUTTON expected;
    };
    // "B" matches BTN_UP first, is passed over there and ends at BTN_X through the second name.
    // "r1" finds nothing because letter case counts, and "1" reaches BTN_Y, whose first name "R1"
    // contains it.
    for (auto c : {Case{"A", BUTTON::BTN_C}, Case{"B", BUTTON::BTN_X}, Case{"R1", BUTTON::BTN_Y},
                   Case{"r1", BUTTON::NONE}, Case{"L2", BUTTON::NONE}, Case{"Y", BUTTON::BTN_B},
                   Case{"1", BUTTON::BTN_Y}})
        EXPECT_EQ(GameInputController::MapControllerKeyToMarquelKey(c.key), c.expected) << c.key;
}

TEST_F(PadStateTest, SecondButtonMapSwapsAndSavesIntoTheSettingsRecord) {
    using GB = PlayControllerEvents::GamepadButton;
    // This second map is separate from the console actions: it ties pad buttons to named game
    // actions. START has no entry in it and gives an empty name.
    EXPECT_EQ(input->GetNameBtnByCtrlType(GB::A), "Jump");
    EXPECT_EQ(input->GetNameBtnByCtrlType(GB::Start), "");
    input->SwapButton(GB::A, GB::B);
    EXPECT_EQ(input->GetNameBtnByCtrlType(GB::A), "Attack");
    EXPECT_EQ(input->GetNameBtnByCtrlType(GB::B), "Jump");
    input->SwapButton(GB::A, GB::Start);  // no entry: nothing
    EXPECT_EQ(input->GetNameBtnByCtrlType(GB::A), "Attack");
    // Swapping once more restores the starting order, so the saved numbers below are the untouched
    // ones.
    input->SwapButton(GB::A, GB::B);

    std::vector<std::pair<std::string, int>> saved;
    // The hook writes into a local of this test by reference, so it must not be called after the
    // test has ended.
    InputHooks::saveInputSettings = [&](const auto& record) { saved = record; };
    input->SaveInputSettings();
    // Compared as a list, so the order of the buttons counts too. A, B, X, Y and RightTrigger
    // carry the same numbers as kC, kB, kA, kStart and kRewind above.
    const std::vector<std::pair<std::string, int>> expected = {{"A", 2},
                                                               {"B", 1},
                                                               {"X", 0},
                                                               {"Y", 6},
                                                               {"RightTrigger", 12},
                                                               {"RightBumper", 16},
                                                               {"LeftBumper", 16},
                                                               {"LeftTrigger", 16}};
    EXPECT_EQ(saved, expected);
}

TEST_F(PadStateTest, SceneLoadFindsThePlaySceneOnItsCanvas) {
    Scenes::Register("PlayTest",
                     [](Scene&) { GameObject::Create("Canvas")->AddComponent<FakePlayScene>(); });
    Scenes::Register("EmptyTest", [](Scene&) { GameObject::Create("Canvas"); });
    // The manager outlives the scene change and looks for the play scene on the new scene's
    // "Canvas" object.
    world().LoadSceneNow("PlayTest");
    ASSERT_NE(input->playGameScene(), nullptr);
    world().LoadSceneNow("EmptyTest");
    // A canvas without a play scene has to clear the pointer; keeping the old one would leave it
    // pointing at an object destroyed with its scene.
    EXPECT_EQ(input->playGameScene(), nullptr);
}

}  // namespace
