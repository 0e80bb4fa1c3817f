/*
 * Compares the backend's cell list with three local save slots and moves differing files up or
 * down, and on request saves one slot and uploads it. SyncSaves asks for the list, OnCellList
 * picks a direction for each slot and starts the transfers, and WaitForDownload polls the
 * isDownloaded flags until all are set or time runs out. SaveToCloud goes through the save
 * manager, whose completion raises an atomic flag that Update turns into an upload on the main
 * thread. Two counters, generation_ and saveRequest_, let late callbacks notice that a newer
 * operation has taken over.
 */
#include "toolkit/CloudSaveManager.h"

#include "backend/CorvaneSDK.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "framework/GameManager.h"
#include "framework/MyTime.h"
#include "toolkit/Compressor.h"
#include "toolkit/SaveGameUtils.h"
#include "toolkit/SaveManager.h"

namespace {

// A plain pointer, so log lines wrap the text that follows in std::string; a pointer plus a
// literal would not compile.
constexpr const char* kTag = "[CloudSaveManager] ";

// Gates the start of SyncSaves and SaveToCloud. Later steps fetch the instance again and test it
// for null, without asking about the sign-in a second time.
CorvaneSDK* SignedInSdk() {
    CorvaneSDK* sdk = CorvaneSDK::instance();
    return sdk && sdk->IsAuthenticated() ? sdk : nullptr;
}

std::string StandardSlotFile(int slot) {
    return SaveGameUtils::GetFullFilePath(std::to_string(slot), 0, slot);
}

// The upper bound is exclusive: with MAX_SLOT at 3, slots 0, 1 and 2 pass, while the idle value -1
// of currentSlot does not.
bool InRange(int slot) {
    return slot >= 0 && slot < CloudSaveManager::MAX_SLOT;
}

}  // namespace

// The sync in progress.
struct CloudSaveManager::Sync {
    // Empty means nothing has gone wrong so far; WaitForDownload reads it once all slots are done
    // to choose between onSuccess and onFail.
    std::optional<CloudSaveError> problem;
    std::map<int, engine::net::HttpHandle> downloads;

    // The first problem wins, since a sync reports once. An unreadable date in slot 0 followed by
    // a failed download in slot 2 ends as INVALID_CELL_DATE.
    void Report(CloudSaveError e) {
        if (!problem) problem = e;
    }
};

// Constructor and destructor are defined here because the header only declares Sync, and
// unique_ptr needs the complete type to delete it.
CloudSaveManager::CloudSaveManager() = default;
CloudSaveManager::~CloudSaveManager() = default;

void CloudSaveManager::Awake() {
    CorvaneMonoSingleton<CloudSaveManager>::Awake();
    // An instance that did not become the singleton stops here, so it adds no save manager and
    // creates no HTTP client.
    if (instance() != this) return;
    // The manager keeps the earlier save manager's slots; it brings one when none exists.
    if (!SaveManager::instance()) gameObject()->AddComponent<SaveManager>();
    // Without a current world http_ stays null; DownloadFile checks for that and ends the slot as
    // a failed download.
    if (auto* world = engine::World::Current()) http_ = std::make_unique<engine::net::Http>(*world);
}

void CloudSaveManager::Start() {
    isDownloaded.fill(false);
    slotToUpdateDate.assign(MAX_SLOT, "");
    LoadUploadDateFromPlayerPref();
    slotToCellUploadResult.fill({});
    platform = PlatformOS::PC;  // the desktop build
}

void CloudSaveManager::Update() {
    // A completed save may be reported on another thread, so it only raises a flag and the real
    // work happens here. exchange reads and clears in one step, so a flag raised in between is
    // kept for the next frame.
    if (saveFailed_.exchange(false)) OnLocalSaveCompleteCallBack(false);
    if (saveStatus.exchange(false)) OnLocalSaveCompleteCallBack(true);
}

SaveManager* CloudSaveManager::saves() const {
    return SaveManager::instance();
}

// ---------------------------------------------------------------- dates

void CloudSaveManager::LoadUploadDateFromPlayerPref() {
    // Cleared first, so that an absent preference leaves three empty dates, which OnCellList
    // treats as older than any readable cell date.
    slotToUpdateDate.assign(MAX_SLOT, "");
    const std::string stored = engine::Prefs::GetString(cloud_save_upload_date, "");
    if (stored.empty()) return;
    auto dates = SaveGameUtils::StringArrayDeserialize(stored);
    // Later code indexes this list by slot without a check, so it must hold exactly MAX_SLOT
    // entries: one stored date gains two empty ones, and five are cut to three.
    dates.resize(MAX_SLOT);
    slotToUpdateDate = std::move(dates);
}

void CloudSaveManager::SaveUploadDateToPlayerPref() {
    engine::Prefs::SetString(cloud_save_upload_date,
                             SaveGameUtils::StringArraySerialize(slotToUpdateDate));
}

// Turns a cell from the list into the form an upload returns, so that slotToCellUploadResult holds
// one type whichever way the slot was last matched.
CloudCellUploadResult CloudSaveManager::ConvertUploadResultToCellDataResult(
    const CloudCellDataResult& cell) {
    CloudCellUploadResult r;
    r.id = cell._id;
    r.datePlayUpdate = cell.datePlayUpdate;
    r.fileUrl = cell.fileUrl;
    return r;
}

// Leaves saveRequest_ alone: the counter has to keep rising for old completions to be told apart
// from new ones.
void CloudSaveManager::ResetCarriedVariables() {
    currentSlot = -1;
    currentOnSuccess = nullptr;
}

bool CloudSaveManager::CheckAllDownloaded() const {
    for (bool done : isDownloaded)
        if (!done) return false;
    return true;
}

// ---------------------------------------------------------------- sync

int CloudSaveManager::SyncSaves(OnSuccess onSuccess, OnFail onFail) {
    // Done before the sign-in test, so the slots are checked even when the sync is then refused.
    if (auto* s = saves()) s->CheckSlots();
    CorvaneSDK* sdk = SignedInSdk();
    if (!sdk) {
        if (onFail) onFail(CloudSaveError::SDK_NOT_AUTHENTICATED);
        return -1;
    }
    // A new sync replaces the one in progress.
    const uint64_t generation = ++generation_;
    if (waitRoutine_) StopCoroutine(waitRoutine_);
    waitRoutine_ = 0;
    sync_ = std::make_unique<Sync>();
    engine::Ref<CloudSaveManager> self(this);
    sdk->GetGameCellList(
        [self, generation, onSuccess, onFail](const std::vector<CloudCellDataResult>& cells) {
            CloudSaveManager* m = self.get();
            if (!m || generation != m->generation_) return;
            m->OnCellList(generation, cells);
            if (generation != m->generation_) return;  // replaced meanwhile
            m->waitRoutine_ = m->StartCoroutine(m->WaitForDownload(generation, onSuccess, onFail));
        },
        [self, generation, onFail](int32_t code, const std::string& message) {
            CloudSaveManager* m = self.get();
            if (!m || generation != m->generation_) return;
            CorvaneDebug::LogError(kTag + std::string("cell list refused: ") +
                                   std::to_string(code) + " " + message);
            // The wait routine has not been started at this point, so onFail is called from here
            // and no timeout can follow it.
            m->sync_.reset();
            if (onFail) onFail(CloudSaveError::CANT_GET_CELL_LIST);
        });
    return -2;
}

void CloudSaveManager::OnCellList(uint64_t generation,
                                  const std::vector<CloudCellDataResult>& cells) {
    // Slots start as done and are set back to false only where a transfer is needed. A slot that
    // is empty on both sides or already current therefore never holds up the wait.
    isDownloaded.fill(true);
    SaveManager* s = saves();
    if (!s) {
        engine::Log::Warning(kTag + std::string("no save manager; nothing to sync"));
        return;
    }
    if (cells.empty() && s->NumberOfSaves() == 0) return;  // the wait reports success at once

    // New cells are made one after another, in slot order, since a cell's place in the list
    // is its slot.
    std::vector<int> newCells;
    for (int i = 0; i < MAX_SLOT; ++i) {
        const size_t at = static_cast<size_t>(i);
        const std::string slotPath = s->SlotFilePaths()[at];
        // Cells fill slots from the front. With two cells in the list, slots 0 and 1 are compared
        // by date, and slot 2 lands here, to be uploaded if it has a local file.
        if (at >= cells.size()) {
            if (slotPath.empty()) continue;
            // A local save the cloud lacks: into a new cell.
            SaveGameUtils::CreateSlotDirectory(0, i);
            isDownloaded[at] = false;
            newCells.push_back(i);
            continue;
        }
        const CloudCellUploadResult cell = ConvertUploadResultToCellDataResult(cells[at]);
        slotToCellUploadResult[at] = cell;
        if (slotPath.empty()) {
            SaveGameUtils::CreateSlotDirectory(0, i);
            // Must come before DownloadFile, which can fail at once and call DownloadDone inside
            // the call. Clearing the flag afterwards would undo that and leave the slot waiting
            // until the timeout.
            isDownloaded[at] = false;
            DownloadFile(generation, StandardSlotFile(i), cell, i);
            continue;
        }
        const auto cloudDate = DateTime::ParseInvariant(cell.datePlayUpdate);
        if (!cloudDate) {
            engine::Log::Warning(kTag + std::string("the cell of slot ") + std::to_string(i) +
                                 " has no readable date; the slot stays as it is");
            // The slot still counts as done, so the other slots finish normally and the sync then
            // ends with this error instead of success.
            sync_->Report(CloudSaveError::INVALID_CELL_DATE);
            continue;
        }
        // A missing or unreadable local date counts as older than the cell.
        const auto localDate = DateTime::ParseInvariant(slotToUpdateDate[at]);
        // The newer side wins. With 10:00 taken over locally and 09:00 on the cell, the local file
        // goes up into that cell; with 09:00 and 10:00 the cell comes down. Equal times match
        // neither branch and nothing moves.
        if (localDate && cloudDate->readingMs < localDate->readingMs) {
            isDownloaded[at] = false;
            UploadSlot(generation, slotPath, cell.id, i, nullptr);
        } else if (!localDate || cloudDate->readingMs > localDate->readingMs) {
            isDownloaded[at] = false;
            DownloadFile(generation, slotPath, cell, i);
        }
    }
    UploadNewCells(generation, std::move(newCells));
    s->SaveFilePathToPref();
}

// Uploads the first slot and hands the remainder to the completion callback, so two creations
// never overlap. For {1, 2}, slot 1 is sent with {2} held back, then slot 2 with an empty list,
// which ends the chain. The generation test stops the chain once another sync has begun.
void CloudSaveManager::UploadNewCells(uint64_t generation, std::vector<int> slots) {
    if (slots.empty() || generation != generation_) return;
    const int slot = slots.front();
    slots.erase(slots.begin());
    engine::Ref<CloudSaveManager> self(this);
    UploadSlot(generation, StandardSlotFile(slot), "", slot,
               [self, generation, rest = std::move(slots)]() mutable {
                   if (CloudSaveManager* m = self.get())
                       m->UploadNewCells(generation, std::move(rest));
               });
}

// Takes the callbacks by value because the routine is suspended across frames, long after the
// caller's own copies may be gone.
engine::Routine CloudSaveManager::WaitForDownload(uint64_t generation, OnSuccess onSuccess,
                                                  OnFail onFail) {
    const double start = engine::Time::realtimeSinceStartup();
    for (;;) {
        if (generation != generation_) co_return;
        // Tested before the clock, so transfers that finish in the very frame in which the limit
        // passes still count.
        if (CheckAllDownloaded()) {
            const auto problem = sync_ ? sync_->problem : std::nullopt;
            // State is cleared before the callbacks run, because a callback may call SyncSaves
            // again. With waitRoutine_ still set, that call would stop the routine it is running
            // in, and a later reset here would destroy the new sync's state.
            sync_.reset();
            waitRoutine_ = 0;
            if (problem) {
                if (onFail) onFail(*problem);
            } else if (onSuccess) {
                onSuccess();
            }
            co_return;
        }
        if (engine::Time::realtimeSinceStartup() - start > MAX_WAIT_SECOND) {
            // sync_ and the generation stay as they are, so a download that ends after the timeout
            // is still recorded by DownloadDone; it just no longer affects the report.
            waitRoutine_ = 0;
            if (onFail) onFail(CloudSaveError::DOWNLOAD_TIMEOUT);
            co_return;
        }
        co_await engine::NextFrame();
    }
}

void CloudSaveManager::DownloadFile(uint64_t generation, const std::string& slotPath,
                                    const CloudCellUploadResult& cell, int slot) {
    CorvaneSDK* sdk = CorvaneSDK::instance();
    if (!http_ || !sdk || cell.fileUrl.empty() || !CorvaneSDK::IsAllowedServerUrl(cell.fileUrl)) {
        // A refused address ends the slot through the same path as a failed request, so the wait
        // does not run into its timeout.
        DownloadDone(generation, slot, slotPath, cell.datePlayUpdate, false,
                     "the cell has no address this client may follow");
        return;
    }
    auto request = engine::net::HttpRequest::Get(cell.fileUrl);
    request.Timeout(sdk->requestTimeoutSeconds);
    request.httpsOnly = true;
    // Caps the body as received at the limit also used for unpacking, 16 << 20 = 16,777,216 bytes.
    request.maxResponseBytes = Compressor::kMaxDecompressedBytes;
    engine::Ref<CloudSaveManager> self(this);
    // Copied because cell is a reference to a local of the caller, which is gone by the time the
    // response arrives.
    const std::string date = cell.datePlayUpdate;
    sync_->downloads[slot] = http_->SendScoped(
        std::move(request),
        [self, generation, slot, slotPath, date](const engine::net::HttpResponse& r) {
            CloudSaveManager* m = self.get();
            if (!m || generation != m->generation_) return;
            if (r.failed() || r.body.empty()) {
                m->DownloadDone(generation, slot, slotPath, date, false,
                                r.failed() ? r.errorText() : "an empty file");
                return;
            }
            if (!GameManager::usingCompression) {
                const bool ok = engine::Files::WriteAtomic(slotPath, r.body);
                m->DownloadDone(generation, slot, slotPath, date, ok, "cannot write the save");
                return;
            }
            // The suffix matters: Decompress finds its target by removing it, so "a.sav.gz"
            // unpacks to "a.sav", which is slotPath.
            const std::string transfer = slotPath + ".gz";
            if (!engine::Files::WriteAtomic(transfer, r.body)) {
                m->DownloadDone(generation, slot, slotPath, date, false,
                                "cannot write the transfer file");
                return;
            }
            // Unpacked on a thread of its own; the slot counts as done once that has ended.
            Compressor::DecompressThreadSpawn(transfer, [self, generation, slot, slotPath, date,
                                                         transfer](bool ok) {
                // The unpacking callback runs on the worker thread, while DownloadDone changes
                // dates, flags and sync_ without locks, so the result is posted to the main thread
                // first.
                engine::MainThread::Post([self, generation, slot, slotPath, date, transfer, ok] {
                    // Comes before the manager is looked up, so a transfer file that does not
                    // unpack is removed even if the manager no longer exists.
                    if (!ok) engine::Files::Delete(transfer);
                    if (CloudSaveManager* m = self.get())
                        m->DownloadDone(generation, slot, slotPath, date, ok,
                                        "the downloaded file does not unpack");
                });
            });
        });
}

void CloudSaveManager::DownloadDone(uint64_t generation, int slot, const std::string& slotPath,
                                    const std::string& date, bool ok, const std::string& why) {
    if (generation != generation_ || !sync_) return;
    const size_t at = static_cast<size_t>(slot);
    sync_->downloads.erase(slot);
    if (ok) {
        // Stores the cell's own date, not the time of the download, so the next sync finds both
        // dates equal and leaves the slot alone.
        slotToUpdateDate[at] = date;
        SaveUploadDateToPlayerPref();
        if (SaveManager* s = saves()) {
            s->SetSlotFilePath(slot, slotPath);
            s->SaveFilePathToPref();
        }
    } else {
        engine::Log::Warning(kTag + std::string("slot ") + std::to_string(slot) +
                             " keeps its file; the cloud copy failed: " + why);
        sync_->Report(CloudSaveError::DOWNLOAD_FAILED);
    }
    // Set after a failure too: the slot is finished either way, and the wait can then report the
    // stored problem without using up the full time limit.
    isDownloaded[at] = true;
}

// Compresses on the calling thread and returns only when the file is written. Without compression
// the slot file itself is what travels, so it merely has to exist.
std::optional<std::string> CloudSaveManager::TransferFile(const std::string& slotFile) {
    if (!GameManager::usingCompression) {
        if (SaveGameUtils::IsFileExist(slotFile)) return slotFile;
        return std::nullopt;
    }
    if (!Compressor::Compress(slotFile)) return std::nullopt;
    return slotFile + ".gz";
}

void CloudSaveManager::UploadSlot(uint64_t generation, const std::string& slotFile,
                                  const std::string& cellId, int slot, std::function<void()> then) {
    CorvaneSDK* sdk = CorvaneSDK::instance();
    const auto transfer = TransferFile(slotFile);
    if (!sdk || !transfer) {
        // As an upload failure: the slot stays not done.
        engine::Log::Warning(kTag + std::string("slot ") + std::to_string(slot) +
                             " has no file to upload");
        // Runs even though nothing was sent, since UploadNewCells relies on it to go on to the
        // next slot.
        if (then) then();
        return;
    }
    if (SaveManager* s = saves()) s->SetSlotFilePath(slot, slotFile);
    engine::Ref<CloudSaveManager> self(this);
    sdk->UploadSave(
        *transfer, cellId, 0, static_cast<int32_t>(platform),
        [self, generation, slot, then](const CloudCellUploadResult& result) {
            CloudSaveManager* m = self.get();
            if (!m || generation != m->generation_) return;
            // Takes over the cell id and date from the reply, so a slot that was sent with an
            // empty id has a cell to upload into from now on.
            m->RecordUpload(slot, result);
            m->isDownloaded[static_cast<size_t>(slot)] = true;
            if (then) then();
        },
        [slot, then](int32_t code, const std::string& message) {
            CorvaneDebug::LogError(kTag + std::string("upload of slot ") + std::to_string(slot) +
                                   " failed: " + std::to_string(code) + " " + message);
            if (then) then();
        });
}

// Shared by syncs and single saves. Keeping the date the backend returned makes the slot compare
// as equal in the next sync.
void CloudSaveManager::RecordUpload(int slot, const CloudCellUploadResult& result) {
    const size_t at = static_cast<size_t>(slot);
    slotToCellUploadResult[at] = result;
    slotToUpdateDate[at] = result.datePlayUpdate;
    SaveUploadDateToPlayerPref();
}

// ---------------------------------------------------------------- save to cloud

void CloudSaveManager::SaveToCloud(int slot, OnSaved onSuccess, OnFail onErrorDisplayMessage) {
    CorvaneSDK* sdk = SignedInSdk();
    if (!sdk) {
        if (onErrorDisplayMessage) onErrorDisplayMessage(CloudSaveError::SDK_NOT_AUTHENTICATED);
        return;
    }
    engine::Ref<CloudSaveManager> self(this);
    sdk->GetGameCellList(
        [self, slot, onSuccess](const std::vector<CloudCellDataResult>&) {
            CloudSaveManager* m = self.get();
            if (!m) return;
            // Slot and callback are stored before SaveSlot is called, because its completion leads
            // to OnLocalSaveCompleteCallBack, which reads both.
            m->currentSlot = slot;
            m->currentOnSuccess = onSuccess;
            // Numbers this save. If a second save raises the counter from 1 to 2, the completion
            // still holding 1 raises no flag, and the slot and callback of the second are left to
            // its own completion.
            const uint64_t request = ++m->saveRequest_;
            SaveManager* s = m->saves();
            auto done = [self, slot, request](const SaveError& result) {
                bool ok = result.ok();
                // The transfer file is made at once, on the thread that reports the save.
                if (ok && GameManager::usingCompression) {
                    SaveManager* s = SaveManager::instance();
                    // The range test has to precede the indexing, as slot comes unchecked from the
                    // caller of SaveToCloud. A failed compression turns the whole save into a
                    // failure.
                    ok = s && InRange(slot) &&
                         Compressor::Compress(s->SlotFilePaths()[static_cast<size_t>(slot)]);
                }
                if (CloudSaveManager* m = self.get(); m && request == m->saveRequest_)
                    (ok ? m->saveStatus : m->saveFailed_).store(true);
            };
            // A save that cannot start uses the same flag as one that fails later, so
            // onSuccess(false) comes from Update and not from inside this callback.
            if (!s || !s->SaveSlot(slot, done)) m->saveFailed_.store(true);
        },
        [onErrorDisplayMessage](int32_t, const std::string&) {
            if (onErrorDisplayMessage) onErrorDisplayMessage(CloudSaveError::CANT_GET_CELL_LIST);
        });
}

void CloudSaveManager::OnLocalSaveCompleteCallBack(bool status) {
    if (!status) {
        // The callback is moved out and the state reset before it is called, because it may start
        // another save whose slot and callback a later reset would wipe.
        OnSaved report = std::move(currentOnSuccess);
        ResetCarriedVariables();
        if (report) report(false);
        return;
    }
    if (!InRange(currentSlot)) {
        CorvaneDebug::LogError(kTag + std::string("no pending slot to upload"));
        return;
    }
    CorvaneSDK* sdk = CorvaneSDK::instance();
    SaveManager* s = saves();
    const int slot = currentSlot;
    const size_t at = static_cast<size_t>(slot);
    const std::string path = s ? s->SlotFilePaths()[at] : "";
    // Only the name is formed here; the compressed file was already written by the completion
    // callback in SaveToCloud, before it raised saveStatus.
    const std::string transfer = GameManager::usingCompression ? path + ".gz" : path;
    if (!sdk || path.empty()) {
        CorvaneDebug::LogError(kTag + std::string("nothing to upload for slot ") +
                               std::to_string(slot));
        ResetCarriedVariables();
        return;
    }
    const uint64_t request = saveRequest_;
    engine::Ref<CloudSaveManager> self(this);
    // A copy of its own for the upload, since a later SaveToCloud may replace currentOnSuccess
    // before this upload has ended.
    OnSaved report = currentOnSuccess;
    sdk->UploadSave(
        transfer, slotToCellUploadResult[at].id, 0, static_cast<int32_t>(platform),
        [self, slot, request, report](const CloudCellUploadResult& result) {
            CloudSaveManager* m = self.get();
            if (!m) return;
            if (SaveManager* s = m->saves()) s->SaveFilePathToPref();
            // The slot keeps its cell: the next save goes into it and a sync finds it current.
            m->RecordUpload(slot, result);
            // Resets only if no newer save has begun; otherwise it would clear that save's slot
            // and callback. The finished upload is recorded and reported in both cases.
            if (request == m->saveRequest_) m->ResetCarriedVariables();
            if (report) report(true);
        },
        [self, request](int32_t code, const std::string& message) {
            CorvaneDebug::LogError(kTag + std::string("upload failed: ") + std::to_string(code) +
                                   " " + message);
            if (CloudSaveManager* m = self.get(); m && request == m->saveRequest_)
                m->ResetCarriedVariables();
        });
}
