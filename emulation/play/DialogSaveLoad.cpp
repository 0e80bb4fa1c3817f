/*
 * Shows the save slots and passes slot presses to one of three flows, chosen in OnLoaded by the
 * opening data. Update advances that flow each frame, carries out a postponed close and watches
 * for a running account sync. The sync callbacks close the spinner, then either refresh the slots
 * or ask whether to try again. Slot state is read from the GameSave store at each refresh, and the
 * store's time-change callback is held only between OnEnable and OnDisable.
 */
#include "emulation/play/DialogSaveLoad.h"

#include <utility>

#include "backend/ServicesManager.h"
#include "emulation/play/ButtonSaveSlot.h"
#include "emulation/play/DataGameFlow.h"
#include "emulation/play/SaveSyncWait.h"
#include "engine/core/Log.h"
#include "framework/DialogLoading.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "saves/GameSave.h"

namespace {

std::string L(const std::string& key) {
    return MyLocalizationManager::LoadKey(key);
}

// A true result also means the account instance exists, which OnEnable relies on when it
// dereferences its own pointer.
bool SignedIn() {
    auto* account = AccountManager::instance();
    return account && account->IsAuthenticated();
}

}  // namespace

void DialogSaveLoad::OnLoaded(const std::string& data) {
    BaseGameDialog::OnLoaded(data);
    engine::Ref<DialogSaveLoad> self(this);
    if (data == kUploadLocalSave) {
        dataGameFlow = std::make_shared<UploadDataGameFlow>();
        dataGameFlow->Init([self](bool status) {
            if (self) self->_OnUploadCompleted(status);
        });
        mIsSaveMode = true;
        if (mTitle) mTitle->text = L("_SAVE_LOAD_SAVE_TITLE");
    } else if (data == kSave) {
        dataGameFlow = std::make_shared<SaveDataGameFlow>();
        dataGameFlow->Init([self](bool status) {
            if (self) self->_OnSaveCompleted(status);
        });
        mIsSaveMode = true;
        if (mTitle) mTitle->text = L("_SAVE_LOAD_SAVE_TITLE");
    } else if (data == kLoad) {
        auto load = std::make_shared<LoadDataGameFlow>();
        // The action is copied into the flow, so the opener must have set startGame before
        // OnLoaded runs; a later change does not reach the flow.
        load->startGame = startGame;
        dataGameFlow = std::move(load);
        // Loading reports no result to this dialog, unlike saving and uploading.
        dataGameFlow->Init(nullptr);
        mIsSaveMode = false;
        if (mTitle) mTitle->text = L("_SAVE_LOAD_LOAD_TITLE");
    } else {
        // No flow is created here, so on a freshly opened dialog slot presses do nothing, though
        // the slots are still drawn.
        engine::Log::Warning("DialogSaveLoad: opened with unknown data '" + data + "'");
    }
    if (multiLanguageROMInfo) multiLanguageROMInfo->SetActive(false);
    _RefreshSlots();
}

void DialogSaveLoad::OnEnable() {
    auto* account = AccountManager::instance();
    if (mCloudModeOn) mCloudModeOn->gameObject()->SetActive(SignedIn() && account->IsCloudSave());
    if (auto* store = GameSave::Instance()) {
        engine::Ref<DialogSaveLoad> self(this);
        store->OnSaveUpdateTimeChanged = [self] {
            if (self) self->_RefreshTime();
        };
    }
    // The first enable skips this because OnLoaded fills the slots. After a disable, time changes
    // may have been missed while the callback was unset, so everything is read again.
    if (wasDisabled) _RefreshSlots();
}

void DialogSaveLoad::OnDisable() {
    if (auto* store = GameSave::Instance()) store->OnSaveUpdateTimeChanged = nullptr;
    wasDisabled = true;
    // mDialogSyncing stays remembered: the spinner itself hides this dialog, and the sync's
    // answer must still be able to close it.
}

void DialogSaveLoad::Update() {
    // Carries out a close that CloseWhenOnTop had to postpone. The flag and data are taken out
    // before closing, so the request is served once, and the return keeps the flow from advancing
    // in that frame.
    if (pendingClose && IsTop()) {
        pendingClose = false;
        OnCloseClicked(std::exchange(pendingCloseData, std::string()));
        return;
    }
    auto* account = AccountManager::instance();
    // The mDialogSyncing test keeps a long sync from opening a new spinner every frame.
    if (account && account->IsSaveSyncing() && !mDialogSyncing) {
        RegisterSyncCallbacks();
        OpenSyncSpinner();
    }
    if (dataGameFlow) dataGameFlow->UpdateFlow();
}

// ---- controls

void DialogSaveLoad::OnSlotButtonPressed(int slotIndex) {
    if (dataGameFlow) dataGameFlow->OnStartFlow(slotIndex);
}

void DialogSaveLoad::OnButtonCloseClicked() {
    OnCloseClicked(std::string("true"));
}

void DialogSaveLoad::OnClickCloudMode() {
    auto* account = AccountManager::instance();
    if (account && account->IsAuthenticated()) {
        account->SetIsCloudSave(!account->IsCloudSave());
        if (mCloudModeOn) mCloudModeOn->gameObject()->SetActive(account->IsCloudSave());
        return;
    }
    // Cloud mode needs an account, so a signed-out user leaves this dialog with empty data before
    // the sign-in request is shown.
    OnCloseClicked(std::string());
    if (auto* services = ServicesManager::instance()) services->ShowRequiredSignIn();
}

void DialogSaveLoad::OnMultiLanguageInfoButtonPressed() {
    if (auto* gm = GameManager::instance())
        gm->CreateConfirmationDialog("", L("_MULTI_GAME_VERSION_DETAILS"), false, nullptr);
}

// ---- slots

void DialogSaveLoad::_RefreshSlots() {
    wasDisabled = false;
    for (size_t i = 0; i < mListButton.size(); ++i) UpdateButtonStatus(static_cast<int>(i));
}

// An out-of-range index, an empty button or a missing store leaves things as they are. Button
// indices start at 0, and SlotOf turns them into the store's slot numbers.
void DialogSaveLoad::UpdateButtonStatus(int slotIndex) {
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= mListButton.size()) return;
    ButtonSaveSlot* button = mListButton[static_cast<size_t>(slotIndex)].get();
    GameSave* store = GameSave::Instance();
    if (!button || !store) return;
    const int slot = DataGameFlow::SlotOf(slotIndex);
    const bool exists = store->IsExist(slot);
    if (mGroupSave && button->gameObject()->parent() != mGroupSave.get())
        button->gameObject()->SetParent(mGroupSave.get());
    button->SetData(slotIndex, store->GetSlotModifyTime(slot), store->GetSlotLanguage(slot),
                    store->GetSlotCheatStatus(slot));
    // Every button updated resets the flow, so a full refresh also drops whatever step the flow
    // had reached.
    if (dataGameFlow) dataGameFlow->OnResetFlow();
    // An occupied slot can be pressed in both modes. A missing one is offered as new when saving
    // and shown as empty when loading.
    if (exists) {
        button->SetEnable();
        button->SetInteractable(true);
    } else if (mIsSaveMode) {
        button->SetNew();
    } else {
        button->SetEmpty();
    }
}

// Rewrites only the data on the buttons. Unlike _RefreshSlots it neither resets the flow nor
// changes a button's state, so a store notification does not disturb a flow in progress.
void DialogSaveLoad::_RefreshTime() {
    GameSave* store = GameSave::Instance();
    if (!store) return;
    for (size_t i = 0; i < mListButton.size(); ++i) {
        ButtonSaveSlot* button = mListButton[i].get();
        if (!button) continue;
        const int slot = DataGameFlow::SlotOf(static_cast<int>(i));
        button->SetData(static_cast<int>(i), store->GetSlotModifyTime(slot),
                        store->GetSlotLanguage(slot), store->GetSlotCheatStatus(slot));
    }
}

void DialogSaveLoad::_OnSaveCompleted(bool status) {
    // Calls a local copy, which stays valid even if the handler replaces onSaveCompleted or closes
    // this dialog.
    if (auto action = onSaveCompleted) action(status ? "True" : "False");
}

void DialogSaveLoad::_OnUploadCompleted(bool) {
    // The slots are read again whatever the result, as the store decides what is shown.
    _RefreshSlots();
}

// False when there is no flow or the flow is not a SaveDataGameFlow.
bool DialogSaveLoad::IsSaving() const {
    auto* save = dynamic_cast<SaveDataGameFlow*>(dataGameFlow.get());
    return save && save->IsSaving();
}

void DialogSaveLoad::CloseWhenOnTop(const std::string& data) {
    if (IsTop()) {
        pendingClose = false;
        OnCloseClicked(data);
        return;
    }
    pendingClose = true;
    // A second request made while waiting replaces the data of the first.
    pendingCloseData = data;
}

bool DialogSaveLoad::IsTop() const {
    auto* scene = CurrentScene();
    return scene && scene->GetCurrentDialog() == this;
}

// ---- cloud sync

void DialogSaveLoad::RegisterSyncCallbacks() {
    SaveSyncWait::RegisterCallbacks(this);
}

void DialogSaveLoad::OpenSyncSpinner() {
    mDialogSyncing = engine::Ref<DialogLoading>(SaveSyncWait::OpenSpinner());
}

void DialogSaveLoad::CloseSyncSpinner() {
    // The member is not emptied here; Update opens another spinner only once this reference tests
    // empty.
    if (auto spinner = mDialogSyncing) spinner->FinishedLoading("");
}

void DialogSaveLoad::_OnSaveSyncSuccess() {
    CloseSyncSpinner();
    _RefreshSlots();
}

// The null last argument means that declining the retry has no follow-up here, and the slots stay
// as they were.
void DialogSaveLoad::_OnSaveSyncFail(AccountManager::ESaveSyncingError error) {
    CloseSyncSpinner();
    engine::Ref<DialogSaveLoad> self(this);
    SaveSyncWait::AskAfterFailure(
        error,
        [self](const std::string& data) {
            if (self) self->_OnClickSyncAgain(data);
        },
        nullptr);
}

void DialogSaveLoad::_OnClickSyncAgain(const std::string&) {
    auto* account = AccountManager::instance();
    if (!account) return;
    account->SyncSave(true);
    // If no sync is running after the request, there is no answer to wait for, so no spinner is
    // opened.
    if (!account->IsSaveSyncing()) return;
    RegisterSyncCallbacks();
    CloseSyncSpinner();
    OpenSyncSpinner();
}
