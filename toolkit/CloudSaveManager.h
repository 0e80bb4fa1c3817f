#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/CorvaneRecords.h"
#include "engine/core/Routine.h"
#include "engine/net/Http.h"
#include "framework/CorvaneMonoSingleton.h"

class SaveManager;

// Why an earlier cloud-save operation failed. 2 and 3 are never reported; 5 and 6 report what
// the earlier form left unreported.
enum class CloudSaveError : int {
    SDK_NOT_AUTHENTICATED = 0,
    CANT_GET_CELL_LIST = 1,
    NO_FREE_SAVE_SLOT = 2,
    BUSY_SAVING_TO_CLOUD = 3,
    DOWNLOAD_TIMEOUT = 4,
    // A cell's file could not be fetched or did not unpack; the slot kept its file.
    DOWNLOAD_FAILED = 5,
    // A cell's date does not read as "dd/MM/yyyy HH:mm:ss"; its slot was left alone.
    INVALID_CELL_DATE = 6,
};

// The toolkit's earlier cloud save: keeps the three slots of the earlier save manager in step
// with the backend's older cell calls, cell i of the player's list belonging to slot i, by the
// cell's date against the date last taken over for the slot (kept in the preference
// "cloud_save_upload_date", three dates joined by "\n"). Files travel as gzip transfer files
// ("<slot file>.gz") while GameManager::usingCompression is set. The game never starts it.
//
// A sync reports once: success when every slot's transfer has finished (a download only once
// its file is unpacked and in place), DOWNLOAD_FAILED or INVALID_CELL_DATE when one went
// wrong, DOWNLOAD_TIMEOUT when they have not all finished 5 s (real time) after the list
// came. A failed download leaves the slot's file, path and date as they were. A new sync
// replaces the one in progress, which then reports nothing.
//
// Main thread, except the unpacking of downloads (a thread each, reported back through the
// main-thread queue) and a save's completion, which may arrive on any thread.
class CloudSaveManager : public CorvaneMonoSingleton<CloudSaveManager> {
public:
    using OnSuccess = std::function<void()>;
    using OnFail = std::function<void(CloudSaveError)>;
    using OnSaved = std::function<void(bool)>;

    static constexpr int MAX_SLOT = 3;
    static constexpr int MAX_WAIT_SECOND = 5;
    static constexpr const char* cloud_save_upload_date = "cloud_save_upload_date";

    CloudSaveManager();
    ~CloudSaveManager() override;

    std::array<bool, MAX_SLOT> isDownloaded{};
    PlatformOS platform = PlatformOS::PC;
    std::vector<std::string> slotToUpdateDate = std::vector<std::string>(MAX_SLOT);
    std::array<CloudCellUploadResult, MAX_SLOT> slotToCellUploadResult{};
    int currentSlot = -1;
    OnSaved currentOnSuccess;
    // A local save finished well; its upload starts on the next frame.
    std::atomic<bool> saveStatus{false};

    // -1 when the backend client is not signed in (after reporting SDK_NOT_AUTHENTICATED), -2
    // when the cell-list request went out.
    int SyncSaves(OnSuccess onSuccess, OnFail onFail);
    // Saves the slot through the save manager and uploads it into the slot's cell (a new cell
    // when the slot has none yet). onSuccess gets true when the upload is done, false when the
    // local save failed; an upload failure ends the operation without a report.
    void SaveToCloud(int slot, OnSaved onSuccess, OnFail onErrorDisplayMessage);
    void OnLocalSaveCompleteCallBack(bool status);
    bool CheckAllDownloaded() const;

    void LoadUploadDateFromPlayerPref();
    void SaveUploadDateToPlayerPref();
    static CloudCellUploadResult ConvertUploadResultToCellDataResult(
        const CloudCellDataResult& cell);
    void ResetCarriedVariables();

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    struct Sync;

    engine::Routine WaitForDownload(uint64_t generation, OnSuccess onSuccess, OnFail onFail);
    void OnCellList(uint64_t generation, const std::vector<CloudCellDataResult>& cells);
    // Fetches the cell's file into `slotPath` (through its transfer file); on success the slot
    // path becomes slotPath and the slot's date the cell's.
    void DownloadFile(uint64_t generation, const std::string& slotPath,
                      const CloudCellUploadResult& cell, int slot);
    void DownloadDone(uint64_t generation, int slot, const std::string& slotPath,
                      const std::string& date, bool ok, const std::string& why);
    // Uploads the slot file's transfer file into `cellId` ("" makes a new cell); `then` runs
    // when the upload has ended either way.
    void UploadSlot(uint64_t generation, const std::string& slotFile, const std::string& cellId,
                    int slot, std::function<void()> then);
    void UploadNewCells(uint64_t generation, std::vector<int> slots);
    void RecordUpload(int slot, const CloudCellUploadResult& result);
    // Makes the transfer file of a slot file; its path, or none when it could not be made.
    static std::optional<std::string> TransferFile(const std::string& slotFile);
    SaveManager* saves() const;

    std::unique_ptr<engine::net::Http> http_;
    std::unique_ptr<Sync> sync_;
    uint64_t generation_ = 0;
    engine::RoutineId waitRoutine_ = 0;
    std::atomic<bool> saveFailed_{false};
    std::atomic<uint64_t> saveRequest_{0};
};
