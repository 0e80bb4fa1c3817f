/*
 * Maps slot numbers to files and preference keys. The file methods go through GetSlotPath, which
 * clamps the slot and joins its name to the folder that RootPath chooses once; the metadata
 * methods build their key from the number as given. The two sides are independent: Copy, Move and
 * Delete leave the preferences alone, so a caller moving a save has to carry its time, language
 * and other values over itself. Writing a state is handed to the installed IStateWriter.
 */
#include "saves/GameSave.h"

#include <charconv>
#include <ctime>

#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "framework/CorvaneDebug.h"
#include "framework/GameConfigs.h"
#include "framework/Installed.h"
#include "framework/MyTime.h"
#include "framework/MyUtilities.h"
#include "framework/StringFormat.h"
#include "saves/SaveGameUtils.h"
#include "saves/SaveSeams.h"

using engine::Files;
using engine::Prefs;

namespace {

// The whole text must be a number: empty text, "12x", a leading blank or a value too large for 64
// bits gives nullopt.
std::optional<int64_t> ParseInt64(const std::string& text) {
    int64_t v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace

GameSave* GameSave::Instance() {
    // The store is shared with the account, so it stays alive here if the account lets go of it. A
    // null answer is not remembered, and the next call asks again.
    if (!mInstance)
        if (auto* account = Installed<ISaveAccount>::Get()) mInstance = account->GameSaveManager();
    return mInstance.get();
}

void GameSave::ResetForTesting() {
    mInstance.reset();
}

int GameSave::AccountAgeClass() {
    auto* account = Installed<ISaveAccount>::Get();
    return account ? account->AgeType() : static_cast<int>(GameConfigs::TYPE_AGE::overage);
}

std::string GameSave::RootPath() {
    // The age class is read once; a later change does not move an existing store to the other
    // folder.
    if (mRootPath.empty()) {
        const char* folder = AccountAgeClass() == 0 ? kUnderageSaveFolder : kSaveFolder;
        mRootPath = Files::DataPath().string() + "/" + folder + "/";
    }
    // Checked on each call, so a folder deleted while the program runs is created again. On
    // failure the path is still returned and the file operation that follows fails in its own way.
    if (!Files::IsDirectory(mRootPath) && !Files::CreateDirectory(mRootPath))
        CorvaneDebug::LogError(kLogTag, "cannot create the save folder " + mRootPath);
    return mRootPath;
}

int GameSave::totalSlot() const {
    return MAX_SLOT * GameConfigs::numberRomInBundle();
}

int GameSave::ClampSlot(int slot) const {
    const int last = totalSlot() - 1;
    if (slot > last) slot = last;
    if (slot < -1) slot = -1;
    return slot;
}

std::string GameSave::SlotFileName(int slot) const {
    // Numbered slots are unique across titles, so the number is name enough. Slot -1 is shared by
    // number, so the game code and the title's index plus one keep the files apart.
    if (slot < 0)
        return "-1" + GameConfigs::GameCode + std::to_string(GameConfigs::indexGame() + 1) +
               kSaveExtension;
    return std::to_string(slot) + kSaveExtension;
}

std::string GameSave::GetSlotPath(int slot) {
    // With three titles there are 9 slots, so slot 12 is held to 8 and gives "8.sav", while -5
    // gives the offline slot.
    return RootPath() + SlotFileName(ClampSlot(slot));
}

std::string GameSave::GetBramSlotPath() {
    return RootPath() + std::to_string(GameConfigs::indexGame() + 1) + kBramSuffix;
}

bool GameSave::IsExist(int slot) {
    const std::string path = GetSlotPath(slot);
    return Files::IsFile(path) && SaveGameUtils::GetFileSize(path) > 0;
}

int GameSave::CountSave() {
    // For title 1 this checks slots 3, 4 and 5; the offline slot is not counted.
    const int first = MAX_SLOT * GameConfigs::indexGame();
    int n = 0;
    for (int i = 0; i < MAX_SLOT; ++i)
        if (IsExist(first + i)) ++n;
    return n;
}

std::string GameSave::GetSlotChecksum(int slot) {
    if (!IsExist(slot)) return "";
    return MyClasses::MyUtilities::HashMD5Hex(GetSlotPath(slot)).value_or("");
}

std::string GameSave::CurrentSaveLanguage() const {
    return GameConfigs::ROMLanguageCode();
}

void GameSave::SetCurrentSaveLanguage(const std::string& code) {
    GameConfigs::SetROMLanguageCode(code);
}

// ---- metadata

std::string GameSave::Key(const char* prefix, int slot) {
    return prefix + std::to_string(slot);
}

void GameSave::SetSlotModifyTime(int slot, int64_t unixMs) {
    Prefs::SetString(Key(key_save_time, slot), std::to_string(unixMs));
    // Called after the value is stored, so the listener reads the new time. The copy lets a
    // listener clear or replace OnSaveUpdateTimeChanged while it runs.
    if (auto listener = OnSaveUpdateTimeChanged) listener();
}

bool GameSave::SetSlotModifyTime(int slot, const std::string& utcText) {
    auto time = DateTime::ParseInvariant(utcText, DateTimeKind::Utc);
    if (!time) {
        CorvaneDebug::LogError(kLogTag, "save time '" + utcText + "' is not " + kCloudTimeFormat);
        return false;
    }
    // Goes through the other overload, so the listener is told here too.
    SetSlotModifyTime(slot, MyTime::ConvertDateTimeToUnixTime(*time));
    return true;
}

int64_t GameSave::StoredTimeOrFileTime(const char* prefix, int slot) {
    const std::string stored = Prefs::GetString(Key(prefix, slot), "0");
    // "0" doubles as the default for a missing key, so both mean no time. Text that does not parse
    // also falls through to the file's time.
    if (stored != "0")
        if (auto v = ParseInt64(stored)) return *v;
    return Files::LastWriteUnixMs(GetSlotPath(slot)).value_or(0);
}

int64_t GameSave::GetSlotModifyTime(int slot) {
    return StoredTimeOrFileTime(key_save_time, slot);
}

void GameSave::SetSlotLanguage(int slot, const std::string& languageCode) {
    std::string code = languageCode;
    if (code.empty()) {
        CorvaneDebug::LogError(kLogTag, StringFormat("slot {0}: no ROM language, EN kept", slot));
        code = "EN";
    }
    Prefs::SetString(Key(key_save_language, slot), code);
}

std::string GameSave::GetSlotLanguage(int slot) {
    return Prefs::GetString(Key(key_save_language, slot), "EN");
}

void GameSave::SetSlotCheatStatus(int slot, const std::string& status) {
    Prefs::SetString(Key(key_save_cheat, slot), status);
}

bool GameSave::GetSlotCheatStatus(int slot) {
    return Prefs::GetString(Key(key_save_cheat, slot), "false") == "true";
}

void GameSave::SetSlotPlaytime(int slot, int minutes) {
    Prefs::SetInt(Key(key_save_playtime, slot), minutes);
}

int GameSave::GetSlotPlaytime(int slot) {
    return Prefs::GetInt(Key(key_save_playtime, slot), 0);
}

void GameSave::SetSlotSyncedChecksum(int slot, const std::string& checksum) {
    Prefs::SetString(Key(key_synced_checksum, slot), checksum);
}

std::string GameSave::GetSlotSyncedChecksum(int slot) {
    return Prefs::GetString(Key(key_synced_checksum, slot), "");
}

void GameSave::SetLastCloudSaveTimeOfSlot(int slot, int64_t unixMs) {
    Prefs::SetString(Key(key_last_cloud_save_time, slot), std::to_string(unixMs));
}

int64_t GameSave::GetLastCloudSaveTimeOfslot(int slot) {
    return StoredTimeOrFileTime(key_last_cloud_save_time, slot);
}

// ---- files

bool GameSave::Save(int slot, SaveStateCompleted callback) {
    const std::string path = GetSlotPath(slot);
    IStateWriter* writer = Installed<IStateWriter>::Get();
    if (!writer) {
        SaveError error{kNoSession, "no play session to save " + path};
        CorvaneDebug::LogError(kLogTag, error.message);
        // Runs the callback before Save returns, so a caller must be ready for the answer at this
        // point.
        if (callback) callback(error);
        return false;
    }
    CorvaneDebug::Log(kLogTag, "save " + path);
    writer->WriteState(path, std::move(callback));
    // True means that the writer took the request, not that the file is written; the outcome
    // reaches the callback.
    return true;
}

void GameSave::Delete(int slot) {
    const std::string path = GetSlotPath(slot);
    // An empty slot is not an error: nothing is deleted or logged.
    if (Files::Exists(path) && !Files::Delete(path))
        CorvaneDebug::LogError(kLogTag, "cannot delete " + path);
}

void GameSave::Copy(int sourceSlot, int targetSlot) {
    const std::string from = GetSlotPath(sourceSlot);
    const std::string to = GetSlotPath(targetSlot);
    // Compared as paths and not as numbers, since two different slot numbers can clamp to the same
    // file.
    if (from == to) return;
    // Files::Copy replaces the target only once the source has been read whole.
    if (!Files::IsFile(from) || !Files::Copy(from, to))
        CorvaneDebug::LogError(kLogTag, "cannot copy " + from + " to " + to);
}

std::string GameSave::KeepAside(int slot) {
    const std::string from = GetSlotPath(slot);
    if (!Files::IsFile(from)) return "";
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string to = from + kBackupInfix + stamp;
    // Guards against a second copy within the same second: the first name taken leads to "-2",
    // then "-3", until one is free.
    for (int n = 2; Files::Exists(to); ++n)
        to = from + kBackupInfix + stamp + "-" + std::to_string(n);
    if (!Files::Copy(from, to)) {
        CorvaneDebug::LogError(kLogTag, "cannot keep " + from + " aside");
        return "";
    }
    return to;
}

void GameSave::Move(int sourceSlot, int targetSlot) {
    const std::string from = GetSlotPath(sourceSlot);
    const std::string to = GetSlotPath(targetSlot);
    if (from == to) return;
    if (!Files::IsFile(from) || !Files::Move(from, to))
        CorvaneDebug::LogError(kLogTag, "cannot move " + from + " to " + to);
}

void GameSave::CopyFolderSaveToSaveUnderage() {
    if (AccountAgeClass() == 0) CopyFolderSaveToSaveUnderAge();
}

void GameSave::CopyFolderSaveToSaveUnderAge() {
    const engine::fs::path source = Files::DataPath() / kSaveFolder;
    const engine::fs::path target = Files::DataPath() / kUnderageSaveFolder;
    // The target's existence marks the copy as done. For an under-age account this has to run
    // before anything calls RootPath, which creates the same folder and would turn the copy into a
    // no-op.
    if (!Files::IsDirectory(source) || Files::Exists(target)) return;
    if (!Files::CreateDirectory(target)) {
        CorvaneDebug::LogError(kLogTag, "cannot create " + target.string());
        return;
    }
    // One failed file does not stop the others. It is not tried again on a later call, because the
    // target folder exists by then.
    for (const auto& file : Files::List(source))
        if (!Files::Copy(file, target / file.filename()))
            CorvaneDebug::LogError(kLogTag, "cannot copy " + file.string());
}
