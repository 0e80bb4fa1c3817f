/*
 * Keeps one save path per slot and writes each save in two stages. SaveSlot makes the slot folder
 * and has the host write a ".new" file; on completion Finish moves it to the final path, clears
 * away the replaced picture and any older save, records the path and stores the list in the
 * preferences. A failure up to the move leaves the recorded path as it was. LoadFilePathFromPref,
 * run by Start, sizes the list to MAX_SLOT entries, and the methods that index by slot rely on
 * that size.
 */
#include "toolkit/SaveManager.h"

#include <algorithm>
#include <cerrno>

#include "engine/core/Log.h"
#include "engine/gfx/Texture2D.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "toolkit/SaveGameUtils.h"

namespace {

constexpr const char* kNewSuffix = ".new";

// Guards the casts to size_t, where a negative slot would become a huge index.
bool InRange(int slot) {
    return slot >= 0 && slot < SaveManager::MAX_SLOT;
}

}  // namespace

void SaveManager::Awake() {
    CorvaneMonoSingleton<SaveManager>::Awake();
}

void SaveManager::Start() {
    mScreenshot = engine::Texture2D::Create(WIDTH, HEIGHT, engine::TextureFormat::RGB24);
    mLoadFilePath.clear();
    LoadFilePathFromPref();
    // A host that woke before this start keeps its registration.
}

void SaveManager::SetSlotFilePath(int slot, std::string path) {
    if (InRange(slot)) mSlotFilePaths[static_cast<size_t>(slot)] = std::move(path);
}

void SaveManager::LoadFilePathFromPref() {
    // Filling the list with empty paths first means that an unset preference leaves it at full
    // size with every slot free.
    mSlotFilePaths.assign(MAX_SLOT, "");
    const std::string stored = engine::Prefs::GetString(slots_key, "");
    if (stored.empty()) return;
    auto paths = SaveGameUtils::StringArrayDeserialize(stored);
    if (paths.size() != static_cast<size_t>(MAX_SLOT))
        CorvaneDebug::Log("[SaveManager] slots_key holds " + std::to_string(paths.size()) +
                          " paths");
    // Missing entries are padded with empty paths and surplus ones dropped, so each index below
    // MAX_SLOT stays valid.
    paths.resize(MAX_SLOT);
    mSlotFilePaths = std::move(paths);
}

void SaveManager::SaveFilePathToPref() {
    engine::Prefs::SetString(slots_key, SaveGameUtils::StringArraySerialize(mSlotFilePaths));
}

void SaveManager::CheckSlots() {
    // A save file that has disappeared frees its slot in memory; this method does not write the
    // preference.
    for (auto& path : mSlotFilePaths)
        if (!path.empty() && !SaveGameUtils::IsFileExist(path)) path.clear();
}

int SaveManager::NumberOfSaves() {
    // Stale paths are cleared first so that only files still present count, which means that
    // counting can change the list.
    CheckSlots();
    int n = 0;
    for (const auto& path : mSlotFilePaths) n += path.empty() ? 0 : 1;
    return n;
}

bool SaveManager::DeleteSlot(int slot) {
    if (!InRange(slot)) return false;
    std::string& path = mSlotFilePaths[static_cast<size_t>(slot)];
    // A slot without a file counts as deleted, since only its path is left to clear.
    bool deleted = true;
    if (SaveGameUtils::IsFileExist(path)) {
        const std::string shot = SaveGameUtils::ScreenshotPath(path);
        // A path without ".sav" comes back unchanged; the comparison keeps the save from being
        // deleted as its own picture, after which the real delete would report failure.
        if (shot != path) SaveGameUtils::DeleteFile(shot);
        deleted = SaveGameUtils::DeleteFile(path);
    }
    path.clear();
    return deleted;
}

// An empty filepath matches the first unused slot, and among duplicates the lowest slot wins.
int SaveManager::FilepathToSlot(const std::string& filepath) const {
    for (int i = 0; i < MAX_SLOT; ++i)
        if (mSlotFilePaths[static_cast<size_t>(i)] == filepath) return i;
    return -1;
}

bool SaveManager::SaveScreenshot(const std::string& filepath) {
    ISaveManagerHost* host = corvaneManager.get();
    if (!host) {
        CorvaneDebug::LogError("[SaveManager] no session host for the screenshot");
        return false;
    }
    // Covers a call made before Start has created the texture.
    if (!mScreenshot)
        mScreenshot = engine::Texture2D::Create(WIDTH, HEIGHT, engine::TextureFormat::RGB24);
    const std::vector<uint8_t>& frame = host->GetRawImgData();
    // Assigning a frame of another size would resize the buffer, and later checks would then
    // compare with the wrong length.
    if (frame.size() != mFrameBuffer.size()) {
        CorvaneDebug::LogError("[SaveManager] the host's frame is not 320 x 240 RGB");
        return false;
    }
    mFrameBuffer = frame;
    if (!mScreenshot->LoadRawTextureData(mFrameBuffer)) return false;
    mScreenshot->Apply();
    const std::vector<uint8_t> png = mScreenshot->EncodeToPNG();
    const std::string target = SaveGameUtils::ScreenshotPath(filepath);
    common::Error err;
    // Testing for an empty encoding first keeps a failed encode from replacing an existing picture
    // with an empty file.
    if (png.empty() || !engine::Files::WriteAtomic(target, png, &err)) {
        CorvaneDebug::LogError("[SaveManager] the screenshot was not written: " + err.message);
        return false;
    }
    return true;
}

bool SaveManager::SaveSlot(int slot, SaveStateCompleted callback) {
    ISaveManagerHost* host = corvaneManager.get();
    if (!InRange(slot) || !host) {
        engine::Log::Warning("[SaveManager] slot " + std::to_string(slot) +
                             (host ? " does not exist" : " not saved: no session host"));
        return false;
    }
    if (!SaveGameUtils::CreateSlotDirectory(0, slot)) {
        engine::Log::Warning("[SaveManager] cannot make the folder of slot " +
                             std::to_string(slot));
        return false;
    }
    // Slot 2 gets 2/2.sav in the game folder, and the host writes to 2/2.sav.new beside it.
    const std::string path = SaveGameUtils::GetFullFilePath(std::to_string(slot), 0, slot);
    const std::string written = path + kNewSuffix;
    // A leftover from an interrupted save would otherwise pass the existence check in Finish even
    // if the host wrote nothing.
    engine::Files::Delete(written);
    // The reference is tested when the save completes, so a manager destroyed meanwhile is not
    // called; the written file is then discarded, but the caller still gets the result.
    engine::Ref<SaveManager> self(this);
    host->SaveGame(written, [self, slot, path, written, callback](const SaveError& result) {
        if (auto* manager = self.get()) {
            manager->Finish(slot, path, written, result, callback);
            return;
        }
        engine::Files::Delete(written);
        if (callback) callback(result);
    });
    // True means that the save was handed to the host; its success or failure arrives through the
    // callback.
    return true;
}

void SaveManager::Finish(int slot, const std::string& path, const std::string& written,
                         const SaveError& result, const SaveStateCompleted& callback) {
    SaveError outcome = result;
    // Each check runs only while the outcome is still ok, so the first failure is the one reported
    // and a missing file never reaches the move.
    if (outcome.ok() && !SaveGameUtils::IsFileExist(written))
        outcome = {EIO, "the core reported a save but wrote no file"};
    if (outcome.ok() && !engine::Files::Move(written, path))
        outcome = {EIO, "cannot put the new save in place of " + path};
    if (!outcome.ok()) {
        engine::Files::Delete(written);
        engine::Log::Warning("[SaveManager] slot " + std::to_string(slot) +
                             " keeps its earlier save: " + outcome.message);
        if (callback) callback(outcome);
        return;
    }
    // The earlier screenshot showed the replaced state; a save this slot kept elsewhere goes
    // too (unless another slot names it).
    const std::string shot = SaveGameUtils::ScreenshotPath(path);
    if (shot != path) engine::Files::Delete(shot);
    std::string& previous = mSlotFilePaths[static_cast<size_t>(slot)];
    // The count includes this slot's own entry, so 1 means that no other slot names the file.
    const auto named = std::count(mSlotFilePaths.begin(), mSlotFilePaths.end(), previous);
    if (!previous.empty() && previous != path && named == 1) {
        const std::string oldShot = SaveGameUtils::ScreenshotPath(previous);
        if (oldShot != previous) SaveGameUtils::DeleteFile(oldShot);
        SaveGameUtils::DeleteFile(previous);
    }
    // previous refers to the list entry itself, so the old files have to be dealt with before this
    // line and the list stored after it.
    previous = path;
    SaveFilePathToPref();
    mLastSaveSlot = slot;
    // The callback comes last, so code run from it finds the path list and last slot already
    // updated.
    if (callback) callback(outcome);
}
