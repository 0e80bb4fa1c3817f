/*
 * Turns gamepad state into console keys and decides whether touch or a controller is in charge.
 * Update clears player 0's keys, refills them from eight mapped buttons and the D-pad, and calls
 * onInputChange when they differ from pre_keys. The CONTROLLER_*_ACTION values link the two sides:
 * SetButtonMapping fills them from fixed defaults or from ActiveController::mappingData, so it
 * must run again after that table changes. While isKeyBindingEnabled is set, a mapped button's
 * press goes to the remapping dialog instead. The frame step does not read _mapAction, which
 * serves names, swaps and the settings record.
 */
#include "input/GameInputController.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"
#include "framework/FrameworkSeams.h"
#include "framework/Installed.h"
#include "input/ActiveController.h"
#include "input/ControllerConfig.h"
#include "input/TouchControlManager.h"

using engine::InputDeviceChange;
using GB = PlayControllerEvents::GamepadButton;

namespace {

constexpr int kNone = static_cast<int>(BUTTON::NONE);

// Casts across from the component to one of its interfaces; an empty reference or a component
// without that interface gives null.
template <class I>
I* As(const engine::Ref<engine::Component>& ref) {
    return dynamic_cast<I*>(ref.get());
}

// The reverse of As. A null interface, or an object that is not a component, yields an empty
// reference, so the seam then reads back as null.
template <class I>
engine::Ref<engine::Component> RefOf(I* iface) {
    return engine::Ref<engine::Component>(dynamic_cast<engine::Component*>(iface));
}

}  // namespace

// Indexes by the enum's value, so the names must keep the order of BUTTON. The 17 entries require
// kNone to be at most 16; values outside 0 to kNone give an empty view.
std::string_view ButtonName(BUTTON b) {
    static constexpr std::string_view names[] = {
        "BTN_A",      "BTN_B",    "BTN_C",  "BTN_X",    "BTN_Y",    "BTN_Z",
        "BTN_START",  "BTN_MODE", "BTN_UP", "BTN_DOWN", "BTN_LEFT", "BTN_RIGHT",
        "BTN_REWIND", "BTN_C1",   "BTN_C2", "BTN_C3",   "NONE"};
    auto i = static_cast<int>(b);
    return i >= 0 && i <= kNone ? names[i] : std::string_view{};
}

// ---- seams

void GameInputController::SetCorvaneManager(ISessionHost* host) {
    corvaneManager_ = RefOf(host);
    if (host && !corvaneManager_)
        engine::Log::Error("GameInputController: the session host is not a component");
}
ISessionHost* GameInputController::corvaneManager() const {
    return As<ISessionHost>(corvaneManager_);
}
void GameInputController::SetPlayGameScene(IPlayGameScene* scene) {
    mPlayGameScene = RefOf(scene);
}
IPlayGameScene* GameInputController::playGameScene() const {
    return As<IPlayGameScene>(mPlayGameScene);
}
void GameInputController::SetDialogControllerMapping(IControllerMappingDialog* dialog) {
    dialogControllerMapping_ = RefOf(dialog);
}
IControllerMappingDialog* GameInputController::dialogControllerMapping() const {
    return As<IControllerMappingDialog>(dialogControllerMapping_);
}

// ---- life cycle

void GameInputController::Awake() {
    CorvaneMonoSingleton<GameInputController>::Awake();
    // Leaves before the listener is added, so scene loads reach only the surviving instance.
    if (instance() != this) return;  // a duplicate, being removed
    InitDefaultMapping();
    SetEnabled(false);
    world_ = engine::World::Current();
    if (world_)
        sceneLoadedId_ = world_->sceneLoaded.AddListener(
            [this](engine::Scene* s, engine::LoadSceneMode m) { OnNewSceneLoaded(s, m); });
}

void GameInputController::OnDestroy() {
    // The stored world may have been replaced since Awake; the listener is removed only while that
    // same world is still the current one.
    if (world_ && world_ == engine::World::Current())
        world_->sceneLoaded.RemoveListener(sceneLoadedId_);
    world_ = nullptr;
    if (listeningDevices_) engine::InputSystem::onDeviceChange.RemoveListener(deviceChangeId_);
    listeningDevices_ = false;
}

// The table is loaded first because SetButtonMapping reads it. The order of the next two calls
// matters as well: choosing the scheme may change currentInputMode, which then decides between the
// default and the custom mapping.
void GameInputController::OnEnable() {
    isEnableUpdate = true;
    // Done once, so disabling and enabling the component again keeps the key state.
    if (!keysCreated_) {
        for (auto& k : keys) k.fill(0);
        pre_keys.fill(0);
        keysCreated_ = true;
    }
    // During remapping the table holds unsaved edits, which a reload would throw away.
    if (!ActiveController::isInMappingMode) ActiveController::LoadMappingData(false);
    EnableControlSchemeToBeUsed(false);
    // Not redundant: the scheme call returns early when touch is already in force, and then sets
    // no actions.
    SetButtonMapping(currentInputMode == InputMode::TOUCH);
    // The listener stays until OnDestroy; the flag prevents a second one when the component is
    // enabled again.
    if (!listeningDevices_) {
        listeningDevices_ = true;
        deviceChangeId_ = engine::InputSystem::onDeviceChange.AddListener(
            [this](engine::InputDevice* d, InputDeviceChange c) { OnDeviceChange(d, c); });
    }
}

// Looks for the play scene among the components of the first root named "Canvas", not among its
// children. The old reference is dropped first, so a scene without one leaves it empty.
void GameInputController::OnNewSceneLoaded(engine::Scene* scene, engine::LoadSceneMode) {
    mPlayGameScene.reset();
    if (!scene) return;
    for (auto* root : scene->GetRootGameObjects()) {
        if (root->name() != "Canvas") continue;
        for (auto& c : root->components())
            if (dynamic_cast<IPlayGameScene*>(c.get())) {
                mPlayGameScene = engine::Ref<engine::Component>(c.get());
                break;
            }
        break;
    }
}

void GameInputController::OnDeviceChange(engine::InputDevice* device, InputDeviceChange change) {
    switch (change) {
        case InputDeviceChange::Added:
        case InputDeviceChange::Reconnected:
        case InputDeviceChange::Enabled:
            // An arriving device does not force a mode: the touch rule is asked again and may keep
            // touch.
            EnableControlSchemeToBeUsed(false);
            break;
        case InputDeviceChange::Removed:
        case InputDeviceChange::Disconnected:
        case InputDeviceChange::Disabled: {
            auto* config = ControllerConfig::Instance();
            auto current = config ? config->CurrentController() : nullptr;
            // Only the loss of the controller in use falls back to touch; unplugging a different
            // pad changes nothing.
            if (device && current && device->name() == current->Name)
                EnableControlSchemeToBeUsed(true);
            break;
        }
        default:
            break;
    }
}

// ---- frame step

bool GameInputController::IsKeyDown(GamepadButton b) const {
    auto* e = events();
    return e && e->isKeyDown(b);
}
bool GameInputController::IsDownThisFrame(GamepadButton b) const {
    auto* e = events();
    return e && e->isDownThisFrame(b);
}

namespace {
bool FirstTouchPressed() {
    auto* ts = engine::Touchscreen::current();
    return ts && ts->touch(0).press().isPressed();
}
}  // namespace

// One frame's work. The keys are rebuilt from nothing, so a released button returns to 0 without
// any handling of its own.
void GameInputController::Update() {
    // Paused, the frame still switches between touch and controller, but it fills no keys,
    // captures no press and notifies no listener.
    if (!isEnableUpdate) {
        auto* e = events();
        if (e && e->anyKeyDown() && currentInputMode == InputMode::TOUCH)
            EnableControlSchemeToBeUsed(false);
        else if (FirstTouchPressed() && currentInputMode == InputMode::HANDHELD)
            EnableControlSchemeToBeUsed(true);
        return;
    }
    if (FirstTouchPressed() && currentInputMode == InputMode::HANDHELD)
        EnableControlSchemeToBeUsed(true);

    mIsPlayerAction = false;
    ClearInput(0);
    UpdateActionButtons(0);
    UpdateDPad(0);

    if (mIsPlayerAction) {
        if (!TouchControlManager::IsUseTouchControl() && currentInputMode == InputMode::TOUCH) {
            // A physical pad's first press: switch now, hand over from the next frame.
            EnableControlSchemeToBeUsed(false);
            // Returning before the comparison leaves pre_keys untouched, so a button still held
            // next frame, under the new mapping, is reported then as a change.
            return;
        }
        mIsPlayerAction = false;
        if (auto* analytics = Installed<IAnalyticsReports>::Get()) analytics->OnPlayerAction();
    }

    // Compares whole arrays, so a steady hold is reported once, not on each frame. Without a
    // listener pre_keys stays as it was, and one attached later is told of the difference.
    if (onInputChange && keys[0] != pre_keys) {
        // Stored before the call, so that the listener already finds pre_keys up to date.
        pre_keys = keys[0];
        onInputChange();
    }
}

void GameInputController::ClearInput(int playerIndex) {
    if (playerIndex < 0 || playerIndex > 1) return;
    keys[playerIndex].fill(0);
}

// The only place where a physical button meets its action; a further remappable button would need
// a line here and a value in SetButtonMapping.
void GameInputController::UpdateActionButtons(int playerIndex) {
    ApplyControllerButtonAction(playerIndex, GB::A, CONTROLLER_A_ACTION);
    ApplyControllerButtonAction(playerIndex, GB::B, CONTROLLER_B_ACTION);
    ApplyControllerButtonAction(playerIndex, GB::X, CONTROLLER_X_ACTION);
    ApplyControllerButtonAction(playerIndex, GB::Y, CONTROLLER_Y_ACTION);
    ApplyControllerButtonAction(playerIndex, GB::LeftBumper, CONTROLLER_L1_ACTION);
    ApplyControllerButtonAction(playerIndex, GB::LeftTrigger, CONTROLLER_L2_ACTION);
    ApplyControllerButtonAction(playerIndex, GB::RightBumper, CONTROLLER_R1_ACTION);
    ApplyControllerButtonAction(playerIndex, GB::RightTrigger, CONTROLLER_R2_ACTION);
}

// Directions are fixed: they do not go through the mapping table and are not captured during
// remapping.
void GameInputController::UpdateDPad(int playerIndex) {
    if (playerIndex < 0 || playerIndex > 1) return;
    const std::pair<GB, BUTTON> dirs[] = {{GB::DPadLeft, BUTTON::BTN_LEFT},
                                          {GB::DPadRight, BUTTON::BTN_RIGHT},
                                          {GB::DPadUp, BUTTON::BTN_UP},
                                          {GB::DPadDown, BUTTON::BTN_DOWN}};
    for (auto [flag, button] : dirs) {
        if (!IsKeyDown(flag)) continue;
        keys[playerIndex][static_cast<int>(button)] = 1;
        mIsPlayerAction = true;
    }
}

// Handles one physical button for one frame. A release matters only for START; a press is
// captured, ignored, handled as a special action or written to the key array, in that order.
void GameInputController::ApplyControllerButtonAction(int p, GamepadButton button, int actionID) {
    if (p < 0 || p > 1) return;
    auto& pad = keys[p];
    if (!IsKeyDown(button)) {
        // START acts on release, because only then is it known whether the press was a tap or a
        // hold. ClearInput wipes the key on the next frame, which limits it to this one.
        if (actionID == static_cast<int>(BUTTON::BTN_START)) {
            float& held = mMenuPressTimes[p];
            if (held > 0 && held < BACK_MENU_PRESS_THRESHOLD && canPauseInGame) {
                // A tap: START for exactly the frame of the release.
                canPauseInGame = false;
                pad[static_cast<int>(BUTTON::BTN_START)] = 1;
            }
            held = 0;
        }
        return;
    }

    // Comes before the kNone test, so a button with no action yet can still be captured.
    if (isKeyBindingEnabled) {
        std::string name = ActiveController::GetButtonNameFromID(static_cast<int>(button));
        // Names are stored in the form SetButtonMapping searches for. A stored "Square" would
        // contain none of its eight keys, and the button would end up with no action.
        if (name == "Square")
            name = "X";
        else if (name == "Triangle")
            name = "Y";
        else if (name == "Circle")
            name = "B";
        else if (name == "Cross")
            name = "A";
        if (auto* dialog = dialogControllerMapping()) dialog->ApplyNewControllerButton(name);
        // Stops the update from the next frame on. The rest of this frame still runs, but the
        // dialog has already cleared isKeyBindingEnabled, so a second button held now is not
        // captured as well.
        isEnableUpdate = false;
        return;
    }
    if (actionID == kNone) return;
    mIsPlayerAction = true;

    switch (static_cast<BUTTON>(actionID)) {
        case BUTTON::BTN_START: {
            float& held = mMenuPressTimes[p];
            const bool allowed =
                TouchControlManager::IsUseTouchControl() || currentInputMode == InputMode::HANDHELD;
            if (!allowed || held >= BACK_MENU_PRESS_THRESHOLD) return;
            // Set only on the first frame of a press, so a button already held when START became
            // available does not count as a tap on release.
            if (IsDownThisFrame(button)) canPauseInGame = true;
            held += static_cast<float>(engine::Time::deltaTime());
            // A hold clicks pause once its summed frame times reach the threshold. Clearing
            // canPauseInGame then keeps the later release from also sending START.
            if (held >= BACK_MENU_PRESS_THRESHOLD) {
                if (auto* scene = playGameScene()) {
                    scene->OnPauseButtonClicked();
                    canPauseInGame = false;
                }
                held = 0;
            }
            return;
        }
        case BUTTON::BTN_REWIND:
            // The first frame of a press goes to the rewind widget and writes no key.
            if (TouchControlManager::canShowControl && IsDownThisFrame(button)) {
                // The press is dropped here, so neither the widget nor the key array sees its
                // first frame.
                if (IsInMultiplayerMode()) return;
                if (!TouchControlManager::IsUseTouchControl() &&
                    currentInputMode == InputMode::TOUCH)
                    return;
                // Locked before the click, since the widget may change the touch controls; the
                // delayed call below lifts the lock after 0.3 seconds.
                isLockCheckUIControl = true;
                if (auto* rewind = engine::FindObjectOfType<IRewindWidget>())
                    rewind->OnRewindButtonClicked();
                // The widget took the press when it hid the touch controls.
                if (!TouchControlManager::canShowControl) canPauseInGame = false;
                Invoke([this] { ReleaseCheckUiControl(); }, 0.3);
                return;
            }
            break;  // held past its first frame, or no touch controls here: a plain button
        // A combo stands for two keys and leaves its own at 0: C1 is B and C, C2 is A and B, C3 is
        // A and C.
        case BUTTON::BTN_C1:
            pad[static_cast<int>(BUTTON::BTN_B)] = pad[static_cast<int>(BUTTON::BTN_C)] = 1;
            return;
        case BUTTON::BTN_C2:
            pad[static_cast<int>(BUTTON::BTN_A)] = pad[static_cast<int>(BUTTON::BTN_B)] = 1;
            return;
        case BUTTON::BTN_C3:
            pad[static_cast<int>(BUTTON::BTN_A)] = pad[static_cast<int>(BUTTON::BTN_C)] = 1;
            return;
        default:
            break;
    }
    // The action serves as the array index, so it is checked against the array's size first.
    if (actionID < 0 || actionID >= NUM_KEYS) return;
    auto* host = corvaneManager();
    // Plain keys need a session host that is not paused; with no host set they stay 0.
    if (host && !host->IsPauseGame()) pad[actionID] = 1;
}

// ---- mode and mapping

void GameInputController::EnableControlSchemeToBeUsed(bool isForceEnableTouch) {
    if (TouchControlManager::IsUseTouchControl() || isForceEnableTouch) {
        // Touch is already set up, so there is nothing to redo; a forced call goes on and applies
        // it again.
        if (currentInputMode == InputMode::TOUCH && !isForceEnableTouch) return;
        currentInputMode = InputMode::TOUCH;
        TouchControlManager::SetControlEnabled(true);
        SetButtonMapping(true);
        return;
    }
    // Runs on the change from touch only. When one controller replaces another the actions stay,
    // and just the configuration below is updated.
    if (currentInputMode == InputMode::TOUCH) {
        currentInputMode = InputMode::HANDHELD;
        TouchControlManager::SetControlEnabled(false);
        SetButtonMapping(false);
    }
    auto* config = ControllerConfig::Instance();
    if (!config) return;
    auto current = config->CurrentController();
    const std::string currentName = current ? current->Name : std::string();
    // The physical pad the touch rule saw, else the joystick, else whatever pad is current.
    auto* pad = engine::Gamepad::current();
    auto* stick = engine::Joystick::current();
    engine::InputDevice* device = nullptr;
    if (pad && pad->native())
        device = pad;
    else if (stick)
        device = stick;
    else
        device = pad;
    // Skipped when the name is unchanged, so the same controller is not set again on each call.
    if (device && device->name() != currentName) config->SetController(device->name());
}

// The defaults ignore the table. Otherwise each button is looked up by name, and one that is bound
// to nothing gets NONE, which ApplyControllerButtonAction passes over.
void GameInputController::SetButtonMapping(bool isUseDefaultMapping) {
    auto v = [](BUTTON b) { return static_cast<int32_t>(b); };
    if (isUseDefaultMapping) {
        CONTROLLER_A_ACTION = v(BUTTON::BTN_C);
        CONTROLLER_B_ACTION = v(BUTTON::BTN_B);
        CONTROLLER_X_ACTION = v(BUTTON::BTN_A);
        CONTROLLER_Y_ACTION = v(BUTTON::BTN_START);
        CONTROLLER_L1_ACTION = v(BUTTON::BTN_X);
        CONTROLLER_L2_ACTION = v(BUTTON::BTN_Z);
        CONTROLLER_R1_ACTION = v(BUTTON::BTN_Y);
        CONTROLLER_R2_ACTION = v(BUTTON::BTN_REWIND);
        return;
    }
    CONTROLLER_A_ACTION = v(MapControllerKeyToMarquelKey("A"));
    CONTROLLER_B_ACTION = v(MapControllerKeyToMarquelKey("B"));
    CONTROLLER_X_ACTION = v(MapControllerKeyToMarquelKey("X"));
    CONTROLLER_Y_ACTION = v(MapControllerKeyToMarquelKey("Y"));
    CONTROLLER_L1_ACTION = v(MapControllerKeyToMarquelKey("L1"));
    CONTROLLER_L2_ACTION = v(MapControllerKeyToMarquelKey("L2"));
    CONTROLLER_R1_ACTION = v(MapControllerKeyToMarquelKey("R1"));
    CONTROLLER_R2_ACTION = v(MapControllerKeyToMarquelKey("R2"));
}

// Answers which function a button is bound to. With the entry BTN_C holding {"A", "L1"}, both "A"
// and "L1" give BUTTON::BTN_C. If several entries match, the first in table order wins.
BUTTON GameInputController::MapControllerKeyToMarquelKey(const std::string& controllerKey) {
    static const std::pair<std::string_view, BUTTON> results[] = {
        {"BTN_A", BUTTON::BTN_A},         {"BTN_B", BUTTON::BTN_B},
        {"BTN_C", BUTTON::BTN_C},         {"BTN_X", BUTTON::BTN_X},
        {"BTN_Y", BUTTON::BTN_Y},         {"BTN_Z", BUTTON::BTN_Z},
        {"BTN_START", BUTTON::BTN_START}, {"BTN_REWIND", BUTTON::BTN_REWIND}};
    for (auto& [code, names] : ActiveController::mappingData) {
        if (code.find("BTN_") == std::string::npos) continue;
        // An entry without a second name is read by its first one only.
        bool match = (!names.empty() && names[0].find(controllerKey) != std::string::npos) ||
                     (names.size() > 1 && names[1].find(controllerKey) != std::string::npos);
        if (!match) continue;
        // A matching code that is not in the list does not end the search; later entries are still
        // tried.
        for (auto& [name, button] : results)
            if (code == name) return button;
    }
    return BUTTON::NONE;
}

// With no playMode hook installed the answer is false, which leaves rewind available.
bool GameInputController::IsInMultiplayerMode() {
    if (!InputHooks::playMode) return false;
    int mode = InputHooks::playMode();
    return mode == 2 || mode == 3;
}

// ---- the second button map

void GameInputController::InitDefaultMapping() {
    _mapAction = {{GB::A, BUTTON::BTN_C},
                  {GB::B, BUTTON::BTN_B},
                  {GB::X, BUTTON::BTN_A},
                  {GB::Y, BUTTON::BTN_START},
                  {GB::RightTrigger, BUTTON::BTN_REWIND},
                  {GB::RightBumper, BUTTON::NONE},
                  {GB::LeftBumper, BUTTON::NONE},
                  {GB::LeftTrigger, BUTTON::NONE}};
    _mapKeyName = {
        {BUTTON::BTN_A, "Skill"},     {BUTTON::BTN_B, "Attack"},    {BUTTON::BTN_C, "Jump"},
        {BUTTON::BTN_X, "Item 01"},   {BUTTON::BTN_Y, "Item 02"},   {BUTTON::BTN_Z, "Item 03"},
        {BUTTON::BTN_C1, "Combo 01"}, {BUTTON::BTN_C2, "Combo 02"}, {BUTTON::BTN_C3, "Combo 03"}};
}

// Buttons outside the name map, such as START and the directions, give an empty string.
std::string GameInputController::GetNameBtn(BUTTON button) const {
    auto it = _mapKeyName.find(button);
    return it == _mapKeyName.end() ? std::string() : it->second;
}

// Goes through both maps: with the defaults, A leads to BTN_C and so to "Jump", while Y leads to
// START, which has no name, and so to an empty string.
std::string GameInputController::GetNameBtnByCtrlType(GamepadButton button) const {
    for (auto& [b, action] : _mapAction)
        if (b == button) return GetNameBtn(action);
    return "";
}

// Trades the actions of two buttons: with the defaults, swapping A and B puts "Attack" on A and
// "Jump" on B. If either button is not in the map, nothing changes. The presses handled by Update
// are not affected.
void GameInputController::SwapButton(GamepadButton a, GamepadButton b) {
    BUTTON* first = nullptr;
    BUTTON* second = nullptr;
    for (auto& [button, action] : _mapAction) {
        if (button == a) first = &action;
        if (button == b) second = &action;
    }
    if (first && second) std::swap(*first, *second);
}

// Spelled for the settings record, as "LeftBumper"; the mapping table uses "L1" for lookups, so
// the two sets of names are not interchangeable.
std::string GameInputController::GamepadButtonName(GamepadButton button) {
    switch (button) {
        case GB::A:
            return "A";
        case GB::B:
            return "B";
        case GB::X:
            return "X";
        case GB::Y:
            return "Y";
        case GB::LeftBumper:
            return "LeftBumper";
        case GB::RightBumper:
            return "RightBumper";
        case GB::LeftTrigger:
            return "LeftTrigger";
        case GB::RightTrigger:
            return "RightTrigger";
        default:
            return "";
    }
}

// Writes one pair per button in _mapAction, its name and its action's number, so renumbering
// BUTTON would change what an existing record means.
void GameInputController::SaveInputSettings() {
    std::vector<std::pair<std::string, int>> record;
    for (auto& [button, action] : _mapAction)
        record.emplace_back(GamepadButtonName(button), static_cast<int>(action));
    if (InputHooks::saveInputSettings)
        InputHooks::saveInputSettings(record);
    else
        engine::Log::Warning("GameInputController: no settings record to save the button map into");
}

// With the eight actions at NONE, no mapped button presses a key until SetButtonMapping runs
// again.
void GameInputController::ResetForTesting() {
    currentInputMode = InputMode::TOUCH;
    CONTROLLER_A_ACTION = CONTROLLER_B_ACTION = CONTROLLER_X_ACTION = CONTROLLER_Y_ACTION = kNone;
    CONTROLLER_L1_ACTION = CONTROLLER_L2_ACTION = CONTROLLER_R1_ACTION = CONTROLLER_R2_ACTION =
        kNone;
}
