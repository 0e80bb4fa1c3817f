#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backend/AccountManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"

class ButtonSaveSlot;
class DataGameFlow;
class DialogLoading;

// The three save slots of the selected title, to save into ("save", from the pause menu), to
// load from ("load", from the start dialog) or to receive the offline save
// ("uploadLocalSave", from the main menu). It drives the matching flow once per frame, keeps
// its buttons in step with the save-slot store, shows a spinner while the account syncs cloud
// saves (15 s time-out, then a try-again question) and hands a save's result to its opener as
// "True" or "False".
//
// What the template sets: mGroupSave with the three slot buttons in mListButton (index =
// button 0, 1, 2), mTitle, mCloudModeOn, multiLanguageROMInfo, and the controls bound to the
// button handlers below.
class DialogSaveLoad : public BaseGameDialog {
public:
    static constexpr const char* kSave = "save";
    static constexpr const char* kLoad = "load";
    static constexpr const char* kUploadLocalSave = "uploadLocalSave";

    engine::Ref<engine::GameObject> mGroupSave;
    engine::Ref<engine::Text> mTitle;
    engine::Ref<engine::Image> mCloudModeOn;
    engine::Ref<engine::GameObject> multiLanguageROMInfo;
    TextAction onSaveCompleted;
    // How a loaded slot starts play (handed over by the start dialog that opens it to load).
    TextAction startGame;
    // Held for the pause menu; never called here.
    TextAction onLoadingAdCanceled;
    engine::Ref<DialogLoading> mDialogSyncing;
    std::vector<engine::Ref<ButtonSaveSlot>> mListButton;
    bool mIsSaveMode = false;
    std::shared_ptr<DataGameFlow> dataGameFlow;

    void OnLoaded(const std::string& data) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // ---- controls
    void OnSlotButtonPressed(int slotIndex);
    void OnButtonCloseClicked();
    void OnClickCloudMode();
    void OnMultiLanguageInfoButtonPressed();

    void _RefreshSlots();
    void UpdateButtonStatus(int slotIndex);
    void _RefreshTime();
    void _OnSaveCompleted(bool status);
    void _OnUploadCompleted(bool status);
    void _OnSaveSyncSuccess();
    void _OnSaveSyncFail(AccountManager::ESaveSyncingError error);
    void _OnClickSyncAgain(const std::string& data);

    // A save of this dialog is under way (from the account save's start until its answer).
    bool IsSaving() const;
    // Closes this dialog with `data` now when it is the top one, otherwise as soon as it is
    // (the dialogs above it are left alone).
    void CloseWhenOnTop(const std::string& data);
    bool WasDisabled() const { return wasDisabled; }

private:
    void RegisterSyncCallbacks();
    void OpenSyncSpinner();
    void CloseSyncSpinner();
    bool IsTop() const;

    bool wasDisabled = false;
    bool pendingClose = false;
    std::string pendingCloseData;
};

// A dialog of the save screens with no behaviour of its own.
class DialogSaveConflict : public BaseGameDialog {};
