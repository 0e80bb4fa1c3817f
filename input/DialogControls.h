#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "framework/BaseGameDialog.h"

// The help page of the on-screen controls, leading on to the layout editor, its picture guide
// and the controller help page.
class DialogControls : public BaseGameDialog {
public:
    engine::Prefab dialogControlsHandheldTemplate;
    engine::Prefab dialogCustomizeControlInstructionTemplate;
    engine::Prefab dialogAdvancedControlSettingsTemplate;
    engine::Ref<engine::GameObject> layout3, layout6;
    bool mIsUIReady = false;

    void SetButtonLayout(int layout);
    void OnButtonCustomizeClicked();
    void OpenCustomizeControlInstruction();
    void OpenHandheldControllerInstruction();
    void OnClickDPad() {}
    void OnClickLockDPad() {}

    void OnEnable() override;
};

// The picture guide of the layout editor.
class DialogCustomizeControlInstruction : public BaseGameDialog {
public:
    engine::Ref<engine::GameObject> layout_3, layout_6, layout_Combo;

    void OnEnable() override;
};

// What the settings dialog's and the main menu's controls buttons open: the touch-controls
// help while touch is in use, the controller remapping dialog while a controller is.
BaseGameDialog* OpenControlsDialogForInputMode(const engine::Prefab& dialogControls,
                                               const engine::Prefab& dialogControllerMapping);
