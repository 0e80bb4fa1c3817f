#pragma once

// What the dialogs that wait for the account's cloud-save sync share: the callbacks on the
// account, the spinner and the question after a failed or timed-out sync.
#include "backend/AccountManager.h"
#include "engine/core/Object.h"
#include "framework/BaseGameDialog.h"

class DialogLoading;

namespace SaveSyncWait {

inline constexpr float kTimeoutSeconds = 15;

// The owner's `_OnSaveSyncSuccess` and `_OnSaveSyncFail` answer the sync (not once it is gone).
template <class Owner>
void RegisterCallbacks(Owner* owner) {
    auto* account = AccountManager::instance();
    if (!account) return;
    engine::Ref<Owner> self(owner);
    account->RegisterSaveSyncingCallback(
        [self] {
            if (self) self->_OnSaveSyncSuccess();
        },
        [self](AccountManager::ESaveSyncingError error) {
            if (self) self->_OnSaveSyncFail(error);
        },
        kTimeoutSeconds);
}

// "_DIALOG_SAVE_SYNCING" without a cancel button; null without a dialog factory.
DialogLoading* OpenSpinner();

// The time-out or error question: try again or continue.
void AskAfterFailure(AccountManager::ESaveSyncingError error, TextAction tryAgain, TextAction goOn);

}  // namespace SaveSyncWait
