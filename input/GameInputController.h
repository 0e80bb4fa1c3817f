#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "framework/CorvaneMonoSingleton.h"
#include "input/InputSeams.h"
#include "input/InputTypes.h"
#include "input/PlayControllerEvents.h"

namespace engine {
class InputDevice;
enum class InputDeviceChange;
}  // namespace engine

// The persistent input manager. Each frame while enabled it turns the held gameplay actions
// into player 1's console pad array, decides between the on-screen touch controls and a
// physical controller, turns a held START into the pause menu, starts a rewind from the rewind
// key and hands every change of the pad array to the session host. While the remapping dialog
// waits for a key it captures the next pressed physical button instead.
//
// It starts disabled: the screens that drive play (and the session host) enable it.
class GameInputController : public CorvaneMonoSingleton<GameInputController> {
public:
    using GamepadButton = PlayControllerEvents::GamepadButton;
    using OnInputChange = std::function<void()>;
    using PlayerKeysArray = std::array<PadArray, 2>;

    static constexpr int NUM_KEYS = ::NUM_KEYS;
    static constexpr float BACK_MENU_PRESS_THRESHOLD = 0.66f;

    // Shared by every screen.
    static inline InputMode currentInputMode = InputMode::TOUCH;
    // The console function (a BUTTON value) of each physical button; NONE until mapped.
    static inline int32_t CONTROLLER_A_ACTION = static_cast<int32_t>(BUTTON::NONE);
    static inline int32_t CONTROLLER_B_ACTION = static_cast<int32_t>(BUTTON::NONE);
    static inline int32_t CONTROLLER_X_ACTION = static_cast<int32_t>(BUTTON::NONE);
    static inline int32_t CONTROLLER_Y_ACTION = static_cast<int32_t>(BUTTON::NONE);
    static inline int32_t CONTROLLER_L1_ACTION = static_cast<int32_t>(BUTTON::NONE);
    static inline int32_t CONTROLLER_L2_ACTION = static_cast<int32_t>(BUTTON::NONE);
    static inline int32_t CONTROLLER_R1_ACTION = static_cast<int32_t>(BUTTON::NONE);
    static inline int32_t CONTROLLER_R2_ACTION = static_cast<int32_t>(BUTTON::NONE);

    // ---- what the session host, the play scene and the dialogs call
    // Raised inside the frame step after player 1's array changed; the session host reads
    // PlayerKeys() and hands the arrays on.
    OnInputChange onInputChange;
    void SetCBInputHasChange(OnInputChange cb) { onInputChange = std::move(cb); }
    // The session host (a component implementing ISessionHost).
    void SetCorvaneManager(ISessionHost* host);
    ISessionHost* corvaneManager() const;
    // The play scene whose pause menu a long START opens (a component implementing
    // IPlayGameScene); each scene load also sets it from the root object "Canvas".
    void SetPlayGameScene(IPlayGameScene* scene);
    IPlayGameScene* playGameScene() const;
    // The remapping dialog that takes a captured button (a component).
    void SetDialogControllerMapping(IControllerMappingDialog* dialog);
    IControllerMappingDialog* dialogControllerMapping() const;

    // Player 1 then player 2; only player 1's is filled here.
    const PlayerKeysArray& PlayerKeys() const { return keys; }
    const PadArray& preKeys() const { return pre_keys; }

    // The frame step builds the pad; when false only the mode is watched.
    bool isEnableUpdate = true;
    // Capture mode of the remapping dialog.
    bool isKeyBindingEnabled = false;
    // Raised for 0.3 s after a controller rewind press: the play scene then ignores the UI
    // cancel action.
    bool isLockCheckUIControl = false;

    // Touch when the touch rule says so (or when forced), else the controller: the table
    // mapping, and the current physical pad (else the current joystick) as the controller
    // record's device.
    void EnableControlSchemeToBeUsed(bool isForceEnableTouch);
    void SetButtonMapping(bool isUseDefaultMapping);
    static BUTTON MapControllerKeyToMarquelKey(const std::string& controllerKey);
    void ClearInput(int playerIndex);
    void UpdateActionButtons(int playerIndex);
    void UpdateDPad(int playerIndex);
    void ApplyControllerButtonAction(int playerIndex, GamepadButton button, int actionID);
    static bool IsInMultiplayerMode();
    void ReleaseCheckUiControl() { isLockCheckUIControl = false; }

    // The second button map (edited by the button-swap window, saved into the settings record).
    const std::vector<std::pair<GamepadButton, BUTTON>>& MapKey() const { return _mapAction; }
    std::string GetNameBtn(BUTTON button) const;
    std::string GetNameBtnByCtrlType(GamepadButton button) const;
    void SwapButton(GamepadButton a, GamepadButton b);
    void SaveInputSettings();
    // "A", "B", "X", "Y", "LeftBumper", ...; "" for other flags.
    static std::string GamepadButtonName(GamepadButton button);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

    static void ResetForTesting();

private:
    void InitDefaultMapping();
    void OnNewSceneLoaded(engine::Scene* scene, engine::LoadSceneMode mode);
    void OnDeviceChange(engine::InputDevice* device, engine::InputDeviceChange change);
    PlayControllerEvents* events() const { return PlayControllerEvents::Instance(); }
    bool IsKeyDown(GamepadButton b) const;
    bool IsDownThisFrame(GamepadButton b) const;

    PlayerKeysArray keys{};
    PadArray pre_keys{};
    bool keysCreated_ = false;
    bool canPauseInGame = false;
    engine::Ref<engine::Component> corvaneManager_;
    engine::Ref<engine::Component> dialogControllerMapping_;
    engine::Ref<engine::Component> mPlayGameScene;
    std::array<float, 2> mMenuPressTimes{};
    bool mIsPlayerAction = false;
    std::vector<std::pair<GamepadButton, BUTTON>> _mapAction;
    std::map<BUTTON, std::string> _mapKeyName;

    engine::World* world_ = nullptr;
    engine::Event<engine::Scene*, engine::LoadSceneMode>::Id sceneLoadedId_ = 0;
    bool listeningDevices_ = false;
    uint64_t deviceChangeId_ = 0;
};
