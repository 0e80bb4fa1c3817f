/*
 * Shows the touch-control help, opens the pages that lead on from it, and picks which controls
 * dialog suits the current input mode. The openers share one helper that does nothing without a
 * manager, and the two layout pictures are switched so that at most one shows.
 */
#include "input/DialogControls.h"

#include "framework/DialogOpener.h"
#include "framework/GameManager.h"
#include "input/GameInputController.h"

namespace {
BaseGameDialog* Open(const engine::Prefab& dialogTemplate) {
    auto* gm = GameManager::instance();
    DialogOpener* opener = gm ? gm->DIALOG_OPENER() : nullptr;
    return opener ? opener->OpenDialog(dialogTemplate, "") : nullptr;
}
}  // namespace

void DialogControls::OnEnable() {
    mIsUIReady = true;
    SetButtonLayout(3);
}

// Only 3 selects layout3; any other number shows layout6.
void DialogControls::SetButtonLayout(int layout) {
    if (layout3) layout3->SetActive(layout == 3);
    if (layout6) layout6->SetActive(layout != 3);
}

void DialogControls::OnButtonCustomizeClicked() {
    Open(dialogAdvancedControlSettingsTemplate);
}

void DialogControls::OpenCustomizeControlInstruction() {
    Open(dialogCustomizeControlInstructionTemplate);
}

void DialogControls::OpenHandheldControllerInstruction() {
    Open(dialogControlsHandheldTemplate);
}

void DialogCustomizeControlInstruction::OnEnable() {
    if (layout_3) layout_3->SetActive(true);
    if (layout_6) layout_6->SetActive(false);
    if (layout_Combo) layout_Combo->SetActive(false);
}

// Reads the mode at the moment of the call, so a later switch of input does not replace a dialog
// already open. The result is null when no opener exists.
BaseGameDialog* OpenControlsDialogForInputMode(const engine::Prefab& dialogControls,
                                               const engine::Prefab& dialogControllerMapping) {
    return Open(GameInputController::currentInputMode == InputMode::HANDHELD
                    ? dialogControllerMapping
                    : dialogControls);
}
