#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "saves/SaveStateCompleted.h"

// The local store of save slots. Title g (GameConfigs::indexGame) owns slots 3g, 3g+1 and 3g+2;
// slot -1 is the offline slot of the selected title. Slot files live under "Save/" (or
// "Save_Underage/" for an under-age user) in the data directory; each slot's save time, ROM
// language, cheat flag and playtime are kept in the preference store under keys shared by both
// folders. The files' contents belong to the core: the store only names, tests, hashes, copies
// and deletes them. It also carries the state to load and the cheat flag from the menus into
// the next play session.
//
// One store per process, created and owned by the account (ISaveAccount::GameSaveManager) and
// fetched from there by Instance(). The running session's host writes the slot files
// (IStateWriter). Main thread only.
class GameSave {
public:
    static constexpr int MAX_SLOT = 3;
    static constexpr const char* kSaveFolder = "Save";
    static constexpr const char* kUnderageSaveFolder = "Save_Underage";
    static constexpr const char* kSaveExtension = ".sav";
    static constexpr const char* kBramSuffix = "Bram.sav";
    static constexpr const char* key_save_time = "Save_Savetime_";
    static constexpr const char* key_save_language = "Save_Language_";
    static constexpr const char* key_save_cheat = "Save_Cheat_";
    static constexpr const char* key_save_playtime = "Save_Playtime_";
    static constexpr const char* key_last_cloud_save_time = "key_last_cloud_save_time_";
    // The checksum the slot had when it was last synced with or uploaded to the cloud.
    static constexpr const char* key_synced_checksum = "Save_SyncedChecksum_";
    static constexpr const char* kBackupInfix = ".backup-";
    static constexpr const char* kCloudTimeFormat = "dd/MM/yyyy HH:mm:ss";
    static constexpr const char* kLogTag = "SAVELOAD";

    // The account's store, remembered on the first call that finds one; null while no account
    // is installed and none was remembered.
    static GameSave* Instance();

    // "<data>/Save/" or "<data>/Save_Underage/" by the account's age class, fixed (and the
    // folder created) on first use.
    std::string RootPath();
    // MAX_SLOT slots for each title of the bundle.
    int totalSlot() const;
    // A slot number held to [-1, totalSlot() - 1].
    int ClampSlot(int slot) const;
    // Saves of the selected title (slots 3g..3g+2 that exist).
    int CountSave();
    // The slot's file exists and holds at least one byte.
    bool IsExist(int slot);
    std::string GetSlotPath(int slot);
    // The selected title's backup RAM, shared by its slots.
    std::string GetBramSlotPath();
    // MD5 of the slot's file as 32 upper-case hexadecimal digits; "" when the slot is empty.
    std::string GetSlotChecksum(int slot);

    // The ROM language of saves (GameConfigs::ROMLanguageCode).
    std::string CurrentSaveLanguage() const;
    void SetCurrentSaveLanguage(const std::string& code);

    // Save time in Unix milliseconds; writing it calls OnSaveUpdateTimeChanged.
    void SetSlotModifyTime(int slot, int64_t unixMs);
    // From "dd/MM/yyyy HH:mm:ss" read as UTC; false (nothing stored) when it does not read so.
    bool SetSlotModifyTime(int slot, const std::string& utcText);
    // The stored time; when none (or "0") is stored, the slot file's last-write time (0 without
    // a file). The fallback is not written back.
    int64_t GetSlotModifyTime(int slot);
    // An empty code is stored as "EN".
    void SetSlotLanguage(int slot, const std::string& languageCode);
    std::string GetSlotLanguage(int slot);
    // Stored as given; writers pass "true" or "false".
    void SetSlotCheatStatus(int slot, const std::string& status);
    // True exactly for the stored text "true".
    bool GetSlotCheatStatus(int slot);
    void SetSlotPlaytime(int slot, int minutes);
    int GetSlotPlaytime(int slot);
    void SetLastCloudSaveTimeOfSlot(int slot, int64_t unixMs);
    int64_t GetLastCloudSaveTimeOfslot(int slot);
    // "" when the slot was never synced or uploaded.
    void SetSlotSyncedChecksum(int slot, const std::string& checksum);
    std::string GetSlotSyncedChecksum(int slot);

    // Has the running session's core write the slot's file; the callback gets the core's
    // answer. Without a running session nothing is written: the callback gets kNoSession and
    // Save returns false.
    bool Save(int slot, SaveStateCompleted callback);
    void Delete(int slot);
    // Replaces the target's file by a copy of the source's; a missing source changes nothing.
    void Copy(int sourceSlot, int targetSlot);
    void Move(int sourceSlot, int targetSlot);
    // Copies the slot's file beside it as "<file>.backup-<UTC yyyyMMdd-HHmmss>" (a number is
    // added when that name is taken); the copy's path, or "" when there is no file or it could
    // not be copied.
    std::string KeepAside(int slot);
    // The one-time copy of "Save" into "Save_Underage", only for an under-age user.
    void CopyFolderSaveToSaveUnderage();
    // When "Save" exists and "Save_Underage" does not: creates it and copies every file
    // directly in "Save" into it under the same name.
    void CopyFolderSaveToSaveUnderAge();

    // The state the next play session loads after its ROM starts; "" for a fresh start. The
    // session host clears it once loaded.
    const std::string& CurFilePath() const { return mCurFilePath; }
    void SetCurFilePath(std::string path) { mCurFilePath = std::move(path); }

    // The running session used an in-game reward that changed the console's memory.
    bool CheatEnabled = false;
    // One listener of save-time writes (the slot dialog while it is shown).
    std::function<void()> OnSaveUpdateTimeChanged;

    // The account's age class (ISaveAccount::AgeType: 0 under-age, 1 mid-age, 2 over-age or
    // no age entered); 2 while no account is installed.
    static int AccountAgeClass();

    // The failure codes of Save (errno values): no session runs, or the core did not write.
    static constexpr int kNoSession = ENODEV;
    static constexpr int kNotWritten = EIO;

    // Forgets the remembered store (tests: each has its own data directory).
    static void ResetForTesting();

private:
    std::string SlotFileName(int slot) const;
    static std::string Key(const char* prefix, int slot);
    int64_t StoredTimeOrFileTime(const char* prefix, int slot);

    std::string mRootPath;
    std::string mCurFilePath;

    static inline std::shared_ptr<GameSave> mInstance;
};
