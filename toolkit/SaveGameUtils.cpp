/*
 * Builds save paths and does small file operations on them, keeping no state of its own. The path
 * functions stack on one another: save directory, game folder, slot folder, then the file name
 * with its suffix. They return text only; GetSaveFilesPath and CreateSlotDirectory are the ones
 * that make directories.
 */
#include "toolkit/SaveGameUtils.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/io/FileTimes.h"
#include "engine/io/Files.h"
#include "framework/AppSettings.h"

namespace {

constexpr std::string_view kSav = ".sav";

// Allowing 1 to 64 letters, digits, "_" or "-" rules out separators and dots, so the setting
// cannot lead outside the save directory.
bool IsFolderName(const std::string& v) {
    return !v.empty() && v.size() <= 64 && std::all_of(v.begin(), v.end(), [](char c) {
        // isalnum is undefined for most negative values, hence the cast of a possibly signed char.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

std::string WithSav(const std::string& fileName) {
    return SaveGameUtils::EndsWith(fileName, kSav) ? fileName : fileName + std::string(kSav);
}

std::optional<DateTime> LocalDate(std::optional<int64_t> unixMs) {
    // A missing time stays missing instead of turning into the epoch date.
    if (!unixMs) return std::nullopt;
    return DateTime::UtcFromUnixMs(*unixMs).ToLocalTime();
}

}  // namespace

// Items must not contain a newline themselves: the single item "a\nb" would read back as two.
std::string SaveGameUtils::StringArraySerialize(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += '\n';
        out += items[i];
    }
    return out;
}

std::vector<std::string> SaveGameUtils::StringArrayDeserialize(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        // Without a further newline, end is npos and the length reaches past the rest, so substr
        // takes everything left. The text "a\n\nb" gives "a", "" and "b"; an empty text gives one
        // empty item.
        out.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

std::string SaveGameUtils::SaveDir() {
    return engine::Files::DataPath().string() + "/save/";
}

std::string SaveGameUtils::GetGameNameForRomIndex(int index) {
    if (index != static_cast<int>(RomIndex::Brennik)) return "";
    const auto members = AppSettings::ReadMembers();
    auto it = members.find(kGameFolderKey);
    // An absent setting takes the default quietly; one that is present but null or malformed takes
    // it with a warning.
    if (it == members.end()) return kDefaultGameFolder;
    if (it->second && IsFolderName(*it->second)) return *it->second;
    engine::Log::Warning(std::string("[SaveGameUtils] ") + kGameFolderKey +
                         " is not a folder name; the default stays");
    return kDefaultGameFolder;
}

std::string SaveGameUtils::GetRomPath(int index) {
    return SaveDir() + GetGameNameForRomIndex(index);
}

std::vector<std::string> SaveGameUtils::GetSaveFilesPath(int index) {
    const std::string folder = GetRomPath(index);
    engine::Files::CreateDirectory(folder);
    std::vector<std::string> out;
    for (const auto& p : engine::Files::List(folder))
        if (EndsWith(p.filename().string(), kSav)) out.push_back(p.string());
    return out;
}

bool SaveGameUtils::CreateSlotDirectory(int index, int slot) {
    return engine::Files::CreateDirectory(GetSlotDirectoryPath(index, slot));
}

// Slot 3 of index 0 under the default name is <data>/save/Brennik/3.
std::string SaveGameUtils::GetSlotDirectoryPath(int index, int slot) {
    return GetRomPath(index) + "/" + std::to_string(slot);
}

std::string SaveGameUtils::GetFullFilePath(const std::string& fileName, int index) {
    return GetRomPath(index) + "/" + WithSav(fileName);
}

std::string SaveGameUtils::GetFullFilePath(const std::string& fileName, int index, int slot) {
    return GetSlotDirectoryPath(index, slot) + "/" + WithSav(fileName);
}

bool SaveGameUtils::IsFileExist(const std::string& path) {
    return !path.empty() && engine::Files::IsFile(path);
}

std::optional<DateTime> SaveGameUtils::GetFileCreateDate(const std::string& path) {
    return LocalDate(engine::FileTimes::CreationUnixMs(path));
}

std::optional<DateTime> SaveGameUtils::GetFileModifyDate(const std::string& path) {
    return LocalDate(engine::FileTimes::LastWriteUnixMs(path));
}

bool SaveGameUtils::DeleteFile(const std::string& path) {
    if (!IsFileExist(path)) return false;
    return engine::Files::Delete(path);
}

bool SaveGameUtils::EndsWith(std::string_view text, std::string_view suffix) {
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the suffix, and substr would throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string SaveGameUtils::ScreenshotPath(const std::string& savePath) {
    // An unchanged result tells the caller that there is no separate picture path, so it must not
    // be treated as one.
    if (!EndsWith(savePath, kSav)) return savePath;
    return savePath.substr(0, savePath.size() - kSav.size()) + ".png";
}

std::optional<std::string> SaveGameUtils::WithoutGzSuffix(const std::string& path) {
    // A path of just ".gz" would leave nothing, so it counts as having no suffix.
    if (!EndsWith(path, ".gz") || path.size() == 3) return std::nullopt;
    return path.substr(0, path.size() - 3);
}
