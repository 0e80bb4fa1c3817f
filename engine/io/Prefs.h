#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

class World;

// The persistent key-value preference store: int, float and string values by key, kept in
// one file of the data directory ("prefs.json") and written atomically by Save(). A value
// read as another type than it was stored with gives the default.
class Prefs {
public:
    // The largest preference file read.
    static constexpr size_t kMaxFileBytes = size_t{4} << 20;

    // Loads the store from `file`; unsaved changes of the previous file are dropped. A missing
    // file starts empty. A file that cannot be read (a directory, FIFO, device, a file over
    // kMaxFileBytes, no permission) starts empty and is never written over while it is open:
    // Save() fails. A damaged file (not JSON, not a store, or entries that do not read) is moved
    // aside as "<name>.bad-<time>" and the store keeps what read of it. Each case is logged once.
    static void Open(const std::filesystem::path& file);
    static std::filesystem::path path();
    // False while the open file could not be read, so Save() leaves it alone.
    static bool writable();

    static int GetInt(const std::string& key, int def = 0);
    static float GetFloat(const std::string& key, float def = 0);
    static std::string GetString(const std::string& key, const std::string& def = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static bool Save();
    static std::vector<std::string> Keys();
};

// Saves the store when the app goes to the background and when the world ends.
void AttachPrefsAutosave(World& world);

}  // namespace engine
