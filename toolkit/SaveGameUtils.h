#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/MyTime.h"

// The earlier save layout under the app's data directory and small file operations:
//   SaveDir      <data>/save/
//   game folder  SaveDir + the game name of the title index
//   slot folder  game folder + "/" + slot
// The game name of index 0 is the setting "saveGameFolderName" (framework/AppSettings.h; a
// folder name of letters, digits, "_" or "-"), default "Brennik"; every other index has the
// empty name.
class SaveGameUtils {
public:
    enum class RomIndex { Brennik = 0 };

    static constexpr const char* kGameFolderKey = "saveGameFolderName";
    static constexpr const char* kDefaultGameFolder = "Brennik";

    // The items joined by "\n" ("" for none); and the text split at every "\n".
    static std::string StringArraySerialize(const std::vector<std::string>& items);
    static std::vector<std::string> StringArrayDeserialize(const std::string& text);

    static std::string SaveDir();
    static std::string GetGameNameForRomIndex(int index);
    static std::string GetRomPath(int index);
    // Creates the game folder when missing, then the paths of the "*.sav" files directly in it.
    static std::vector<std::string> GetSaveFilesPath(int index);
    static bool CreateSlotDirectory(int index, int slot);
    static std::string GetSlotDirectoryPath(int index, int slot);
    // Folder + "/" + fileName, with ".sav" appended unless the name ends with it.
    static std::string GetFullFilePath(const std::string& fileName, int index);
    static std::string GetFullFilePath(const std::string& fileName, int index, int slot);

    static bool IsFileExist(const std::string& path);
    // Local times; none when the file is missing.
    static std::optional<DateTime> GetFileCreateDate(const std::string& path);
    static std::optional<DateTime> GetFileModifyDate(const std::string& path);
    // False when the file does not exist; else deletes it and says whether it went.
    static bool DeleteFile(const std::string& path);
    static void SaveGameAtIndex(int, const std::vector<uint8_t>&) {}

    // Suffix edits, only ever at the end of a name.
    static bool EndsWith(std::string_view text, std::string_view suffix);
    // A trailing ".sav" becomes ".png"; other paths stay as they are.
    static std::string ScreenshotPath(const std::string& savePath);
    // One trailing ".gz" removed; none when there is none.
    static std::optional<std::string> WithoutGzSuffix(const std::string& path);
};
