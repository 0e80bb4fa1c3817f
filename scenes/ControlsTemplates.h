#pragma once

#include "engine/core/Prefab.h"

namespace scenes {

// Templates of the controls dialogs and the touch layout editor, as a scene author places
// them. Dialogs open through GameManager's dialog opener; the help page holds the templates it
// leads on to. Child names (for scripts and tests) are listed with each template.
struct ControlsTemplates {
    // DialogControllerMapping: "Title", rows "Row_BTN_A" .. "Row_BTN_REWIND" (A, B, C, START,
    // X, Y, Z, REWIND; each with "Label", "Primary" and "Secondary" bind buttons whose "Label"
    // shows the bound name), "HeaderSecondary", "ButtonConfirm", "ButtonReset", "ButtonGuide",
    // "ButtonClose". Uses the prompt, the picker and the editor guide below.
    static engine::Prefab ControllerMapping();
    // DialogButtonRecognition: "Title", "ButtonDone" (hidden).
    static engine::Prefab ButtonRecognition();
    // DialogControllerButtonSelection: one button per name ("A", "B", "X", "Y", "L1", "L2",
    // "R1", "R2") and "ButtonClose".
    static engine::Prefab ControllerButtonSelection();
    // DialogControlsHandheld: "FirstLine", "SecondLine", "ButtonCustomize", "ButtonBack".
    static engine::Prefab ControlsHandheld();
    // DialogControls: "Layout3", "Layout6", "DPad", "LockDPad", "ButtonCustomize",
    // "ButtonInstruction", "ButtonHandheld", "ButtonClose".
    static engine::Prefab Controls();
    // DialogCustomizeControlInstruction: "Layout3", "Layout6", "LayoutCombo", "ButtonClose".
    static engine::Prefab CustomizeControlInstruction();
    // DialogAdvancedControlSettings over the whole screen: "Background", "DimOverlay",
    // "LayoutPanel" ("ButtonClose", "ButtonConfirm", "ButtonReset", "ButtonSwitchSide",
    // "ButtonOpacity", "StyleSelect", "LayoutSelect", "HapticLocation/HapticSelect",
    // "Layout3", "Layout6") and "OpacityPanel" ("Slider", "ButtonConfirmOpacity",
    // "ButtonResetOpacity"). Choosers advance on a click of their own button.
    static engine::Prefab AdvancedControlSettings();
    // The editor's copies: "AdvancedControlEditor/Panel/DPad", "BtnA" .. "BtnC3", tagged
    // "acs_button", sized for a main camera of orthographic size 5 (the engine's default).
    static engine::Prefab AdvancedControlEditor();
    // The label canvas: "AdvancedControlOverlay/DPad" .. "BtnC3", each with "Bg" and "Text".
    static engine::Prefab AdvancedControlOverlay();
    // The older settings window ("ButtonControlSetting") and its button-swap window
    // ("Group/Row_A" .. "Row_LeftTrigger" toggles with a "Label", "ButtonClose").
    static engine::Prefab SettingsWindow();
    static engine::Prefab ControlSettingsWindow();
};

}  // namespace scenes
