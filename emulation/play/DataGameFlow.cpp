/*
 * Runs the save, load and upload of a slot as small state machines. OnStartFlow records the button
 * and the first step; each UpdateFlow call then runs at most one pending step, which either sets
 * the next one or leaves it to a dialog or token callback. UpdateFlow must therefore be called
 * repeatedly. Save and upload end in OnCompleteFlow, while a load ends by calling startGame. The
 * flows must be owned by a shared_ptr, since callbacks hold weak or shared pointers to them.
 */
#include "emulation/play/DataGameFlow.h"

#include <utility>

#include "backend/AccountManager.h"
#include "backend/ServicesManager.h"
#include "engine/core/Log.h"
#include "framework/Dialog2Buttons.h"
#include "framework/DialogLoading.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "framework/NetworkManager.h"
#include "framework/StringFormat.h"
#include "saves/GameSave.h"

namespace {

std::string L(const std::string& key) {
    return MyLocalizationManager::LoadKey(key);
}

bool SignedIn() {
    // No account manager counts as signed out.
    auto* account = AccountManager::instance();
    return account && account->IsAuthenticated();
}

void ShowRequiredSignIn() {
    if (auto* services = ServicesManager::instance())
        services->ShowRequiredSignIn();
    else
        engine::Log::Warning("[SaveLoad] no game services to ask for a sign-in");
}

// The silent platform sign-in that follows an expired token; the backend sign-in comes after
// it whatever it answers.
void SilentSignIn() {
    auto* services = ServicesManager::instance();
    if (!services) return;
    services->SignIn(
        [](bool ok) {
            // The manager is looked up again because it may have gone by the time the answer
            // arrives.
            if (auto* s = ServicesManager::instance()) s->SelfSignInCallBack(ok);
        },
        true);
}

// The backend token check: `valid` runs only while the flow lives and the token holds; an
// invalid token starts the silent sign-in and the flow stops.
template <class Flow>
void CheckToken(Flow* flow, void (*valid)(Flow&)) {
    // The step to run is a plain function pointer, so it can't capture anything; it gets the flow
    // as its argument, after the weak pointer has been locked.
    auto* services = ServicesManager::instance();
    if (!services) {
        engine::Log::Warning("[SaveLoad] no game services to check the token");
        return;
    }
    std::weak_ptr<DataGameFlow> weak = flow->weak_from_this();
    services->isAccessTokenValid([weak, valid](bool ok) {
        auto self = weak.lock();
        if (!self) return;
        if (!ok) {
            SilentSignIn();
            return;
        }
        // The cast holds because the weak pointer was taken from a Flow in the first place.
        valid(static_cast<Flow&>(*self));
    });
}

GameSave* Store() {
    return GameSave::Instance();
}

bool SlotHoldsSave(int slot) {
    auto* store = Store();
    // With no store the slot counts as empty, so no overwrite question is asked.
    return store && store->IsExist(slot);
}

}  // namespace

// ---- base

DataGameFlow::~DataGameFlow() {
    cbOnComplete = nullptr;
}

void DataGameFlow::OnCompleteFlow(bool status) {
    // Calls a copy, so the callback may replace or clear cbOnComplete while it runs.
    if (auto cb = cbOnComplete) cb(status);
}

int DataGameFlow::SlotOf(int index) {
    // Gives each game its own block of slots: if MAX_SLOT were 3, button 1 of game 2 would be slot
    // 3 * 2 + 1 = 7.
    return GameSave::MAX_SLOT * GameConfigs::indexGame() + index;
}

// onSave runs only on a yes, and only if the flow still exists then. Cancelling calls nothing, so
// the flow stays idle until it is started again.
void DataGameFlow::AskToOverwrite(std::function<void()> onSave) {
    auto* gm = GameManager::instance();
    if (!gm) return;
    // The index is a number, so the text needs no escaping.
    const std::string data = "{\"slot\":\"" + std::to_string(mCurSlotIndex) + "\"}";
    std::weak_ptr<DataGameFlow> weak = weak_from_this();
    Dialog2Buttons* dialog = gm->CreateYesNoDialog(
        data, L("_DIALOG_TITLE_SAVE_CONFIRMATION"),
        StringFormat(L("_DIALOG_CONTENT_SAVE_CONFIRMATION"), mCurSlotIndex + 1),
        L("_DIALOG_BUTTON_SAVE"), L("_DIALOG_BUTTON_CANCEL"),
        [weak, onSave = std::move(onSave)](const std::string&) {
            if (weak.lock() && onSave) onSave();
        },
        nullptr, true, true, nullptr);
    if (dialog) dialog->forceCloseAllDialogsWhenClose = false;
}

// ---- save

void SaveDataGameFlow::OnStartFlow(int index) {
    mCurSlotIndex = index;
    saveGameFlow = SaveGameFlow::START_SAVE;
}

void SaveDataGameFlow::OnResetFlow() {
    saveGameFlow = SaveGameFlow::NONE;
}

void SaveDataGameFlow::UpdateFlow() {
    // Takes the step and clears it in one go, so a step runs once even if UpdateFlow is called
    // while a dialog is open. A step set during the switch waits for the next call: with no
    // questions asked, a save takes four calls, START_SAVE, CHECKING_SHOW_ADS, SHOW_ADS and SAVE.
    switch (std::exchange(saveGameFlow, SaveGameFlow::NONE)) {
        case SaveGameFlow::START_SAVE:
        case SaveGameFlow::CHECKING_SIGNIN:
            Validate();
            break;
        case SaveGameFlow::CHECKING_SHOW_ADS:
            AskForSaveConfirmation();
            break;
        case SaveGameFlow::SHOW_ADS:
        case SaveGameFlow::FORCE_SAVE:
            ShowAdBeforeSavingGame();
            break;
        case SaveGameFlow::SAVE:
            Save();
            break;
        case SaveGameFlow::NONE:
            break;
    }
}

void SaveDataGameFlow::Validate() {
    // No internet, or no backend at all: the save stays on this device.
    if (!AccountManager::IsCloudReachable()) {
        auto* gm = GameManager::instance();
        if (!gm) return;
        std::weak_ptr<DataGameFlow> weak = weak_from_this();
        gm->CreateYesNoDialog(
            "", L("_DIALOG_TITLE_SAVE_WITHOUT_INTERNET"),
            L("_DIALOG_CONTENT_SAVE_WITHOUT_INTERNET"), L("_DIALOG_BUTTON_OK"),
            L("_DIALOG_BUTTON_CANCEL"),
            [weak](const std::string&) {
                // Goes straight to the confirmation from the button press. Reachability is tested
                // again there, so if the connection has returned, a filled slot still gets its
                // overwrite question.
                if (auto self = weak.lock())
                    static_cast<SaveDataGameFlow&>(*self).AskForSaveConfirmation();
            },
            nullptr, true, true, nullptr);
        return;
    }
    // Class 0 skips both the sign-in and the token check; other classes need both.
    if (GameSave::AccountAgeClass() != 0) {
        if (!SignedIn()) {
            ShowRequiredSignIn();
            // No step is pending after this, so signing in does not resume the save; it takes a
            // new OnStartFlow.
            return;
        }
        // The answer only sets the next step, and the following UpdateFlow acts on it.
        CheckToken<SaveDataGameFlow>(this, [](SaveDataGameFlow& flow) {
            flow.saveGameFlow = SaveGameFlow::CHECKING_SHOW_ADS;
        });
        return;
    }
    saveGameFlow = SaveGameFlow::CHECKING_SHOW_ADS;
}

void SaveDataGameFlow::AskForSaveConfirmation() {
    // Offline the save goes to the offline slot, so there is nothing to overwrite.
    if (AccountManager::IsCloudReachable() && SlotHoldsSave(SlotOf(mCurSlotIndex))) {
        std::weak_ptr<DataGameFlow> weak = weak_from_this();
        AskToOverwrite([weak] {
            if (auto self = weak.lock())
                static_cast<SaveDataGameFlow&>(*self).saveGameFlow = SaveGameFlow::SHOW_ADS;
        });
        return;
    }
    saveGameFlow = SaveGameFlow::SHOW_ADS;
}

void SaveDataGameFlow::ShowAdBeforeSavingGame() {
    // No ad is shown before a save in this title.
    saveGameFlow = SaveGameFlow::SAVE;
}

void SaveDataGameFlow::Save() {
    // Stays true until _OnSaveCompleted, so each way out of this method has to lead there.
    saving = true;
    if (auto* gm = GameManager::instance()) {
        if (DialogLoading* loading = gm->CreateLoadingDialog("", L("_DIALOG_SAVING"), nullptr)) {
            loading->SetActiveButton(false);
            dialogLoading = engine::Ref<DialogLoading>(loading);
        }
    }
    auto* account = AccountManager::instance();
    if (!account) {
        engine::Log::Error("[SaveLoad] no account manager to save with");
        // Ends through the normal completion, which closes the spinner and tells the caller that
        // the save failed.
        _OnSaveCompleted(false);
        return;
    }
    // The answer may come after an upload of several seconds: it keeps the flow alive, so the
    // spinner is closed even when the slot dialog has gone meanwhile.
    auto keep = std::static_pointer_cast<SaveDataGameFlow>(shared_from_this());
    account->SaveGame(SlotOf(mCurSlotIndex),
                      [keep](bool status) { keep->_OnSaveCompleted(status); });
}

void SaveDataGameFlow::_OnSaveCompleted(bool status) {
    saving = false;
    // The member is emptied before the dialog is told to finish, so it can't be finished twice
    // from here.
    if (auto loading = std::exchange(dialogLoading, {})) loading->FinishedLoading("");
    if (auto* gm = GameManager::instance()) gm->CloseAllLoadingDialogs("_OnSaveCompleted");
    // Comes last, so the callback finds the saving flag down and the spinner closed.
    OnCompleteFlow(status);
}

// ---- load

void LoadDataGameFlow::OnStartFlow(int index) {
    loadGameFlow = LoadGameFlow::START_LOAD;
    mCurSlotIndex = index;
}

void LoadDataGameFlow::OnResetFlow() {
    loadGameFlow = LoadGameFlow::NONE;
    // UpdateFlow ignores a request equal to currentGameFlow, so this has to be cleared before the
    // same step can run again, for example a second START_LOAD.
    currentGameFlow = LoadGameFlow::NONE;
}

void LoadDataGameFlow::UpdateFlow() {
    const LoadGameFlow requested = loadGameFlow;
    // A repeat of the step that ran last is skipped. Unlike the save flow, this one remembers that
    // step in currentGameFlow.
    if (requested == LoadGameFlow::NONE || requested == currentGameFlow) return;
    currentGameFlow = requested;
    loadGameFlow = LoadGameFlow::NONE;
    switch (requested) {
        case LoadGameFlow::START_LOAD:
        case LoadGameFlow::CHECKING_SIGNIN:
            Validate();
            break;
        case LoadGameFlow::LOAD:
            ContinueSavedGame();
            break;
        default:
            break;
    }
}

void LoadDataGameFlow::Validate() {
    if (!AccountManager::IsCloudReachable()) {
        auto* gm = GameManager::instance();
        if (!gm) return;
        std::weak_ptr<DataGameFlow> weak = weak_from_this();
        gm->CreateNoInternetSignInRequiredDialog(
            [weak](const std::string&) {
                // The dialog's answer asks for CHECKING_SIGNIN, which runs Validate again from the
                // top on a later UpdateFlow.
                if (auto self = weak.lock())
                    static_cast<LoadDataGameFlow&>(*self).loadGameFlow =
                        LoadGameFlow::CHECKING_SIGNIN;
            },
            nullptr, "", true);
        return;
    }
    if (GameSave::AccountAgeClass() != 0) {
        if (!SignedIn()) {
            ShowRequiredSignIn();
            return;
        }
        // As in the save flow, a failed token check leaves no step pending and the load stops
        // there.
        CheckToken<LoadDataGameFlow>(
            this, [](LoadDataGameFlow& flow) { flow.loadGameFlow = LoadGameFlow::LOAD; });
        return;
    }
    loadGameFlow = LoadGameFlow::LOAD;
}

void LoadDataGameFlow::ContinueSavedGame() {
    auto* store = Store();
    if (!store) {
        engine::Log::Error("[SaveLoad] no save-slot store to load from");
        return;
    }
    const int slot = SlotOf(mCurSlotIndex);
    // The file path, cheat flag and play mode are set before startGame, so they are in place when
    // the game starts.
    store->SetCurFilePath(store->GetSlotPath(slot));
    store->CheatEnabled = store->GetSlotCheatStatus(slot);
    auto* gm = GameManager::instance();
    if (gm) gm->SetModePlay(PlayingMode::Single);
    // startGame must have been assigned by the owner. Without it the load stops here, with the
    // store already pointing at the chosen slot.
    if (!startGame) {
        engine::Log::Error("[SaveLoad] no main menu to start the game from");
        return;
    }
    startGame("");
}

// ---- upload

void UploadDataGameFlow::OnStartFlow(int index) {
    mCurSlotIndex = index;
    uploadGameFlow = UploadGameFlow::START_UPLOAD;
}

void UploadDataGameFlow::UpdateFlow() {
    // Same take-and-clear as in the save flow: a step set below runs on the next call.
    switch (std::exchange(uploadGameFlow, UploadGameFlow::NONE)) {
        case UploadGameFlow::START_UPLOAD:
        case UploadGameFlow::CHECKING_FILE_EXIST:
            UploadStep1();
            break;
        case UploadGameFlow::UPLOAD:
            UploadStep2();
            break;
        case UploadGameFlow::NONE:
            break;
    }
}

void UploadDataGameFlow::UploadStep1() {
    // An empty slot needs no question and moves on to the upload. For a filled one the step is set
    // only by a yes, so cancelling leaves the slot as it was.
    if (!SlotHoldsSave(SlotOf(mCurSlotIndex))) {
        uploadGameFlow = UploadGameFlow::UPLOAD;
        return;
    }
    std::weak_ptr<DataGameFlow> weak = weak_from_this();
    AskToOverwrite([weak] {
        if (auto self = weak.lock())
            static_cast<UploadDataGameFlow&>(*self).uploadGameFlow = UploadGameFlow::UPLOAD;
    });
}

void UploadDataGameFlow::UploadStep2() {
    // This spinner lives in a static shared through GameManager. One already there is finished
    // first, or its reference would be overwritten below and nothing here could close it.
    if (auto shared = std::exchange(GameManager::mLoadingDialog, {})) shared->FinishedLoading("");
    if (auto* gm = GameManager::instance()) {
        if (DialogLoading* loading = gm->CreateLoadingDialog("", L("_DIALOG_SAVING"), nullptr)) {
            GameManager::mLoadingDialog = engine::Ref<DialogLoading>(loading);
            loading->SetActiveButton(false);
        }
    }
    auto* account = AccountManager::instance();
    if (!account) {
        engine::Log::Error("[SaveLoad] no account manager to upload with");
        // Reports the failure through the usual ending, so the spinner opened above is closed too.
        _OnUploadCompleted(false);
        return;
    }
    // A strong pointer, as in the save: the upload's answer must find the flow alive to close the
    // shared spinner.
    auto keep = std::static_pointer_cast<UploadDataGameFlow>(shared_from_this());
    account->UploadLocalSave(SlotOf(mCurSlotIndex),
                             [keep](bool status) { keep->_OnUploadCompleted(status); });
}

void UploadDataGameFlow::_OnUploadCompleted(bool status) {
    // Only a transferred save stops the main menu's offer: after a failure the offline save
    // must stay reachable, or the next online save would delete it unseen.
    if (auto* account = AccountManager::instance(); account && status)
        account->SetHasLocalSaveForReconnect(false);
    // Runs after success and failure alike, and before the result is passed on.
    if (auto shared = std::exchange(GameManager::mLoadingDialog, {})) shared->FinishedLoading("");
    OnCompleteFlow(status);
}
