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
    // Loads the store from `file` (empty when missing or unreadable). Unsaved changes of the
    // previous file are dropped.
    static void Open(const std::filesystem::path& file);
    static std::filesystem::path path();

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
