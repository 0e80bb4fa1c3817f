/*
 * Closes a waiting dialog either from its button, at once, or through FinishedLoading, which holds
 * back until the dialog is the scene's current one. A finish that comes too early is stored, and
 * Update tries it again each frame.
 */
#include "framework/DialogLoading.h"

#include <utility>

#include "framework/BaseGameScene.h"
#include "framework/FrameworkSeams.h"
#include "framework/Installed.h"
#include "framework/MyLocalizationManager.h"

void DialogLoading::OnLoaded(const std::string&) {
    if (txtButtonDone)
        txtButtonDone->text = MyLocalizationManager::LoadKey("_DIALOG_BUTTON_CANCEL");
}

void DialogLoading::SetActiveButton(bool status) {
    if (txtButtonDone && txtButtonDone->gameObject()->parent())
        txtButtonDone->gameObject()->parent()->SetActive(status);
    if (auto* nav = Installed<IControllerNavigation>::Get()) nav->SetNewStateName(gameObject());
}

void DialogLoading::OnButtonClicked() {
    // The cancel action runs before the close; customData "save" gives it "cancel - save".
    if (auto action = loadingCancelAction) action("cancel - " + customData);
    PlaySfx(SFX_ID::CLOSE);
    OnCloseClicked(std::string("true"));
}

void DialogLoading::FinishedLoading(const std::string& data) {
    if (!IsTop()) {
        finishPending_ = true;
        // A second early finish overwrites the data of the first.
        finishData_ = data;
        return;
    }
    // Cleared before closing, so Update does not close a second time.
    finishPending_ = false;
    OnCloseClicked(data);
}

void DialogLoading::Update() {
    if (finishPending_ && IsTop()) FinishedLoading(std::exchange(finishData_, std::string()));
}

bool DialogLoading::IsTop() const {
    auto* scene = CurrentScene();
    return scene && scene->GetCurrentDialog() == this;
}
