/*
 * Shows controller help whose second button row appears only for layout 6, and opens the remapping
 * dialog.
 */
#include "input/DialogControlsHandheld.h"

#include "framework/DialogOpener.h"
#include "framework/GameManager.h"

void DialogControlsHandheld::OnEnable() {
    if (secondLine) secondLine->SetActive(false);
}

void DialogControlsHandheld::SetButtonLayout(int layout) {
    if (secondLine) secondLine->SetActive(layout == 6);
}

// Closes with "true", unlike the empty string the other dialogs here pass.
void DialogControlsHandheld::OnBtnBackClicked() {
    OnCloseClicked(std::string("true"));
}

void DialogControlsHandheld::OnCustomizeButtonClicked() {
    auto* gm = GameManager::instance();
    if (DialogOpener* opener = gm ? gm->DIALOG_OPENER() : nullptr)
        opener->OpenDialog(controllerMappingTemplate, "");
}
