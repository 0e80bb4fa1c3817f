#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/CorvaneRecords.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "framework/CorvaneMonoSingleton.h"
#include "framework/MyTime.h"
#include "saves/SaveSeams.h"

class ControllerConfig;
class DialogConfirmation;

// The account singleton: the backend session made from the platform's server auth code and
// the steps after a login, the age the user entered and its class, the news flag, the
// forced-update query, a few stored flags, and the cloud saves: the slot choice of every save,
// the upload after a save, the offline save's upload and the cloud-to-local sync. It owns the
// one save-slot store and the one controller-record store. Main thread only.
class AccountManager : public CorvaneMonoSingleton<AccountManager>, public ISaveAccount {
public:
    enum class ESaveSyncingError : int32_t {
        NONE = 0,
        SDK_NOT_AUTHENTICATED = 1,
        FAILED = 2,
        TIMEOUT = 3
    };
    using BoolAction = std::function<void(bool)>;
    using SyncSucceeded = std::function<void()>;
    using SyncFailed = std::function<void(ESaveSyncingError)>;

    static constexpr const char* HAS_LOCAL_SAVE_FOR_RECONNECT = "has_local_save_for_reconnect";
    static constexpr const char* KEY_USER_AGE = "KEY_USER_AGE";
    static constexpr const char* KEY_CLOUD_SAVE = "CloudSave";
    static constexpr const char* KEY_NEWS_LAST_DAY = "news_last_day";
    static constexpr const char* KEY_NEWS_NEW_DAY = "news_new_day";
    static constexpr const char* LOGIN_GOOGLE_PREFIX = "LoginGooglePlay() - errorCode";
    static constexpr const char* LOGIN_GAME_CENTER_PREFIX = "LoginGameCenter() - errorCode";
    static constexpr float kUploadDelaySeconds = 0.1f;
    // Attempts after the first one, for every upload.
    static constexpr int kUploadRetries = 3;
    static constexpr int kSlotsPerTitle = 3;

    // The title's game-info id on the backend (a setting, AccountSettings).
    std::string GAME_INFO_ID;

    // The cloud-save setting shown and toggled by the settings and slot dialogs; persisted
    // when the component is disabled. It gates no save, upload or sync.
    bool mIsCloudSave = true;
    bool IsReadyToPromptForCloudSaveTransfer = false;
    bool isCheckingNewVersion = false;
    bool newVersionChecked = false;
    // A running sync time-out or upload timer restarts at this when the app goes to the
    // background.
    float timeCountDown = 15;
    std::vector<std::string> blockedRegions;
    // Where the news check asks (none: WebviewManager's link).
    std::function<std::string()> newsLinkSource;

    AccountManager();
    ~AccountManager() override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;

    // ---- ownership and session
    std::shared_ptr<GameSave> GameSaveManager() override;
    // The controller records (the input layer's), which the account owns and keeps a cloud
    // copy of.
    std::shared_ptr<ControllerConfig> ControllerConfigManager();
    bool IsAuthenticated() const;
    // The studio backend can be reached: the device is online and a backend client runs (one
    // runs only when the settings name a backend). Without it saves take the offline path.
    static bool IsCloudReachable();
    std::string GameDataID() const;
    // Backend login with a platform server auth code (main thread).
    void LoginGooglePlay(const std::string& authCode);
    void LoginViaGameCenter(const std::string& publicKeyURL, const std::string& playerID,
                            const std::string& teamPlayerID, const std::string& bundleID,
                            const std::string& timestamp, const std::string& salt,
                            const std::string& signature, const std::string& playerName);
    // Backend sign-out: the session ends and no token or expiry stays at rest.
    void SignOutMarquel();
    void OnLogOut() {}
    void CloseSaveDialogOnError(const std::string&) {}
    void UpdateUserAge(int userAge);
    void HideLoadingAfterLoginConfirm(const std::string& data);
    void OnUserLoginConfirmedAction(const std::string& data);

    // ---- age
    int UserAge() const;
    void SetUserAge(int value);
    int AgeType() const override;

    // ---- news
    std::string NewsLastDay() const;
    void SetNewsLastDay(const std::string& value);
    std::string NewsNewDay() const;
    void SetNewsNewDay(const std::string& value);
    bool IsNewNews() const;
    void SetIsNewNews(bool value);
    void LoadNewsUpdate();

    // ---- forced update
    void CheckingForceUpdateNewVersion(const std::string& gameKey, int version, int os);

    // ---- other flags and lookups
    bool HasEmailCollected() const;
    void SetHasEmailCollected(bool value);
    bool HasRequestedToHideSubscribeDialog() const;
    void SetHasRequestedToHideSubscribeDialog(bool value);
    bool IsCloudSave() const { return mIsCloudSave; }
    void SetIsCloudSave(bool value) { mIsCloudSave = value; }
    std::string Country() const;
    std::string Language() const;
    std::string GetDeviceCountry() const;
    std::string GameTitle() const;
    std::string GetGameTitle() const;
    bool IsInAdBlockedRegion();
    bool GetAdBlockedStatusByRegion();

    // ---- cloud saves
    // Saves the running game into `slotIndex` (3 x title + button), or a lower empty slot of
    // the title, or the offline slot while unreachable. The callback gets true when the save
    // and, for a signed-in player with a known cell list, its upload succeeded.
    void SaveGame(int slotIndex, BoolAction onSaveCompletedCallback);
    // Uploads the offline save into the cell of `slotIndex`; on success it is copied into
    // that local slot.
    void UploadLocalSave(int slotIndex, BoolAction onUploadGameSaveCompletedCallback);
    // Brings the cloud's cells into the local slots of every title. With `needCellSync` the
    // cell list is fetched again first.
    void SyncSave(bool needCellSync);
    void RegisterSaveSyncingCallback(SyncSucceeded onSuccess, SyncFailed onFail, float timeout);
    bool IsSaveSyncing() const;
    // False clears the downloading flags; true does nothing.
    void SetIsSaveSyncing(bool value);
    bool HasLocalSaveForReconnect();
    void SetHasLocalSaveForReconnect(bool value);
    const std::optional<std::vector<GameCellDownloadDTO>>& ListCloudSaveInfo() const {
        return mListCell;
    }
    // The cached cells of title `gameIndex`, in list order.
    std::vector<GameCellDownloadDTO> filterCell(int gameIndex);
    std::optional<std::string> _GetCellID(int index);
    std::optional<GameCellDownloadDTO> _GetCell(int index) const;
    static int _GetPlatform();
    void _DeleteFileSave(const std::optional<std::string>& cellID);
    void _SetSaveSyncingError(ESaveSyncingError error);
    void _SetSaveSyncingSuccess();
    ESaveSyncingError SaveSyncingError() const { return mSaveSyncingError; }
    int SaveSlotIndex() const { return mSaveSlotIndex; }
    // Timers (tests and callers that show progress).
    bool HasUploadTimer() const { return mTimerUploadSave.has_value(); }
    bool HasSyncTimeout() const { return mTimerSyncTimeout.has_value(); }

    // ---- controller-configuration cloud copy (no caller in this title)
    void SaveControllerConfig();
    // Makes this account the owner the controller records are asked of.
    void InstallControllerConfigOwner();
    void LoadControllerConfig();

private:
    struct Cloud;
    struct UploadJob;

    engine::Routine StartIE();
    engine::Routine NewsUpdateIE();
    void StartLogin();
    void OnLoginSuccess();
    void _OnLoginError(const std::string& prefix, int32_t code, const std::string& message);

    // Cloud saves.
    void UpdateCloudTimers(float dt);
    void OnSaveCompleted(bool result);
    void StartUpload(UploadJob job);
    void OnUploadRecord(UploadJob job, const std::optional<GameCellDTO>& answer);
    void FinishUpload(const UploadJob& job, bool ok);
    void CancelSync();
    void StartDownloads(uint64_t generation);
    void OnDownloadDone(uint64_t generation, int slot, const GameCellDownloadDTO& cell, bool ok,
                        const std::string& bytes);
    // Checks a downloaded file against its cell and puts it in place of the slot's file.
    bool InstallDownload(int slot, const GameCellDownloadDTO& cell, const std::string& bytes);
    void FinishSync();
    void MetadataPass();
    void WriteSlotMetadataFrom(int slot, const std::string& dateUpdate, const std::string& lang,
                               const std::string& cheat);
    void DownloadControllerConfig(const std::string& url);

    std::shared_ptr<GameSave> mGameSave;
    std::shared_ptr<ControllerConfig> mControllerConfig;
    engine::Ref<DialogConfirmation> mDialogLoginSuccess;
    bool mIsCloudSaveOriginalState = false;
    std::optional<CloudControllerConfigResult> mCloudControllerConfig;
    bool mStarted = false;
    bool mPaused = false;

    std::optional<std::vector<GameCellDownloadDTO>> mListCell;
    std::vector<bool> mIsDownloadingSaves;
    bool mIsNeedUpdateCellList = false;
    ESaveSyncingError mSaveSyncingError = ESaveSyncingError::NONE;
    SyncSucceeded mOnSaveSyncingSuccessed;
    SyncFailed mOnSaveSyncingFailed;
    std::optional<MyTimer> mTimerSyncTimeout;
    std::optional<MyTimer> mTimerUploadSave;
    int mSaveSlotIndex = -1;
    BoolAction mOnSaveCompleted;
    BoolAction mOnUploadLocalSaveCompleted;
    // Retries a new upload starts with; each upload counts its own.
    int retries = kUploadRetries;
    std::unique_ptr<Cloud> cloud_;
};
