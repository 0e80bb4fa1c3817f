#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "framework/BaseGameDialog.h"
#include "input/OptionDropdown.h"

class AdvancedControlEditor;
class AdvancedControlOverlay;

// The layout panel's part that keeps the vibration chooser's caption as "Vibration: <option>".
class ControlLayoutEditorUI : public engine::Component {
public:
    engine::Ref<OptionDropdown> hapticDropdown;

    // The "_HAPTIC_LABEL" text, ": " and the chosen option's text.
    static std::string HapticCaption(const OptionDropdown& dropdown);
    void RefreshCaption();
    void OnEnable() override;
};

// The touch layout editor: the player drags the control copies inside their halves of the
// screen, taps them to cycle their size, mirrors the layout, picks the style and the vibration
// strength, and sets the opacity on a second panel. Confirming stores the layout keys the play
// scene applies at its next layout application; closing stores nothing.
class DialogAdvancedControlSettings : public BaseGameDialog {
public:
    static constexpr float kShowEditorDelay = 0.4f;
    static constexpr float kMainMenuBackgroundAlpha = 1.0f;
    static constexpr float kPlayBackgroundAlpha = 0.8f;

    int layout = 3;
    // Scene data.
    engine::Prefab advancedControlEditorTemplate;
    engine::Prefab advancedControlOverlayTemplate;
    engine::Ref<engine::Image> bgImg;
    engine::Ref<OptionDropdown> styleSelect, hapticSelect, layoutSelect;
    engine::Ref<engine::Button> confirmButton;
    engine::Ref<engine::GameObject> controlLayoutEditorUI, opacityEditorUI;
    engine::Ref<engine::Slider> opacitySlider;  // 0..100
    engine::Ref<engine::GameObject> buttonLayout_6_bg, buttonLayout_3_bg;
    engine::Ref<engine::GameObject> hapticDropdownPrimaryLocation;
    // Made when the dialog wakes, destroyed when it confirms, closes or is backed out of.
    engine::Ref<AdvancedControlEditor> btnEditor;
    engine::Ref<AdvancedControlOverlay> uiOverlay;
    bool initialised = false;

    // ---- handlers bound in the template
    void OnConfirmButtonPressed();
    void OnCloseButtonPressed();
    void OnPhysicalBackButtonPressed();
    void OnResetButtonPressed();
    void ResetAllButtonPositions();
    void OnCancel();
    void OnSwitchSideButtonPressed();
    void OnControllerStyleSelected();
    void OnHapticIntensitySelected();
    void OnButtonLayoutSelected();
    void SetButtonLayout(int buttonLayout);
    void OpenOpacityEditorUI();
    void OpenControlLayoutEditorUI();
    void OnOpacityValueChanged(float value);
    void OnConfirmOpacityPressed();
    void OnResetOpacityPressed();
    void ResetOpacity();
    void OnResetOpacityCancelled();
    void ShowAdvancedControlSettings();
    void HideAdvancedControlSettings();

    void OnBecomeBackground() override;
    void OnBecomeForeground() override;

    // Where the dialog was opened: the main menu is loaded / the play scene is loaded.
    static bool IsMainMenuLoaded();
    static bool IsPlaySceneLoaded();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SetDimOverlay(bool visible);
    void SetCopiesAvailable(bool available);
    void DestroyEditor();
    void SetAllButtonsInteractable(bool interactable);
    void OpenResetQuestion(void (DialogAdvancedControlSettings::*onYes)(),
                           void (DialogAdvancedControlSettings::*onNo)());
    void RefreshHapticCaption();
    engine::Ref<engine::GameObject> sceneOverlay_;
};
