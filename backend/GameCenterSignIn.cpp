/*
 * Runs a sign-in button whose press opens a loading dialog and sets a timer beside the platform
 * request. An answer cancels the timer and closes the dialog; if the timer fires first, it closes
 * the dialog and puts up a notice held in GameManager, which a late answer still closes.
 * Repainting is deferred: UpdateButtonName sets isUpdate and the next Update redraws through
 * GoogleSignIn::ShowState.
 */
#include "backend/GameCenterSignIn.h"

#include "backend/AccountDialogs.h"
#include "backend/GoogleSignIn.h"
#include "backend/ServicesManager.h"
#include "framework/DialogConfirmation.h"
#include "framework/GameManager.h"
#include "framework/NetworkManager.h"

namespace dialogs = account_dialogs;

void GameCenterSignIn::OnEnable() {
    UpdateButtonName(false);
}

void GameCenterSignIn::Update() {
    if (!isUpdate) return;
    GoogleSignIn::ShowState(signedObj.get(), image.get(), text.get(), colorStates,
                            dialogSettings.get(), "_SIGN_IN_APPLE_ID");
    isUpdate = false;
}

void GameCenterSignIn::CancelCheck() {
    if (checkRoutine_) StopCoroutine(checkRoutine_);
    checkRoutine_ = 0;
}

void GameCenterSignIn::OnButtonClick(bool) {
    engine::Ref<GameCenterSignIn> self(this);
    if (NetworkManager::IsConnect()) {
        // A repeated press restarts the wait, so one check at most is pending.
        CancelCheck();
        checkRoutine_ = Invoke([this] { checkCallbackFromGameCenter(); }, kCheckCallbackSeconds);
        dialogs::CloseRememberedLoading();
        dialogs::OpenRememberedLoading(kProcessingKey);
        if (auto* services = ServicesManager::instance())
            services->PlatformSignin([self](bool isSigned) {
                if (self) self->UpdateButtonName(isSigned);
            });
        return;
    }
    GoogleSignIn::AskForConnection([self](bool connected) {
        if (self) self->OnButtonClick(connected);
    });
}

void GameCenterSignIn::UpdateButtonName(bool) {
    isUpdate = true;
    CancelCheck();
    dialogs::CloseRememberedLoading();
    if (auto notice = GameManager::dialogCheckingCallbackGameCenter) {
        // The shared reference is cleared first, so code run by FinishedLoading finds no notice
        // registered.
        GameManager::dialogCheckingCallbackGameCenter.reset();
        notice->FinishedLoading("");
    }
}

void GameCenterSignIn::checkCallbackFromGameCenter() {
    // The timer has fired, so a later CancelCheck has nothing to stop.
    checkRoutine_ = 0;
    dialogs::CloseRememberedLoading();
    if (!GameManager::dialogCheckingCallbackGameCenter)
        GameManager::dialogCheckingCallbackGameCenter = engine::Ref<DialogConfirmation>(
            dialogs::OpenNotice("_SIGN_IN_APPLE_ID", "_NOT_ENABLE_GAMECENTER_ON_DEVICE_SETTINGS"));
}
