/*
 * Turns a built-in JSON description of gamepad, joystick and keyboard bindings into thirteen named
 * actions and lets callers poll them. PlayerControls parses the description, checks that each
 * action exists and can forward events to one receiver at a time. PlayControllerEvents builds its
 * own PlayerControls in Awake and links each action to a pair of handlers through a table of
 * member pointers. One index, from 0 for Left to 12 for Start, joins the name list, the table and
 * the stored actions, so their orders must agree. Awake must come before OnEnable, which does
 * nothing without a controller.
 */
#include "input/PlayControllerEvents.h"

#include <array>

#include "engine/core/Log.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputSystem.h"

using engine::InputAction;

// clang-format off
const char* const PlayerControls::kJson = R"json(
{
  "name": "PlayerControls",
  "maps": [
    {
      "name": "GamePlay",
      "actions": [
        {"name": "Left", "type": "Button", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "Right", "type": "Button", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "Up", "type": "Button", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "Down", "type": "Button", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "ButtonA", "type": "Button", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "ButtonB", "type": "Button", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "ButtonX", "type": "Button", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "ButtonY", "type": "Button", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "L1", "type": "Button", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "L2", "type": "Button", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "R1", "type": "Button", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "R2", "type": "Button", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "Start", "type": "Button", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false}
      ],
      "bindings": [
        {"name": "", "path": "<Gamepad>/leftStick/left", "interactions": "", "processors": "", "groups": "", "action": "Left", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Gamepad>/dpad/left", "interactions": "", "processors": "", "groups": "", "action": "Left", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Gamepad>/rightStick/left", "interactions": "", "processors": "", "groups": "", "action": "Left", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Joystick>/stick/left", "interactions": "", "processors": "", "groups": "", "action": "Left", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Keyboard>/a", "interactions": "", "processors": "", "groups": "", "action": "Left", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Keyboard>/leftArrow", "interactions": "", "processors": "", "groups": "", "action": "Left", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<HID::SteelSeries Nimbus>/dpadLeft", "interactions": "", "processors": "", "groups": "", "action": "Left", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Gamepad>/leftStick/right", "interactions": "", "processors": "", "groups": "", "action": "Right", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Gamepad>/dpad/right", "interactions": "", "processors": "", "groups": "", "action": "Right", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Gamepad>/rightStick/right", "interactions": "", "processors": "", "groups": "", "action": "Right", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Joystick>/stick/right", "interactions": "", "processors": "", "groups": "", "action": "Right", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Keyboard>/d", "interactions": "", "processors": "", "groups": "", "action": "Right", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Keyboard>/rightArrow", "interactions": "", "processors": "", "groups": "", "action": "Right", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<HID::SteelSeries Nimbus>/dpadRight", "interactions": "", "processors": "", "groups": "", "action": "Right", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Gamepad>/leftStick/up", "interactions": "", "processors": "", "groups": "", "action": "Up", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Gamepad>/dpad/up", "interactions": "", "processors": "", "groups": "", "action": "Up", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Gamepad>/rightStick/up", "interactions": "", "processors": "", "groups": "", "action": "Up", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Joystick>/stick/up", "interactions": "", "processors": "", "groups": "", "action": "Up", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Keyboard>/w", "interactions": "", "processors": "", "groups": "", "action": "Up", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Keyboard>/upArrow", "interactions": "", "processors": "", "groups": "", "action": "Up", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<HID::SteelSeries Nimbus>/dpadUp", "interactions": "", "processors": "", "groups": "", "action": "Up", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Gamepad>/leftStick/down", "interactions": "", "processors": "", "groups": "", "action": "Down", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Gamepad>/dpad/down", "interactions": "", "processors": "", "groups": "", "action": "Down", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Gamepad>/rightStick/down", "interactions": "", "processors": "", "groups": "", "action": "Down", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Joystick>/stick/down", "interactions": "", "processors": "", "groups": "", "action": "Down", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Keyboard>/s", "interactions": "", "processors": "", "groups": "", "action": "Down", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Keyboard>/downArrow", "interactions": "", "processors": "", "groups": "", "action": "Down", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<HID::SteelSeries Nimbus>/dpadDown", "interactions": "", "processors": "", "groups": "", "action": "Down", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Gamepad>/buttonSouth", "interactions": "", "processors": "", "groups": "", "action": "ButtonA", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Keyboard>/k", "interactions": "", "processors": "", "groups": "", "action": "ButtonA", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Keyboard>/8", "interactions": "", "processors": "", "groups": "", "action": "ButtonA", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<HID::SteelSeries Nimbus>/trigger", "interactions": "", "processors": "", "groups": "", "action": "ButtonA", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Gamepad>/buttonEast", "interactions": "", "processors": "", "groups": "", "action": "ButtonB", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Keyboard>/l", "interactions": "", "processors": "", "groups": "", "action": "ButtonB", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Keyboard>/6", "interactions": "", "processors": "", "groups": "", "action": "ButtonB", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<HID::SteelSeries Nimbus>/button2", "interactions": "", "processors": "", "groups": "", "action": "ButtonB", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Gamepad>/buttonWest", "interactions": "", "processors": "", "groups": "", "action": "ButtonX", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Keyboard>/j", "interactions": "", "processors": "", "groups": "", "action": "ButtonX", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Keyboard>/4", "interactions": "", "processors": "", "groups": "", "action": "ButtonX", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<HID::SteelSeries Nimbus>/button3", "interactions": "", "processors": "", "groups": "", "action": "ButtonX", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Gamepad>/buttonNorth", "interactions": "", "processors": "", "groups": "", "action": "ButtonY", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Keyboard>/i", "interactions": "", "processors": "", "groups": "", "action": "ButtonY", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Keyboard>/2", "interactions": "", "processors": "", "groups": "", "action": "ButtonY", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<HID::SteelSeries Nimbus>/button4", "interactions": "", "processors": "", "groups": "", "action": "ButtonY", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Gamepad>/leftShoulder", "interactions": "", "processors": "", "groups": "", "action": "L1", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Keyboard>/e", "interactions": "", "processors": "", "groups": "", "action": "L1", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<HID::SteelSeries Nimbus>/button5", "interactions": "", "processors": "", "groups": "", "action": "L1", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Gamepad>/leftTrigger", "interactions": "", "processors": "", "groups": "", "action": "L2", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Keyboard>/q", "interactions": "", "processors": "", "groups": "", "action": "L2", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<HID::SteelSeries Nimbus>/button7", "interactions": "", "processors": "", "groups": "", "action": "L2", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Gamepad>/rightShoulder", "interactions": "", "processors": "", "groups": "", "action": "R1", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Keyboard>/u", "interactions": "", "processors": "", "groups": "", "action": "R1", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<HID::SteelSeries Nimbus>/button6", "interactions": "", "processors": "", "groups": "", "action": "R1", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Gamepad>/rightTrigger", "interactions": "", "processors": "", "groups": "", "action": "R2", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Keyboard>/o", "interactions": "", "processors": "", "groups": "", "action": "R2", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<HID::SteelSeries Nimbus>/button8", "interactions": "", "processors": "", "groups": "", "action": "R2", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Gamepad>/start", "interactions": "", "processors": "", "groups": "", "action": "Start", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Gamepad>/select", "interactions": "", "processors": "", "groups": "", "action": "Start", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<XInputController>/start", "interactions": "", "processors": "", "groups": "", "action": "Start", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "*/{Menu}", "interactions": "", "processors": "", "groups": "", "action": "Start", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "path": "<Keyboard>/enter", "interactions": "", "processors": "", "groups": "", "action": "Start", "isComposite": false, "isPartOfComposite": false}
      ]
    }
  ],
  "controlSchemes": []
})json";
// clang-format on

namespace {

// Position is the link between the parts: index 4 is ButtonA here, in the slots of Create, in
// Entries and in actions_. A new action needs a place in each of them at the same index, and the
// fixed 13 used as array size and loop bound has to grow too. A name too few for the size would
// leave a null pointer at the end, because std::array zero-fills elements without an initialiser.
constexpr std::array<const char*, 13> kActionNames = {
    "Left",    "Right", "Up", "Down", "ButtonA", "ButtonB", "ButtonX",
    "ButtonY", "L1",    "L2", "R1",   "R2",      "Start"};

}  // namespace

// Builds the wrapper in checked steps: parse the JSON, find the GamePlay map, then find each
// action in it. The first failure returns null and writes its reason to error if the caller passed
// one; on success error is left as it was. A caller that gets a wrapper can therefore use its map
// and actions without a null test.
std::unique_ptr<PlayerControls> PlayerControls::Create(std::string_view json, std::string* error) {
    // The parser reports into this local and not into error, so a caller that passes null for
    // error still works.
    std::string why;
    auto asset = engine::InputActionAsset::FromJson(json, &why);
    if (!asset) {
        if (error) *error = why;
        return nullptr;
    }
    // Owned from the start, so each early return below also frees the half-filled wrapper together
    // with the asset moved into it.
    std::unique_ptr<PlayerControls> c(new PlayerControls());
    c->asset_ = std::move(asset);
    // The map and its actions are looked up in the asset, so asset_ has to be set first and has to
    // live as long as they are used.
    c->m_GamePlay = c->asset_->FindActionMap("GamePlay");
    if (!c->m_GamePlay) {
        if (error) *error = "no action map 'GamePlay'";
        return nullptr;
    }
    // Addresses of the action members in the order of kActionNames, so the loop can fill them by
    // index. Swapping two of them would still compile and pass the null check, but SetCallbacks
    // would then tie a method to the wrong action.
    engine::InputAction** slots[] = {
        &c->m_GamePlay_Left,    &c->m_GamePlay_Right,   &c->m_GamePlay_Up,
        &c->m_GamePlay_Down,    &c->m_GamePlay_ButtonA, &c->m_GamePlay_ButtonB,
        &c->m_GamePlay_ButtonX, &c->m_GamePlay_ButtonY, &c->m_GamePlay_L1,
        &c->m_GamePlay_L2,      &c->m_GamePlay_R1,      &c->m_GamePlay_R2,
        &c->m_GamePlay_Start};
    for (size_t i = 0; i < kActionNames.size(); ++i) {
        *slots[i] = c->m_GamePlay->FindAction(kActionNames[i]);
        // Checked one by one so that the error can name the culprit: if R1, index 10, is absent
        // from the map, the message reads "no action 'GamePlay/R1'".
        if (!*slots[i]) {
            if (error) *error = std::string("no action 'GamePlay/") + kActionNames[i] + "'";
            return nullptr;
        }
    }
    return c;
}

// A destructor's body runs before the members are destroyed, so the listeners are removed while
// the asset and its actions still exist.
PlayerControls::~PlayerControls() {
    SetCallbacks(nullptr);
}

// Acts on the whole asset, while GamePlayActions::Enable switches only the GamePlay map. kJson
// defines just that one map, so for it both reach the same actions.
void PlayerControls::Enable() {
    asset_->Enable();
}
void PlayerControls::Disable() {
    asset_->Disable();
}
engine::InputAction* PlayerControls::FindAction(std::string_view nameOrPath) const {
    return asset_->FindAction(nameOrPath);
}

// Goes through wrapper to the map of the PlayerControls behind it, so this view must not be used
// after that object is gone. PlayControllerEvents uses Enable and Disable here to make the map
// follow its own enabled state.
void PlayerControls::GamePlayActions::Enable() const {
    wrapper->m_GamePlay->Enable();
}
void PlayerControls::GamePlayActions::Disable() const {
    wrapper->m_GamePlay->Disable();
}
bool PlayerControls::GamePlayActions::enabled() const {
    return wrapper->m_GamePlay->enabled();
}

// Replaces the receiver: removes what an earlier call added, then subscribes the new one to
// started, performed and canceled of each action, which makes 39 listeners for 13 actions. Null
// only unsubscribes. The receiver is held as a plain pointer, so it has to be replaced or cleared
// here before it is destroyed. Listeners that PlayControllerEvents adds by itself are not in
// callbackIds_ and stay attached.
void PlayerControls::SetCallbacks(IGamePlayActions* receiver) {
    // The position of a list tells which event its ids came from: 0 started, 1 performed, 2
    // canceled. An id has meaning only for the event that returned it, so the address comparisons
    // pick the one to remove it from.
    for (auto& list : callbackIds_) {
        for (auto& [action, id] : list) {
            if (&list == &callbackIds_[0]) action->started.RemoveListener(id);
            if (&list == &callbackIds_[1]) action->performed.RemoveListener(id);
            if (&list == &callbackIds_[2]) action->canceled.RemoveListener(id);
        }
        // Without this the next call would try to remove the same ids a second time.
        list.clear();
    }
    m_GamePlayActionsCallbackInterface = receiver;
    if (!receiver) return;
    using Method = void (IGamePlayActions::*)(const IGamePlayActions::Context&);
    // Each action stands beside its method, so unlike slots in Create the order here is free and
    // only the pairing counts.
    const std::pair<InputAction*, Method> methods[] = {
        {m_GamePlay_Left, &IGamePlayActions::OnLeft},
        {m_GamePlay_Right, &IGamePlayActions::OnRight},
        {m_GamePlay_Up, &IGamePlayActions::OnUp},
        {m_GamePlay_Down, &IGamePlayActions::OnDown},
        {m_GamePlay_ButtonA, &IGamePlayActions::OnButtonA},
        {m_GamePlay_ButtonB, &IGamePlayActions::OnButtonB},
        {m_GamePlay_ButtonX, &IGamePlayActions::OnButtonX},
        {m_GamePlay_ButtonY, &IGamePlayActions::OnButtonY},
        {m_GamePlay_L1, &IGamePlayActions::OnL1},
        {m_GamePlay_L2, &IGamePlayActions::OnL2},
        {m_GamePlay_R1, &IGamePlayActions::OnR1},
        {m_GamePlay_R2, &IGamePlayActions::OnR2},
        {m_GamePlay_Start, &IGamePlayActions::OnStart}};
    for (const auto& entry : methods) {
        InputAction* action = entry.first;
        auto method = entry.second;  // not a structured binding: clang 14 cannot capture one
        // One method serves all three phases, so both the press and the release of Left arrive in
        // OnLeft, and the receiver has to tell them apart by the context. The two pointers are
        // captured by value because the listener outlives this loop.
        auto fn = [receiver, method](const InputAction::CallbackContext& ctx) {
            (receiver->*method)(ctx);
        };
        // Stored with its action in the list for its event, which is what lets the loop at the top
        // undo the subscription later.
        callbackIds_[0].push_back({action, action->started.AddListener(fn)});
        callbackIds_[1].push_back({action, action->performed.AddListener(fn)});
        callbackIds_[2].push_back({action, action->canceled.AddListener(fn)});
    }
}

// ---- PlayControllerEvents

struct PlayControllerEvents::Entry {
    // The bit by which callers ask for this action in a flag set.
    GamepadButton flag;
    // A pointer to a member names no object, so one table can serve all instances; the object is
    // supplied with this->* where the entry is used.
    bool PlayControllerEvents::*held;
    // Run when the action of the same index is performed; Awake makes the connection.
    void (PlayControllerEvents::*pressed)();
    // The counterpart run when that action is canceled.
    void (PlayControllerEvents::*canceled)();
};

// The table is built on the first call and shared after that. Awake pairs row i with name i, so
// moving rows alone would misdirect input: with rows 4 and 5 exchanged, the ButtonA action would
// run pressedButtonB. The polling methods take the flag and the held state from the same row, so
// each row also has to agree within itself.
const PlayControllerEvents::Entry* PlayControllerEvents::Entries() {
    // In the order of the action set's actions.
    static const Entry entries[13] = {
        {GamepadButton::DPadLeft, &PlayControllerEvents::isLeftKeyDown,
         &PlayControllerEvents::pressedLeft, &PlayControllerEvents::canceledLeft},
        {GamepadButton::DPadRight, &PlayControllerEvents::isRightKeyDown,
         &PlayControllerEvents::pressedRight, &PlayControllerEvents::canceledRight},
        {GamepadButton::DPadUp, &PlayControllerEvents::isUpKeyDown,
         &PlayControllerEvents::pressedUp, &PlayControllerEvents::canceledUp},
        {GamepadButton::DPadDown, &PlayControllerEvents::isDownKeyDown,
         &PlayControllerEvents::pressedDown, &PlayControllerEvents::canceledDown},
        {GamepadButton::A, &PlayControllerEvents::isButton_A_KeyDown,
         &PlayControllerEvents::pressedButtonA, &PlayControllerEvents::canceledButtonA},
        {GamepadButton::B, &PlayControllerEvents::isButton_B_KeyDown,
         &PlayControllerEvents::pressedButtonB, &PlayControllerEvents::canceledButtonB},
        {GamepadButton::X, &PlayControllerEvents::isButton_X_KeyDown,
         &PlayControllerEvents::pressedButtonX, &PlayControllerEvents::canceledButtonX},
        {GamepadButton::Y, &PlayControllerEvents::isButton_Y_KeyDown,
         &PlayControllerEvents::pressedButtonY, &PlayControllerEvents::canceledButtonY},
        {GamepadButton::LeftBumper, &PlayControllerEvents::isButton_L1_KeyDown,
         &PlayControllerEvents::pressedButtonL1, &PlayControllerEvents::canceledButtonL1},
        {GamepadButton::LeftTrigger, &PlayControllerEvents::isButton_L2_KeyDown,
         &PlayControllerEvents::pressedButtonL2, &PlayControllerEvents::canceledButtonL2},
        {GamepadButton::RightBumper, &PlayControllerEvents::isButton_R1_KeyDown,
         &PlayControllerEvents::pressedButtonR1, &PlayControllerEvents::canceledButtonR1},
        {GamepadButton::RightTrigger, &PlayControllerEvents::isButton_R2_KeyDown,
         &PlayControllerEvents::pressedButtonR2, &PlayControllerEvents::canceledButtonR2},
        {GamepadButton::Start, &PlayControllerEvents::isButton_Start_KeyDown,
         &PlayControllerEvents::pressedButtonStart, &PlayControllerEvents::canceledButtonStart},
    };
    return entries;
}

// Resolves a row's member pointer against this object, so index 4 gives the address of
// isButton_A_KeyDown. The index is not range-checked and must lie between 0 and 12.
const bool* PlayControllerEvents::Flag(int index) const {
    return &(this->*(Entries()[index].held));
}

engine::InputAction* PlayControllerEvents::ActionOf(int index) const {
    return actions_[index];
}

// Creates the controls, connects each action to its handlers and installs the hook that resets the
// Start flag. If the description cannot be loaded, the reason is logged and controller_ stays
// null: no handlers or hook are added, and OnEnable and OnDisable then do nothing. The map is not
// switched on here; that is left to OnEnable.
void PlayControllerEvents::Awake() {
    // Set before anything can fail, so the latest instance to wake is registered even when its
    // controls could not be created.
    _instance = engine::Ref<PlayControllerEvents>(this);
    std::string error;
    controller_ = PlayerControls::Create(PlayerControls::kJson, &error);
    if (!controller_) {
        engine::Log::Error("PlayControllerEvents: " + error);
        return;
    }
    for (int i = 0; i < 13; ++i) {
        // Create has already found each of these names in the GamePlay map, which is why the
        // result is used without a null test. It is also kept in actions_, where isDownThisFrame
        // asks it directly.
        InputAction* a = actions_[i] = controller_->FindAction(kActionNames[i]);
        // Taken out of the row here so that each lambda carries its handler and needs no table
        // lookup when the event fires.
        auto pressed = Entries()[i].pressed;
        auto canceled = Entries()[i].canceled;
        // Capturing plain this relies on the actions not outliving this object; they belong to
        // controller_, which is its member.
        a->performed.AddListener(
            [this, pressed](const InputAction::CallbackContext&) { (this->*pressed)(); });
        a->canceled.AddListener(
            [this, canceled](const InputAction::CallbackContext&) { (this->*canceled)(); });
    }
    // Start counts as "was down" for the rest of the frame in which it was performed.
    if (auto* w = engine::World::Current()) {
        // Remembered so that OnDestroy can tell whether the hook belongs to the world that is
        // current by then.
        hookWorld_ = w;
        // The world keeps the hook, not this object, so the hook holds a Ref and tests it before
        // use, where a plain this could be left dangling.
        engine::Ref<PlayControllerEvents> self(this);
        // Runs in the Late phase of each frame, so code that relies on wasKeyDown has to ask
        // before then. A flag raised early in frame 10 can be read until that phase and is down
        // again when frame 11 starts.
        endOfFrame_ = w->AddHook(engine::World::Phase::Late, [self] {
            if (self) self->wasButton_Start_KeyDown = false;
        });
    }
}

// controller_ is null if Awake could not create the controls, and the component then stays enabled
// without any input.
void PlayControllerEvents::OnEnable() {
    if (controller_) controller_->GamePlay().Enable();
}

// Only the map is switched off. The listeners from Awake stay attached, so a later OnEnable needs
// no new wiring.
void PlayControllerEvents::OnDisable() {
    if (controller_) controller_->GamePlay().Disable();
}

void PlayControllerEvents::OnDestroy() {
    // The stored pointer is compared before it is followed, because a world that is no longer
    // current may already be destroyed, and endOfFrame_ is an id that only the world which issued
    // it can resolve. A null hookWorld_ means there is no hook to remove.
    if (hookWorld_ && hookWorld_ == engine::World::Current()) hookWorld_->RemoveHook(endOfFrame_);
    // Keeps a second call from removing the same id again.
    hookWorld_ = nullptr;
}

// True when at least one of the requested buttons is held: with A and B in flags, holding B is
// enough. It reads the held flags, so it can stay true over many frames, unlike isDownThisFrame.
// Flags that match no row are ignored and give false on their own.
bool PlayControllerEvents::isKeyDown(GamepadButton flags) const {
    for (int i = 0; i < 13; ++i)
        if (HasFlag(flags, Entries()[i].flag) && *Flag(i)) return true;
    return false;
}

// True only in the frame in which one of the requested actions was performed. A button pressed in
// frame 5 and held through frame 9 counts in frame 5 alone. The action itself is asked because a
// held flag cannot tell a new press from one that began earlier.
bool PlayControllerEvents::isDownThisFrame(GamepadButton flags) const {
    for (int i = 0; i < 13; ++i) {
        if (!HasFlag(flags, Entries()[i].flag)) continue;
        // A null action counts as not pressed, and the search goes on with the remaining rows.
        if (auto* a = ActionOf(i); a && a->WasPerformedThisFrame()) return true;
    }
    return false;
}

// Goes through all 13 rows, so a held direction or Start counts just as a face button does.
bool PlayControllerEvents::anyKeyDown() const {
    for (int i = 0; i < 13; ++i)
        if (*Flag(i)) return true;
    return false;
}

// Start is the one button with such a flag, so a request without it gives false whatever else it
// contains, while A together with Start gives the state of Start. The hook installed in Awake ends
// that state in the Late phase.
bool PlayControllerEvents::wasKeyDown(GamepadButton flags) const {
    return HasFlag(flags, GamepadButton::Start) && wasButton_Start_KeyDown;
}

// Takes a single key number instead of a flag set. It matches named constants rather than indexing
// Entries, so the order of the table has no effect here, but a new key needs a case of its own.
bool PlayControllerEvents::isKeyDown(int key) const {
    switch (key) {
        case LEFT:
            return isLeftKeyDown;
        case RIGHT:
            return isRightKeyDown;
        case UP:
            return isUpKeyDown;
        case DOWN:
            return isDownKeyDown;
        case BUTTON_X:
            return isButton_X_KeyDown;
        case BUTTON_Y:
            return isButton_Y_KeyDown;
        case BUTTON_A:
            return isButton_A_KeyDown;
        case BUTTON_B:
            return isButton_B_KeyDown;
        // The shoulder buttons, triggers and Start have no case above, so their state has to be
        // asked through the flag overload; a number without a case reads as not held.
        default:
            return false;
    }
}
