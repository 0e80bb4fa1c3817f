/*
 * Opens and closes the dialogs of the account steps through GameManager, turning text keys into
 * localized text. A null result from an opener means that no dialog was created.
 */
#include "backend/AccountDialogs.h"

#include "engine/ui/UiTypes.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogLoading.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"

namespace account_dialogs {

void CloseRememberedLoading() {
    if (auto loading = GameManager::mLoadingDialog) {
        // The shared reference is cleared before FinishedLoading runs, so anything that call sets
        // off finds no remembered dialog, and a new one remembered meanwhile is not wiped
        // afterwards.
        GameManager::mLoadingDialog.reset();
        loading->FinishedLoading("");
    }
}

DialogLoading* OpenRememberedLoading(const std::string& titleKey) {
    auto* gm = GameManager::instance();
    if (!gm) return nullptr;
    auto* dialog = gm->CreateLoadingDialog("", MyLocalizationManager::LoadKey(titleKey), nullptr);
    if (!dialog) return nullptr;
    GameManager::mLoadingDialog = engine::Ref<DialogLoading>(dialog);
    dialog->SetActiveButton(false);
    return dialog;
}

DialogConfirmation* OpenNotice(const std::string& titleKey, const std::string& contentKey,
                               TextAction confirmAction) {
    auto* gm = GameManager::instance();
    if (!gm) return nullptr;
    return gm->CreateConfirmationDialog(
        "", MyLocalizationManager::LoadKey(titleKey), MyLocalizationManager::LoadKey(contentKey),
        std::move(confirmAction), static_cast<int>(engine::TextAnchor::UpperCenter));
}

}  // namespace account_dialogs
