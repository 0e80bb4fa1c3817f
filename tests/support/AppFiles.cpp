/*
 * Writes a settings file for the app and reads single values back from its stored preferences.
 * Both directions parse JSON without exceptions, so a missing or broken file becomes an empty
 * settings object on the way in and "no value" on the way out. The two typed readers share one
 * lookup and differ only in the kind they accept.
 */
#include "tests/support/AppFiles.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace vh::test {

// Each entry holds a type tag "t" and the value "v"; StoredValue below reads only "v".
const char* const kConsentedAdultPrefs = R"({"values": {
    "KEY_USER_AGE": {"t": "i", "v": 30},
    "KEY_CONSENT_ACCEPTED": {"t": "i", "v": 1},
    "KEY_CONSENT_FLOW_VERSION": {"t": "i", "v": 2},
    "KEY_CONSENT_UPDATED": {"t": "i", "v": 0},
    "KEY_LEGAL_REFERENCE_UPDATED": {"t": "i", "v": 0},
    "KEY_SAVED_COUNTRY_CODE": {"t": "s", "v": "us"},
    "KEY_SAVED_COUNTRY_TYPE": {"t": "i", "v": 2},
    "KEY_SAVED_LIMIT_OVER_AGE": {"t": "i", "v": 16},
    "KEY_SAVED_LIMIT_UNDER_AGE": {"t": "i", "v": 13}}, "version": 1})";

std::filesystem::path SettingsFileWith(
    const std::filesystem::path& app, const std::filesystem::path& dir,
    const std::vector<std::pair<std::string, std::string>>& values) {
    std::ifstream in(app.parent_path() / "settings.default.json");
    // With exceptions off, a failed parse gives a discarded value, which is not an object and is
    // replaced by an empty one.
    nlohmann::json s = nlohmann::json::parse(in, nullptr, false);
    if (!s.is_object()) s = nlohmann::json::object();
    // Values are written as JSON strings, even "1", and a later duplicate key wins.
    for (const auto& [key, value] : values) s[key] = value;
    const std::filesystem::path file = dir / "run-settings.json";
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(file) << s.dump(2);
    return file;
}

std::filesystem::path BackendSettingsFile(const std::filesystem::path& app,
                                          const std::filesystem::path& dir,
                                          const std::string& url) {
    return SettingsFileWith(
        app, dir,
        {{"corvaneBackendHost", url}, {"corvaneStorageHost", url}, {"corvaneLoopbackHttp", "1"}});
}

namespace {

// Every failure comes back as JSON null, which passes neither type check of the callers.
nlohmann::json StoredValue(const std::filesystem::path& data, const std::string& key) {
    std::ifstream in(data / "prefs.json");
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object()) return nullptr;
    const auto values = doc.find("values");
    if (values == doc.end() || !values->is_object()) return nullptr;
    const auto entry = values->find(key);
    if (entry == values->end() || !entry->is_object()) return nullptr;
    const auto v = entry->find("v");
    return v == entry->end() ? nullptr : *v;
}

}  // namespace

std::optional<int> StoredInt(const std::filesystem::path& data, const std::string& key) {
    const nlohmann::json v = StoredValue(data, key);
    // A string "30" or a fraction such as 1.5 counts as missing; nothing is converted.
    if (!v.is_number_integer()) return std::nullopt;
    return v.get<int>();
}

std::optional<std::string> StoredString(const std::filesystem::path& data, const std::string& key) {
    const nlohmann::json v = StoredValue(data, key);
    if (!v.is_string()) return std::nullopt;
    return v.get<std::string>();
}

}  // namespace vh::test
