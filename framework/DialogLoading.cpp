#include "framework/DialogLoading.h"

#include "framework/MyLocalizationManager.h"
#include "input/ControlNavigationHandler.h"

void DialogLoading::OnLoaded(const std::string&) {
    if (txtButtonDone)
        txtButtonDone->text = MyLocalizationManager::LoadKey("_DIALOG_BUTTON_CANCEL");
}

void DialogLoading::SetActiveButton(bool status) {
    if (txtButtonDone && txtButtonDone->gameObject()->parent())
        txtButtonDone->gameObject()->parent()->SetActive(status);
    if (auto* nav = ControlNavigationHandler::Instance()) nav->SetNewStateName(gameObject());
}

void DialogLoading::OnButtonClicked() {
    if (auto action = loadingCancelAction) action("cancel - " + customData);
    PlaySfx(SFX_ID::CLOSE);
    OnCloseClicked(std::string("true"));
}

void DialogLoading::FinishedLoading(const std::string& data) {
    OnCloseClicked(data);
}
