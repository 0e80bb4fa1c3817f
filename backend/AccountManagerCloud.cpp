// The cloud saves: the slot of a save, its upload, the offline save's upload, the sync of the
// cloud's cells into the local slots, and the controller records' cloud copy.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "backend/AccountManager.h"
#include "backend/AccountManagerInternal.h"
#include "backend/CorvaneSDK.h"
#include "common/Strings.h"
#include "engine/core/Log.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "framework/AnalyticsCounters.h"
#include "framework/GameConfigs.h"
#include "framework/Installed.h"
#include "framework/MyTime.h"
#include "framework/MyUtilities.h"
#include "framework/NetworkManager.h"
#include "input/ControllerConfig.h"
#include "saves/GameSave.h"
#include "saves/StateFileCheck.h"

using Error = AccountManager::ESaveSyncingError;

namespace {

// "scheme://host[:port]" of a URL, in lower case.
std::string Origin(const std::string& url) {
    // A URL without "://" has no host part to cut out, so the whole text is compared.
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return common::Lower(url);
    // The search starts past "://", or its own slashes would end the host. With no path, query or
    // fragment the result is npos and substr keeps the whole text.
    const size_t end = url.find_first_of("/?#", scheme + 3);
    return common::Lower(url.substr(0, end));
}

// The comparison is textual: a port written out in one URL and left out in the other makes two
// different origins.
bool SameOrigin(const std::string& a, const std::string& b) {
    return Origin(a) == Origin(b);
}

// A cell's "dd/MM/yyyy HH:mm:ss" (UTC) in Unix milliseconds.
std::optional<int64_t> CellTimeMs(const std::string& text) {
    // Text that does not parse gives nullopt, which WriteSlotMetadataFrom takes as "leave the time
    // alone".
    auto dt = DateTime::ParseInvariant(text, DateTimeKind::Utc);
    if (!dt) return std::nullopt;
    return MyTime::ConvertDateTimeToUnixTime(*dt);
}

double RequestTimeout() {
    auto* sdk = CorvaneSDK::instance();
    return sdk ? sdk->requestTimeoutSeconds : engine::net::Http::kDefaultTimeoutSeconds;
}

}  // namespace

// The store is made on first use and shared from then on, so saves, uploads and the sync read and
// write the same slot data.
std::shared_ptr<GameSave> AccountManager::GameSaveManager() {
    if (!mGameSave) mGameSave = std::make_shared<GameSave>();
    return mGameSave;
}

// ---- timers

void AccountManager::UpdateCloudTimers(float dt) {
    // Time in the background does not count: both timers stand still until the app resumes.
    if (mPaused) return;
    if (mTimerSyncTimeout) {
        mTimerSyncTimeout->Update(dt);
        // The time-out is tested before the finished state, so a sync that ends in the very frame
        // the time runs out is still reported as TIMEOUT.
        if (mTimerSyncTimeout->IsDone()) {
            // The timer goes before the callback runs; a callback that registers again sets a new
            // timer, which a later reset would wipe out.
            mTimerSyncTimeout.reset();
            // Nothing of this sync may land after its time-out.
            CancelSync();
            _SetSaveSyncingError(Error::TIMEOUT);
        } else if (!IsSaveSyncing()) {
            // Here a caller still waits although no fetch or download runs, for example because it
            // registered after the sync had ended. The stored error decides which callback it
            // gets.
            mTimerSyncTimeout.reset();
            if (mSaveSyncingError == Error::FAILED)
                _SetSaveSyncingError(Error::FAILED);
            else
                _SetSaveSyncingSuccess();
        }
    }
    if (mTimerUploadSave) {
        mTimerUploadSave->Update(dt);
        if (mTimerUploadSave->IsDone()) {
            mTimerUploadSave.reset();
            auto store = GameSaveManager();
            UploadJob job;
            // A normal save goes to the cell of its own slot, so both indices are equal. The slot
            // is read when the timer fires, as are the time, language and cheat flag that
            // OnSaveCompleted stored before starting it.
            job.local = job.cloud = mSaveSlotIndex;
            job.playTime = 0;
            job.saveTime = store->GetSlotModifyTime(mSaveSlotIndex);
            job.language = store->GetSlotLanguage(mSaveSlotIndex);
            job.cheat = store->GetSlotCheatStatus(mSaveSlotIndex);
            job.retriesLeft = retries;
            StartUpload(std::move(job));
        }
    }
}

void AccountManager::OnApplicationPause(bool paused) {
    mPaused = paused;
    if (!paused) return;
    // The timers restart rather than resume. With the default of 15, an upload that was 0.1
    // seconds away goes out 15 seconds after the app is back, and a sync gets a fresh 15 seconds.
    if (mTimerSyncTimeout) mTimerSyncTimeout->SetTime(timeCountDown);
    if (mTimerUploadSave) mTimerUploadSave->SetTime(timeCountDown);
}

// ---- saves and uploads

void AccountManager::SaveGame(int slotIndex, BoolAction onSaveCompletedCallback) {
    auto store = GameSaveManager();
    slotIndex = store->ClampSlot(slotIndex);
    const int first = kSlotsPerTitle * GameConfigs::indexGame();
    // The lowest empty slot of the running title wins over a higher requested one. For title 1 the
    // slots are 3 to 5: a request for 5 with 3 taken and 4 empty saves into 4, while a request for
    // 3 stays at 3.
    for (int s = first; s < first + kSlotsPerTitle; ++s)
        if (s < slotIndex && !store->IsExist(s)) {
            slotIndex = s;
            break;
        }
    // Without a backend to upload to, a save is an offline save.
    if (IsCloudReachable())
        store->Delete(-1);
    else
        slotIndex = -1;
    // Callback and slot are stored before Save is called because OnSaveCompleted reads both, and
    // the store may answer at once. One save is tracked at a time; a later call replaces both
    // values.
    mOnSaveCompleted = std::move(onSaveCompletedCallback);
    mSaveSlotIndex = slotIndex;

    engine::Ref<AccountManager> self(this);
    auto done = [self](const SaveError& error) {
        if (!error.ok()) engine::Log::Warning("[AccountManager] the save failed: " + error.message);
        if (self) self->OnSaveCompleted(error.ok());
    };
    store->Save(slotIndex, done);
}

void AccountManager::OnSaveCompleted(bool result) {
    // A new save replaces the upload still waiting for the previous one, so two saves within the
    // delay cause a single upload, made from the newer file.
    mTimerUploadSave.reset();
    if (result) {
        auto store = GameSaveManager();
        const int s = mSaveSlotIndex;
        // The slot's details must be stored before the upload timer starts, as the upload job is
        // filled from them and not from the running game.
        store->SetSlotModifyTime(s, MyTime::CurrentUnixTime());
        store->SetSlotLanguage(s, store->CurrentSaveLanguage());
        store->SetSlotCheatStatus(s, store->CheatEnabled ? "true" : "false");
        bool uploading = false;
        if (s == -1) {
            // An offline save has no cell to go to yet. The flag remembers it for UploadLocalSave,
            // and the caller is answered right away.
            SetHasLocalSaveForReconnect(true);
        } else if (IsAuthenticated() && mListCell) {
            // The upload needs both a session and a known cell list, because _GetCellID finds the
            // slot's cell in that list. Without either, the save counts as complete once it is on
            // disk.
            mTimerUploadSave = MyTimer(kUploadDelaySeconds);
            uploading = true;
        }
        AnalyticsCounters::CountSave();
        if (uploading) return;  // the upload answers the caller
    }
    // The member is emptied before the call, so the callback runs once and may itself start
    // another save without its new callback being lost.
    if (auto callback = std::exchange(mOnSaveCompleted, nullptr)) callback(result);
}

void AccountManager::UploadLocalSave(int slotIndex, BoolAction onUploadGameSaveCompletedCallback) {
    mOnUploadLocalSaveCompleted = std::move(onUploadGameSaveCompletedCallback);
    auto store = GameSaveManager();
    UploadJob job;
    // Source and target differ here: the file and its details come from the offline slot -1, the
    // cell from slotIndex. OnUploadRecord copies the file into the local slot after the cloud has
    // accepted it.
    job.local = -1;
    job.cloud = slotIndex;
    job.playTime = 0;
    job.saveTime = store->GetSlotModifyTime(-1);
    job.language = store->GetSlotLanguage(-1);
    job.cheat = store->GetSlotCheatStatus(-1);
    job.retriesLeft = retries;
    StartUpload(std::move(job));
}

void AccountManager::StartUpload(UploadJob job) {
    auto* sdk = CorvaneSDK::instance();
    if (!sdk) {
        // The job is still finished, with false, so that the waiting caller gets its answer.
        FinishUpload(job, false);
        return;
    }
    // The cell is labelled with the slot's own language and cheat flag.
    sdk->labelUploadsWithArguments = true;
    auto store = GameSaveManager();
    // Path and checksum are read anew on each attempt, while time, language and cheat flag stay as
    // they were when the job was built.
    const std::string file = store->GetSlotPath(job.local);
    const std::string checksum = store->GetSlotChecksum(job.local);
    // The cell used by an earlier attempt comes first, then the one found by slot, and an empty id
    // if the slot has none. The offline save must look up its cloud slot: -1 would wrap to
    // position 2 in _GetCellID and pick the title's third cell.
    const std::string cellId =
        !job.cellId.empty() ? job.cellId
                            : _GetCellID(job.local >= 0 ? job.local : job.cloud).value_or("");
    engine::Ref<AccountManager> self(this);
    // Both handlers hold their own copy of the job, since this function's job is gone by the time
    // a later answer arrives.
    sdk->UploadSave_New(
        file, cellId, checksum, job.playTime, job.saveTime, job.language, job.cheat, _GetPlatform(),
        [self, job](const std::optional<GameCellDTO>& record, const std::string& cellId) {
            if (!self) return;
            // The captured job is const inside the handler, so the cell id goes into a copy that
            // OnUploadRecord then takes over.
            UploadJob next = job;
            // Tries again go to the cell this attempt used, not to yet another new one.
            if (!cellId.empty()) next.cellId = cellId;
            self->OnUploadRecord(std::move(next), record);
        },
        [self, job](int32_t code, const std::string& message) {
            if (!self) return;
            engine::Log::Warning("[AccountManager] upload failed: " + std::to_string(code) + " " +
                                 message);
            // A reported error ends the job at once. Retries are kept for answers whose file did
            // not reach the storage.
            self->FinishUpload(job, false);
        });
}

void AccountManager::OnUploadRecord(UploadJob job, const std::optional<GameCellDTO>& answer) {
    // No record, or one whose file did not reach the storage: the same upload again while
    // tries remain.
    if (!answer || answer->status == CorvaneSDK::NOT_UPLOADED) {
        if (!answer)
            engine::Log::Warning("[AccountManager] the upload was answered without a record");
        // A retry goes to the cell the first attempt created, not to yet another new one.
        if (answer && !answer->gameCellId.empty()) job.cellId = answer->gameCellId;
        // A job that starts with 3 retries makes at most 4 attempts: the count goes 3, 2, 1, 0,
        // and the next bad answer at 0 finishes it with false. Each retry is sent without a delay.
        if (job.retriesLeft >= 1) {
            --job.retriesLeft;
            StartUpload(std::move(job));
        } else {
            FinishUpload(job, false);
        }
        return;
    }
    const GameCellDTO& record = *answer;
    // UploadLocalSave can get here before a list is known. Creating one lets later saves upload
    // and lets SyncSave run.
    if (!mListCell) mListCell.emplace();
    auto it = std::find_if(mListCell->begin(), mListCell->end(), [&](const GameCellDownloadDTO& c) {
        return c.gameCellId == record.gameCellId;
    });
    // A cell not seen before goes to the end of the list, because the order of a title's cells
    // decides which slot each belongs to. Inserting elsewhere would shift the others to new slots.
    if (it == mListCell->end()) it = mListCell->insert(mListCell->end(), GameCellDownloadDTO{});
    it->gameCellId = record.gameCellId;
    it->checksum = record.checksum;
    it->dateUpdate = record.dateUpdate;
    it->lang = record.lang;
    it->cheat = record.cheat;
    it->category = record.category.empty() ? "0" : record.category;

    const int slot = job.target();
    // The record's date, language and cheat flag replace the slot's own, so the slot shows the
    // same details as its cell.
    WriteSlotMetadataFrom(slot, record.dateUpdate, record.lang, record.cheat);
    auto store = GameSaveManager();
    // The copy has to come before the checksum is read below, or the value stored as synced would
    // be that of the slot's previous file.
    if (job.offline()) store->Copy(-1, slot);
    // The slot and its cloud copy are the same from now on.
    store->SetSlotSyncedChecksum(slot, store->GetSlotChecksum(slot));
    FinishUpload(job, true);
}

void AccountManager::FinishUpload(const UploadJob& job, bool ok) {
    // Offline uploads and normal saves have separate waiting callbacks, so one kind finishing does
    // not answer the caller of the other.
    BoolAction& waiting = job.offline() ? mOnUploadLocalSaveCompleted : mOnSaveCompleted;
    if (auto callback = std::exchange(waiting, nullptr)) callback(ok);
}

void AccountManager::WriteSlotMetadataFrom(int slot, const std::string& dateUpdate,
                                           const std::string& lang, const std::string& cheat) {
    auto store = GameSaveManager();
    // A date that does not read leaves the save time to the file's own time.
    if (auto ms = CellTimeMs(dateUpdate)) store->SetSlotModifyTime(slot, *ms);
    store->SetSlotLanguage(slot, lang);
    // An empty flag leaves the stored one alone. Lower case matches the "true" and "false" that
    // OnSaveCompleted writes.
    if (!cheat.empty()) store->SetSlotCheatStatus(slot, common::Lower(cheat));
}

// ---- cells

std::vector<GameCellDownloadDTO> AccountManager::filterCell(int gameIndex) {
    // The result keeps the list's order, and position n stands for slot 3 x title + n in the
    // upload, the sync and the metadata pass. Sorting it here would tie cells to other slots.
    std::vector<GameCellDownloadDTO> out;
    if (!mListCell) return out;
    const std::string code = GameConfigs::GameCode;
    // Categories come in two forms with different counting. For gameIndex 1, one form starts with
    // the game code and ends in "2", and the other is exactly "1".
    const std::string number = std::to_string(gameIndex + 1);
    const std::string index = std::to_string(gameIndex);
    for (auto& c : *mListCell) {
        if (c.category.empty()) {
            c.category = "0";
            out.push_back(c);
            continue;
        }
        const bool byCode =
            !code.empty() && c.category.starts_with(code) && c.category.ends_with(number);
        if (byCode || c.category == index) out.push_back(c);
    }
    return out;
}

std::optional<std::string> AccountManager::_GetCellID(int index) {
    auto cells = filterCell(GameConfigs::indexGame());
    // The remainder is made non-negative before the cast: in C++ -1 % 3 is -1, which would become
    // a huge size_t. Slot 5 gives position 2, and so does -1. The title comes from the running
    // game, not from the index.
    const size_t i =
        static_cast<size_t>(((index % kSlotsPerTitle) + kSlotsPerTitle) % kSlotsPerTitle);
    if (i < cells.size() && !cells[i].gameCellId.empty()) return cells[i].gameCellId;
    return std::nullopt;
}

std::optional<GameCellDownloadDTO> AccountManager::_GetCell(int index) const {
    // This index counts through the whole cached list across titles, unlike the slot index that
    // _GetCellID takes.
    if (!mListCell || index < 0 || static_cast<size_t>(index) >= mListCell->size())
        return std::nullopt;
    return (*mListCell)[static_cast<size_t>(index)];
}

int AccountManager::_GetPlatform() {
    switch (engine::Application::platform()) {
        case engine::RuntimePlatform::IPhonePlayer:
            return static_cast<int>(PlatformOS::iOS);
        case engine::RuntimePlatform::Android:
            return static_cast<int>(PlatformOS::Android);
        default:
            return static_cast<int>(PlatformOS::PC);
    }
}

void AccountManager::_DeleteFileSave(const std::optional<std::string>& cellID) {
    auto* sdk = CorvaneSDK::instance();
    // A slot without a cell passes nullopt, and then there is nothing to delete. The cached list
    // is not changed by a deletion; it follows with the next fetch.
    if (!cellID || !sdk) return;
    sdk->DeleteSave_New(
        *cellID, [](const GameCellDTO&) { engine::Log::Info("[AccountManager] cell deleted"); },
        [](int32_t code, const std::string& message) {
            engine::Log::Warning("[AccountManager] cell not deleted: " + std::to_string(code) +
                                 " " + message);
        });
}

bool AccountManager::HasLocalSaveForReconnect() {
    // The flag alone is not enough: SaveGame deletes the offline slot without clearing the flag,
    // so the file has to be there too.
    return engine::Prefs::GetInt(HAS_LOCAL_SAVE_FOR_RECONNECT, 0) == 1 &&
           GameSaveManager()->IsExist(-1);
}

void AccountManager::SetHasLocalSaveForReconnect(bool value) {
    engine::Prefs::SetInt(HAS_LOCAL_SAVE_FOR_RECONNECT, value ? 1 : 0);
}

// ---- sync

bool AccountManager::IsSaveSyncing() const {
    // The list fetch counts as syncing as well. Otherwise UpdateCloudTimers would take the sync
    // for finished before its first download began.
    return cloud_->fetching || std::any_of(mIsDownloadingSaves.begin(), mIsDownloadingSaves.end(),
                                           [](bool b) { return b; });
}

void AccountManager::SetIsSaveSyncing(bool value) {
    // This touches the flags and nothing else; CancelSync is what stops the requests and voids
    // their answers.
    if (!value) std::fill(mIsDownloadingSaves.begin(), mIsDownloadingSaves.end(), false);
}

void AccountManager::RegisterSaveSyncingCallback(SyncSucceeded onSuccess, SyncFailed onFail,
                                                 float timeout) {
    mOnSaveSyncingSuccessed = std::move(onSuccess);
    mOnSaveSyncingFailed = std::move(onFail);
    // The timer also marks a waiting caller. If no sync is running at the next UpdateCloudTimers,
    // the caller is answered then, so SyncSave belongs in the same frame as the registration.
    mTimerSyncTimeout = MyTimer(timeout);
}

void AccountManager::_SetSaveSyncingError(ESaveSyncingError error) {
    mSaveSyncingError = error;
    // Both callbacks are taken out before the call: a registration gets one outcome, and the
    // callback may register again for another sync.
    auto onFail = std::exchange(mOnSaveSyncingFailed, nullptr);
    mOnSaveSyncingSuccessed = nullptr;
    if (onFail) onFail(error);
}

void AccountManager::_SetSaveSyncingSuccess() {
    mSaveSyncingError = Error::NONE;
    auto onSuccess = std::exchange(mOnSaveSyncingSuccessed, nullptr);
    mOnSaveSyncingFailed = nullptr;
    if (onSuccess) onSuccess();
}

void AccountManager::CancelSync() {
    // Raising the generation voids answers still on their way. The list fetch has no handle here,
    // so this number is all that keeps its late answer from starting downloads.
    ++cloud_->generation;
    cloud_->downloads.clear();  // their handles cancel them
    cloud_->fetching = false;
    std::fill(mIsDownloadingSaves.begin(), mIsDownloadingSaves.end(), false);
}

void AccountManager::SyncSave(bool needCellSync) {
    if (!mListCell) return;
    // The old sync is cancelled before the state is cleared and the generation read, so its
    // answers can neither mark slots nor set the failed flag of the new one.
    CancelSync();
    mSaveSyncingError = Error::NONE;
    mIsNeedUpdateCellList = false;
    cloud_->failed = false;
    cloud_->matched.clear();
    const uint64_t generation = cloud_->generation;
    if (!needCellSync) {
        StartDownloads(generation);
        return;
    }
    // The list is fetched again before any slot is touched.
    auto* sdk = CorvaneSDK::instance();
    if (!sdk) {
        mIsNeedUpdateCellList = true;
        _SetSaveSyncingError(Error::FAILED);
        return;
    }
    // This is set before the request goes out, so that an immediate answer can clear it again.
    cloud_->fetching = true;
    engine::Ref<AccountManager> self(this);
    sdk->GetGameCellList_New(
        [self, generation](const std::vector<GameCellDownloadDTO>& cells) {
            if (!self || self->cloud_->generation != generation) return;
            self->cloud_->fetching = false;
            self->mListCell = cells;
            self->StartDownloads(generation);
        },
        [self, generation](int32_t code, const std::string& message) {
            if (!self || self->cloud_->generation != generation) return;
            engine::Log::Warning("[AccountManager] cell list not fetched: " + std::to_string(code) +
                                 " " + message);
            self->cloud_->fetching = false;
            self->mIsNeedUpdateCellList = true;
            // The time-out timer may still be set. The next UpdateCloudTimers drops it, and as the
            // callback has been taken out by then, the caller is not told twice.
            self->_SetSaveSyncingError(Error::FAILED);
        });
}

void AccountManager::StartDownloads(uint64_t generation) {
    auto store = GameSaveManager();
    const int titles = GameConfigs::numberRomInBundle();
    // The clamp keeps a negative title count from turning into a huge size. Two titles give 6
    // flags, one for each slot.
    const size_t slots = static_cast<size_t>(kSlotsPerTitle * std::max(titles, 0));
    if (mIsDownloadingSaves.size() < slots) mIsDownloadingSaves.resize(slots, false);
    for (int r = 0; r < titles; ++r) {
        auto cells = filterCell(r);
        if (cells.size() > static_cast<size_t>(kSlotsPerTitle))
            engine::Log::Warning("[AccountManager] title " + std::to_string(r) + " has " +
                                 std::to_string(cells.size()) +
                                 " cloud cells; those past the third have no slot");
        const size_t n = std::min(cells.size(), static_cast<size_t>(kSlotsPerTitle));
        for (size_t i = 0; i < n; ++i) {
            const GameCellDownloadDTO& cell = cells[i];
            // The second cell of title 1 belongs to slot 3 x 1 + 1 = 4.
            const int slot = kSlotsPerTitle * r + static_cast<int>(i);
            const std::string local = store->GetSlotChecksum(slot);
            // Two empty checksums also count as equal: there is neither a local file nor a cloud
            // file, so nothing is downloaded and the slot is not marked as matched.
            if (common::EqualsNoCase(local, cell.checksum)) {
                if (!local.empty()) {
                    // A slot that already equals its cell needs no download but still gets the
                    // cell's details in MetadataPass. Storing the synced checksum lets
                    // InstallDownload notice later local changes.
                    cloud_->matched.insert(slot);
                    store->SetSlotSyncedChecksum(slot, local);
                }
                continue;
            }
            // Nothing stored in the cloud yet: the local file stays.
            if (cell.url.empty()) continue;
            // A copy that cannot be checked is not brought in.
            if (cell.checksum.empty()) {
                engine::Log::Warning("[AccountManager] the cloud copy of slot " +
                                     std::to_string(slot) + " has no checksum; not downloaded");
                cloud_->failed = true;
                continue;
            }
            if (!CorvaneSDK::IsAllowedServerUrl(cell.url) || !cloud_->http) {
                engine::Log::Warning("[AccountManager] refused the download address of a cell");
                // A refused cell makes the whole sync end as FAILED, yet the other slots are still
                // brought in.
                cloud_->failed = true;
                continue;
            }
            mIsDownloadingSaves[static_cast<size_t>(slot)] = true;
            auto request = engine::net::HttpRequest::Get(cell.url);
            request.Timeout(RequestTimeout());
            request.httpsOnly = true;
            // The cap is the state check's own limit, so an oversized answer need not be held in
            // memory just to be refused.
            request.maxResponseBytes = StateFileCheck::kMaxStateFileBytes;
            // The handler may hold a plain this because the handle lives in cloud_, which the
            // account owns, and dropping the handle cancels the request. The cell is captured by
            // value since the list of cells ends with this loop.
            cloud_->downloads[slot] = cloud_->http->SendScoped(
                std::move(request),
                [this, generation, slot, cell](const engine::net::HttpResponse& r) {
                    // The file itself, from where the cell says it is.
                    const bool ok = !r.failed() && r.status == 200 && SameOrigin(r.url, cell.url);
                    if (!ok)
                        engine::Log::Warning("[AccountManager] the download of slot " +
                                             std::to_string(slot) + " failed: " +
                                             (r.failed() ? r.errorText()
                                                         : "HTTP " + std::to_string(r.status) +
                                                               " from " + Origin(r.url)));
                    OnDownloadDone(generation, slot, cell, ok, r.body);
                });
        }
    }
    // With no download started, no OnDownloadDone will come to end the sync, so it ends here.
    // Otherwise the last download does it.
    if (cloud_->downloads.empty()) FinishSync();
}

bool AccountManager::InstallDownload(int slot, const GameCellDownloadDTO& cell,
                                     const std::string& bytes) {
    auto store = GameSaveManager();
    const std::string where = "[AccountManager] the cloud copy of slot " + std::to_string(slot);
    std::string why;
    // The content is checked before anything is written. The division gives the title: slot 4
    // belongs to title 4 / 3 = 1.
    if (!StateFileCheck::IsStateOfTitle(bytes, slot / kSlotsPerTitle, &why)) {
        engine::Log::Warning(where + " is refused: " + why);
        return false;
    }
    const std::string path = store->GetSlotPath(slot);
    // The download is written beside the slot's file, which stays untouched until the checks have
    // passed.
    const std::string temp = path + ".download";
    bool ok = engine::Files::WriteAtomic(temp, bytes);
    if (ok) {
        // The hash is taken from the file on disk rather than from the bytes in memory, so a bad
        // write is caught too.
        auto md5 = MyClasses::MyUtilities::HashMD5Hex(temp);
        ok = md5 && common::EqualsNoCase(*md5, cell.checksum);
        if (!ok) engine::Log::Warning(where + " does not match its checksum");
    }
    // A local save that changed since the last sync is not lost to the cloud's copy.
    if (ok) {
        const std::string local = store->GetSlotChecksum(slot);
        // A local file equal to the last synced one already had its copy in the cloud and may be
        // replaced. If A was synced, the slot now holds B and the cloud has C, then B is kept
        // aside before C moves in.
        if (!local.empty() && !common::EqualsNoCase(local, store->GetSlotSyncedChecksum(slot))) {
            const std::string kept = store->KeepAside(slot);
            if (kept.empty()) {
                engine::Log::Warning(where +
                                     " is not taken: the changed local save could not "
                                     "be kept aside");
                ok = false;
            } else {
                engine::Log::Warning("[AccountManager] slot " + std::to_string(slot) +
                                     " changed since its last sync; the local save is kept as " +
                                     kept);
            }
        }
    }
    // The move comes last, after the checks and the keeping aside. On failure at any step the
    // temporary file is removed.
    if (ok) ok = engine::Files::Move(temp, path);
    if (!ok) engine::Files::Delete(temp);
    // The cell's checksum is recorded once the file is in place; recorded earlier, a failed move
    // would leave it describing a file the slot does not hold.
    if (ok) store->SetSlotSyncedChecksum(slot, cell.checksum);
    return ok;
}

void AccountManager::OnDownloadDone(uint64_t generation, int slot, const GameCellDownloadDTO& cell,
                                    bool ok, const std::string& bytes) {
    // This answer belongs to a cancelled sync, and touching the map or flags would disturb the one
    // now running.
    if (generation != cloud_->generation) return;
    // The entry goes first because an empty map is the sign, further down, that this was the last
    // download.
    cloud_->downloads.erase(slot);
    if (static_cast<size_t>(slot) < mIsDownloadingSaves.size())
        mIsDownloadingSaves[static_cast<size_t>(slot)] = false;
    if (ok && InstallDownload(slot, cell, bytes)) {
        cloud_->matched.insert(slot);
    } else {
        // The slot keeps its local file.
        engine::Log::Warning("[AccountManager] the save of slot " + std::to_string(slot) +
                             " could not be brought from the cloud");
        // One bad slot does not stop the others; the failure is remembered and reported when the
        // last download is done.
        cloud_->failed = true;
    }
    if (!cloud_->downloads.empty()) return;
    FinishSync();
}

void AccountManager::MetadataPass() {
    auto store = GameSaveManager();
    for (int slot : cloud_->matched) {
        if (!store->IsExist(slot)) continue;
        // The slot is turned back into title and position: slot 4 is position 1 of title 1. The
        // cell is looked up again because matched holds slot numbers alone.
        auto cells = filterCell(slot / kSlotsPerTitle);
        const size_t i = static_cast<size_t>(slot % kSlotsPerTitle);
        if (i >= cells.size()) continue;
        const GameCellDownloadDTO& cell = cells[i];
        WriteSlotMetadataFrom(slot, cell.dateUpdate, cell.lang, cell.cheat);
        // Uploads send a play time of 0, so a synced slot is given the same value.
        store->SetSlotPlaytime(slot, 0);
    }
}

void AccountManager::FinishSync() {
    // This runs even after a failure, so that the slots that did match get their details.
    MetadataPass();
    if (cloud_->failed) {
        // The timer goes before the callback, which may register for a retry and set a new one.
        mTimerSyncTimeout.reset();
        _SetSaveSyncingError(Error::FAILED);
        return;
    }
    mSaveSyncingError = Error::NONE;
    // With no caller registered the result just stays stored, and one that registers later is
    // answered from it by UpdateCloudTimers.
    if (mOnSaveSyncingSuccessed) {
        mTimerSyncTimeout.reset();
        _SetSaveSyncingSuccess();
    }
}

// ---- controller records and their cloud copy

namespace {
// The live account as the owner of the input layer's controller records.
class ControllerConfigOwner : public IControllerConfigOwner {
public:
    engine::Ref<AccountManager> account;
    std::shared_ptr<ControllerConfig> ControllerConfigManager() override {
        // Once the account is gone the input layer gets null instead of a dangling pointer.
        return account ? account->ControllerConfigManager() : nullptr;
    }
};
// The object is global because Installed is handed its address, which has to stay valid
// independently of the account's lifetime.
ControllerConfigOwner g_controllerConfigOwner;
}  // namespace

std::shared_ptr<ControllerConfig> AccountManager::ControllerConfigManager() {
    if (!mControllerConfig) mControllerConfig = std::make_shared<ControllerConfig>();
    return mControllerConfig;
}

void AccountManager::InstallControllerConfigOwner() {
    // The account is set before the owner is installed, so a request made right after finds it.
    g_controllerConfigOwner.account = engine::Ref<AccountManager>(this);
    Installed<IControllerConfigOwner>::Set(&g_controllerConfigOwner, this);
}

void AccountManager::SaveControllerConfig() {
    auto* sdk = CorvaneSDK::instance();
    const std::string path = ControllerConfig::FILE_PATH();
    // The file is both the local copy and the source of the upload, so it must be written first.
    // Without the SDK the records are still kept locally.
    if (!engine::Files::WriteAtomic(path, ControllerConfigManager()->SaveJSON().dump())) {
        engine::Log::Warning("[AccountManager] controller records not written");
        return;
    }
    if (!sdk) return;
    sdk->UploadControllerConfig(
        path, sdk->ControllerConfigID(),
        [](const CloudControllerConfigUploadResult&) {
            engine::Log::Info("[AccountManager] controller records uploaded");
        },
        [](int32_t code, const std::string& message) {
            engine::Log::Warning("[AccountManager] controller records not uploaded: " +
                                 std::to_string(code) + " " + message);
        });
}

void AccountManager::LoadControllerConfig() {
    auto* sdk = CorvaneSDK::instance();
    if (!sdk) return;
    // The cached record is reused while the game data id is the same; after a change of id it
    // would point to another session's file, so it is asked for again.
    if (mCloudControllerConfig && mCloudControllerConfig->gameDataId == sdk->GameDataID()) {
        DownloadControllerConfig(mCloudControllerConfig->fileUrl);
        return;
    }
    engine::Ref<AccountManager> self(this);
    sdk->GetControllerCongifInfo(
        sdk->ControllerConfigID(),
        [self](const CloudControllerConfigResult& record) {
            if (!self) return;
            self->mCloudControllerConfig = record;
            self->DownloadControllerConfig(record.fileUrl);
        },
        [self](int32_t code, const std::string& message) {
            if (!self) return;
            // This code leads to writing and uploading the local records; other codes are logged
            // and change nothing.
            if (code == 147) {
                self->SaveControllerConfig();
                return;
            }
            engine::Log::Warning("[AccountManager] controller records not found: " +
                                 std::to_string(code) + " " + message);
        });
}

void AccountManager::DownloadControllerConfig(const std::string& url) {
    if (url.empty() || !cloud_->http) return;
    if (!CorvaneSDK::IsAllowedServerUrl(url)) {
        engine::Log::Warning("[AccountManager] refused the controller records' address");
        return;
    }
    auto request = engine::net::HttpRequest::Get(url);
    request.Timeout(RequestTimeout());
    request.httpsOnly = true;
    engine::Ref<AccountManager> self(this);
    cloud_->http->Send(
        std::move(request),
        [self](const engine::net::HttpResponse& r) {
            if (!self || r.failed() || r.body.empty()) return;
            // Only records that read are kept.
            auto json = nlohmann::ordered_json::parse(r.body, nullptr, false);
            // Parsing runs with exceptions off, so broken text gives a discarded value, which is
            // not an object and is refused here along with arrays and plain values.
            if (!json.is_object()) {
                engine::Log::Warning("[AccountManager] downloaded controller records do not read");
                return;
            }
            // The file is written before the records in memory change. If the write fails, both
            // keep their old content and still agree.
            if (!engine::Files::WriteAtomic(ControllerConfig::FILE_PATH(), r.body)) return;
            self->ControllerConfigManager()->LoadJSON(json);
        },
        this);
}
