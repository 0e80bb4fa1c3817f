#pragma once

// Files that tests hand to the real app or read back from its data folder: stored preferences
// and a settings file.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vh::test {

// prefs.json of an adult whose consent is given under the regime the packaged table gives this
// country, so the splash routes to the chooser.
extern const char* const kConsentedAdultPrefs;

// A settings file `dir`/run-settings.json made from the app's default settings beside `app`,
// with `values` set over them.
std::filesystem::path SettingsFileWith(
    const std::filesystem::path& app, const std::filesystem::path& dir,
    const std::vector<std::pair<std::string, std::string>>& values);

// The same, pointed at the studio backend at `url` (as scripts/run writes it).
std::filesystem::path BackendSettingsFile(const std::filesystem::path& app,
                                          const std::filesystem::path& dir, const std::string& url);

// A value stored in the data folder's prefs.json; none when the file, the key or a value of
// that kind is missing.
std::optional<int> StoredInt(const std::filesystem::path& data, const std::string& key);
std::optional<std::string> StoredString(const std::filesystem::path& data, const std::string& key);

}  // namespace vh::test
