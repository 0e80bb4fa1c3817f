/*
 * Turns input actions into held-button flags that game code can poll. PlayerControls wraps an
 * action set and is obtained through its Create factory; its GamePlay() view hands out the single
 * actions and registers one receiver for their events. PlayControllerEvents is the component that
 * owns such a wrapper and keeps a held bool per action, which the pressed and canceled methods set
 * and clear. Queries take either a set of GamepadButton flags or one of the older integer keys,
 * two numberings that do not agree.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/InputAction.h"

// Receiver of the gameplay actions' started, performed and canceled events.
class IGamePlayActions {
public:
    using Context = engine::InputAction::CallbackContext;
    virtual ~IGamePlayActions() = default;
    // Empty bodies let a receiver override just the actions it needs. One method serves all three
    // phases of its action, so an override has to tell them apart from the context.
    virtual void OnLeft(const Context& context) {}
    virtual void OnRight(const Context& context) {}
    virtual void OnUp(const Context& context) {}
    virtual void OnDown(const Context& context) {}
    virtual void OnButtonA(const Context& context) {}
    virtual void OnButtonB(const Context& context) {}
    virtual void OnButtonX(const Context& context) {}
    virtual void OnButtonY(const Context& context) {}
    virtual void OnL1(const Context& context) {}
    virtual void OnL2(const Context& context) {}
    virtual void OnR1(const Context& context) {}
    virtual void OnR2(const Context& context) {}
    virtual void OnStart(const Context& context) {}
};

// The gameplay action set "PlayerControls": one map "GamePlay" of thirteen Button actions
// bound to pads, sticks, joysticks, the keyboard and one wireless pad's own layout.
class PlayerControls {
public:
    static const char* const kJson;

    // Null, with the reason in `error`, when the text is not an action set holding the map and
    // every action by name.
    static std::unique_ptr<PlayerControls> Create(std::string_view json = kJson,
                                                  std::string* error = nullptr);
    // The unique_ptr member forbids copies and this declaration suppresses implicit moves, so the
    // address that GamePlay() hands out stays valid for the object's whole life.
    ~PlayerControls();

    // Dereferences without a check, so it relies on asset_ having been filled.
    engine::InputActionAsset& asset() const { return *asset_; }
    void Enable();
    void Disable();
    // By name or "Map/Action"; null when missing.
    engine::InputAction* FindAction(std::string_view nameOrPath) const;

    // The "GamePlay" map.
    struct GamePlayActions {
        // Not owned: the view is just this pointer, cheap to copy, and must not be used after the
        // wrapper is destroyed.
        PlayerControls* wrapper;
        engine::InputAction* Left() const { return wrapper->m_GamePlay_Left; }
        engine::InputAction* Right() const { return wrapper->m_GamePlay_Right; }
        engine::InputAction* Up() const { return wrapper->m_GamePlay_Up; }
        engine::InputAction* Down() const { return wrapper->m_GamePlay_Down; }
        engine::InputAction* ButtonA() const { return wrapper->m_GamePlay_ButtonA; }
        engine::InputAction* ButtonB() const { return wrapper->m_GamePlay_ButtonB; }
        engine::InputAction* ButtonX() const { return wrapper->m_GamePlay_ButtonX; }
        engine::InputAction* ButtonY() const { return wrapper->m_GamePlay_ButtonY; }
        engine::InputAction* L1() const { return wrapper->m_GamePlay_L1; }
        engine::InputAction* L2() const { return wrapper->m_GamePlay_L2; }
        engine::InputAction* R1() const { return wrapper->m_GamePlay_R1; }
        engine::InputAction* R2() const { return wrapper->m_GamePlay_R2; }
        engine::InputAction* Start() const { return wrapper->m_GamePlay_Start; }
        engine::InputActionMap* Get() const { return wrapper->m_GamePlay; }
        void Enable() const;
        void Disable() const;
        bool enabled() const;
        // Replaces the registered receiver (null: none).
        void SetCallbacks(IGamePlayActions* receiver) const { wrapper->SetCallbacks(receiver); }
    };
    GamePlayActions GamePlay() { return {this}; }

private:
    // Private, so that callers go through Create and do not get a wrapper whose pointers are still
    // null.
    PlayerControls() = default;
    void SetCallbacks(IGamePlayActions* receiver);

    std::unique_ptr<engine::InputActionAsset> asset_;
    // Non-owning shortcuts behind the accessors above, so that asking for an action costs no
    // lookup by name.
    engine::InputActionMap* m_GamePlay = nullptr;
    engine::InputAction* m_GamePlay_Left = nullptr;
    engine::InputAction* m_GamePlay_Right = nullptr;
    engine::InputAction* m_GamePlay_Up = nullptr;
    engine::InputAction* m_GamePlay_Down = nullptr;
    engine::InputAction* m_GamePlay_ButtonA = nullptr;
    engine::InputAction* m_GamePlay_ButtonB = nullptr;
    engine::InputAction* m_GamePlay_ButtonX = nullptr;
    engine::InputAction* m_GamePlay_ButtonY = nullptr;
    engine::InputAction* m_GamePlay_L1 = nullptr;
    engine::InputAction* m_GamePlay_L2 = nullptr;
    engine::InputAction* m_GamePlay_R1 = nullptr;
    engine::InputAction* m_GamePlay_R2 = nullptr;
    engine::InputAction* m_GamePlay_Start = nullptr;
    // Held as a raw pointer, so a receiver has to be replaced or set to null before it is
    // destroyed.
    IGamePlayActions* m_GamePlayActionsCallbackInterface = nullptr;
    // Each id is kept with its action, because the number alone does not say which action it
    // belongs to.
    std::vector<std::pair<engine::InputAction*, uint64_t>> callbackIds_[3];
};

// Keeps a held flag per gameplay action and answers the pad-state manager's queries.
class PlayControllerEvents : public engine::Component {
public:
    // Bit flags of physical buttons; also the values of the controller files and button names.
    enum class GamepadButton : int32_t {
        // Has no bits, so HasFlag with None is false for every set, even All.
        None = 0,
        A = 1,
        B = 2,
        X = 4,
        Y = 8,
        LeftBumper = 16,
        RightBumper = 32,
        LeftTrigger = 64,
        RightTrigger = 128,
        Back = 256,
        Start = 512,
        LeftStick = 1024,
        RightStick = 2048,
        DPadUp = 4096,
        DPadDown = 8192,
        DPadLeft = 16384,
        DPadRight = 32768,
        LeftStickUp = 65536,
        LeftStickDown = 131072,
        LeftStickLeft = 262144,
        LeftStickRight = 524288,
        RightStickUp = 1048576,
        RightStickDown = 2097152,
        RightStickLeft = 4194304,
        RightStickRight = 8388608,
        // The 24 single bits from 1 to 8388608 together: 2 * 8388608 - 1 = 16777215. A further
        // flag would need this value raised as well.
        All = 16777215
    };

    // The older query's keys.
    static constexpr int LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3, BUTTON_X = 4, BUTTON_Y = 5,
                         BUTTON_A = 6, BUTTON_B = 7;

    // The listener that woke last (null once it is gone).
    static PlayControllerEvents* Instance() { return _instance.get(); }

    // Any understood flag of the set whose action is held.
    bool isKeyDown(GamepadButton flags) const;
    // Any understood flag of the set whose action was performed in this frame.
    bool isDownThisFrame(GamepadButton flags) const;
    bool anyKeyDown() const;
    // The set holds Start and Start was performed in this frame.
    bool wasKeyDown(GamepadButton flags) const;
    // Takes LEFT to BUTTON_B, not flags: 1 is RIGHT here but A in GamepadButton. A scoped enum
    // does not convert to int by itself, so the argument's type picks the overload.
    bool isKeyDown(int key) const;

    // The pressed and canceled methods only store bools: repeating a call changes nothing, and of
    // a press and a cancel the later one wins.
    void pressedLeft() { isLeftKeyDown = true; }
    void pressedRight() { isRightKeyDown = true; }
    void pressedUp() { isUpKeyDown = true; }
    void pressedDown() { isDownKeyDown = true; }
    void pressedButtonX() { isButton_X_KeyDown = true; }
    void pressedButtonY() { isButton_Y_KeyDown = true; }
    void pressedButtonA() { isButton_A_KeyDown = true; }
    void pressedButtonB() { isButton_B_KeyDown = true; }
    void pressedButtonL1() { isButton_L1_KeyDown = true; }
    void pressedButtonL2() { isButton_L2_KeyDown = true; }
    void pressedButtonR1() { isButton_R1_KeyDown = true; }
    void pressedButtonR2() { isButton_R2_KeyDown = true; }
    // Start sets two flags, and its cancel clears just the held one. After a press and a release,
    // isButton_Start_KeyDown is false while wasButton_Start_KeyDown is still true.
    void pressedButtonStart() { isButton_Start_KeyDown = wasButton_Start_KeyDown = true; }
    void canceledLeft() { isLeftKeyDown = false; }
    void canceledRight() { isRightKeyDown = false; }
    void canceledUp() { isUpKeyDown = false; }
    void canceledDown() { isDownKeyDown = false; }
    void canceledButtonX() { isButton_X_KeyDown = false; }
    void canceledButtonY() { isButton_Y_KeyDown = false; }
    void canceledButtonA() { isButton_A_KeyDown = false; }
    void canceledButtonB() { isButton_B_KeyDown = false; }
    void canceledButtonL1() { isButton_L1_KeyDown = false; }
    void canceledButtonL2() { isButton_L2_KeyDown = false; }
    void canceledButtonR1() { isButton_R1_KeyDown = false; }
    void canceledButtonR2() { isButton_R2_KeyDown = false; }
    void canceledButtonStart() { isButton_Start_KeyDown = false; }

    // Ownership stays with the component; null while controller_ is empty.
    PlayerControls* controller() const { return controller_.get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    bool isLeftKeyDown = false;
    bool isRightKeyDown = false;
    bool isUpKeyDown = false;
    bool isDownKeyDown = false;
    bool isButton_X_KeyDown = false;
    bool isButton_Y_KeyDown = false;
    bool isButton_A_KeyDown = false;
    bool isButton_B_KeyDown = false;
    bool isButton_L1_KeyDown = false;
    bool isButton_L2_KeyDown = false;
    bool isButton_R1_KeyDown = false;
    bool isButton_R2_KeyDown = false;
    bool isButton_Start_KeyDown = false;
    bool wasButton_Start_KeyDown = false;

private:
    // Declared without a body, which is enough for the pointer that Entries() returns and keeps
    // the layout out of this header.
    struct Entry;
    static const Entry* Entries();
    const bool* Flag(int index) const;
    engine::InputAction* ActionOf(int index) const;

    std::unique_ptr<PlayerControls> controller_;
    // One slot per action of the map, each null until it is filled.
    std::array<engine::InputAction*, 13> actions_{};
    engine::World::HookId endOfFrame_ = 0;
    // Kept beside the hook id, because the id alone does not say which world it belongs to.
    engine::World* hookWorld_ = nullptr;
    // Being inline, this is one variable shared by all source files that include the header.
    static inline engine::Ref<PlayControllerEvents> _instance;
};

// A scoped enum has no bitwise operators of its own, hence the casts. A | Start gives 1 | 512 =
// 513, which has no name but is a valid value because the underlying type is fixed.
constexpr PlayControllerEvents::GamepadButton operator|(PlayControllerEvents::GamepadButton a,
                                                        PlayControllerEvents::GamepadButton b) {
    return static_cast<PlayControllerEvents::GamepadButton>(static_cast<int32_t>(a) |
                                                            static_cast<int32_t>(b));
}
// One shared bit is enough; `flag` need not be wholly contained in `set`. With A | X (5), asking
// for X | Y (12) gives 5 & 12 = 4, so true.
constexpr bool HasFlag(PlayControllerEvents::GamepadButton set,
                       PlayControllerEvents::GamepadButton flag) {
    return (static_cast<int32_t>(set) & static_cast<int32_t>(flag)) != 0;
}
