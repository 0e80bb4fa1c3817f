#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Object.h"

class DialogLoading;

// States a save flow can be asked for; the numbers are the enum's values.
enum class SaveGameFlow : int32_t {
    NONE = 0,
    START_SAVE = 1,
    CHECKING_SIGNIN = 2,
    CHECKING_SHOW_ADS = 3,
    SHOW_ADS = 4,
    SAVE = 5,
    FORCE_SAVE = 6
};
enum class LoadGameFlow : int32_t {
    NONE = 0,
    START_LOAD = 1,
    CHECKING_SIGNIN = 2,
    SHOW_ADS = 3,
    LOAD = 4,
    FORCE_LOAD = 5
};
enum class UploadGameFlow : int32_t {
    NONE = 0,
    START_UPLOAD = 1,
    CHECKING_FILE_EXIST = 2,
    UPLOAD = 3
};

// Base of the slot dialog's save, load and upload flows: small state machines that the dialog
// polls once per frame. A press or a callback only records the next state; the next poll
// performs it. The flows keep the pressed button (0..2); the slot is 3 x title + button.
//
// Flows are owned through shared_ptr: the callbacks they hand to dialogs and services hold
// weak references (a question answered after the slot dialog is gone does nothing), while
// the account's save and upload answers keep the flow alive until they arrive, so their
// spinners are always closed. Main thread only.
class DataGameFlow : public std::enable_shared_from_this<DataGameFlow> {
public:
    using CBOnComplete = std::function<void(bool status)>;

    virtual ~DataGameFlow();

    void Init(CBOnComplete cb) { cbOnComplete = std::move(cb); }
    virtual void OnStartFlow(int index) {}
    // Calls the completion callback with the status when one is set.
    virtual void OnCompleteFlow(bool status);
    virtual void OnResetFlow() {}
    virtual void UpdateFlow() {}

    int CurSlotIndex() const { return mCurSlotIndex; }
    // The slot of button `index` in the selected title.
    static int SlotOf(int index);

protected:
    // The overwrite question of the save and upload flows: data {"slot":"<index>"}; closing it
    // leaves the slot dialog open. Its positive button runs `onSave`.
    void AskToOverwrite(std::function<void()> onSave);
    CBOnComplete cbOnComplete;
    int mCurSlotIndex = 0;
};

// Saves the running game into the pressed slot: connectivity, sign-in and token checks, the
// overwrite question, a spinner, and the account's save (and upload).
class SaveDataGameFlow : public DataGameFlow {
public:
    SaveGameFlow saveGameFlow = SaveGameFlow::NONE;
    engine::Ref<DialogLoading> dialogLoading;

    void OnStartFlow(int index) override;
    void OnResetFlow() override;
    void UpdateFlow() override;

    void Validate();
    void AskForSaveConfirmation();
    void ShowAdBeforeSavingGame();
    void Save();
    void _OnSaveCompleted(bool status);
    // From the account save's start until its answer.
    bool IsSaving() const { return saving; }

private:
    bool saving = false;
};

// Loads the pressed slot into a new play session. A request for the state that ran last is
// ignored until OnResetFlow.
class LoadDataGameFlow : public DataGameFlow {
public:
    // Starts play from the main menu (handed down from the start region).
    std::function<void(const std::string&)> startGame;
    LoadGameFlow loadGameFlow = LoadGameFlow::NONE;
    LoadGameFlow currentGameFlow = LoadGameFlow::NONE;

    void OnStartFlow(int index) override;
    void OnResetFlow() override;
    void UpdateFlow() override;

    void Validate();
    void ContinueSavedGame();
};

// Uploads the offline save into the pressed slot's cloud cell (asked only while the backend
// token is valid, so it checks neither connectivity nor sign-in).
class UploadDataGameFlow : public DataGameFlow {
public:
    UploadGameFlow uploadGameFlow = UploadGameFlow::NONE;

    void OnStartFlow(int index) override;
    void UpdateFlow() override;

    void UploadStep1();
    void UploadStep2();
    void _OnUploadCompleted(bool status);
};
