#pragma once

#include <string>

#include "framework/BaseGameDialog.h"

class DialogConfirmation;
class DialogLoading;

// The dialogs of the sign-in and cloud-save steps, through GameManager's factory. Each step
// shares the application's one remembered loading dialog (GameManager::mLoadingDialog). They
// open nothing when there is no GameManager or opener.
namespace account_dialogs {

// Closes and forgets the remembered loading dialog, if any.
void CloseRememberedLoading();
// Opens a loading dialog titled with the text of `titleKey`, without cancel action and with
// its cancel button hidden, and remembers it.
DialogLoading* OpenRememberedLoading(const std::string& titleKey);
// The one-button confirmation with the texts of the two keys, content aligned upper centre.
DialogConfirmation* OpenNotice(const std::string& titleKey, const std::string& contentKey,
                               TextAction confirmAction = nullptr);

}  // namespace account_dialogs
