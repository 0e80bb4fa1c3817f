/*
 * Builds the two dialogs shown around a cloud-save sync, a spinner while it runs and a question
 * after it fails, and leaves their handling to the caller.
 */
#include "emulation/play/SaveSyncWait.h"

#include <utility>

#include "framework/DialogLoading.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"

namespace SaveSyncWait {

namespace {

std::string L(const std::string& key) {
    return MyLocalizationManager::LoadKey(key);
}

}  // namespace

DialogLoading* OpenSpinner() {
    auto* gm = GameManager::instance();
    DialogLoading* spinner =
        gm ? gm->CreateLoadingDialog("", L("_DIALOG_SAVE_SYNCING"), nullptr) : nullptr;
    // Switches the button off, so the player cannot dismiss the spinner while the sync runs.
    if (spinner) spinner->SetActiveButton(false);
    return spinner;
}

void AskAfterFailure(AccountManager::ESaveSyncingError error, TextAction tryAgain,
                     TextAction goOn) {
    auto* gm = GameManager::instance();
    // Without a GameManager neither callback runs, so the caller gets no answer.
    if (!gm) return;
    // Every error other than TIMEOUT shares the general error texts.
    const bool timeout = error == AccountManager::ESaveSyncingError::TIMEOUT;
    gm->CreateYesNoDialog(
        "", L(timeout ? "_DIALOG_TITLE_SAVE_SYNCING_TIMEOUT" : "_DIALOG_TITLE_SAVE_SYNCING_ERROR"),
        L(timeout ? "_DIALOG_CONTENT_SAVE_SYNCING_TIMEOUT" : "_DIALOG_CONTENT_SAVE_SYNCING_ERROR"),
        L("_DIALOG_BUTTON_TRY_AGAIN"), L("_DIALOG_BUTTON_CONTINUE"), std::move(tryAgain),
        std::move(goOn), true, true, nullptr);
}

}  // namespace SaveSyncWait
