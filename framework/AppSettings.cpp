/*
 * Finds the settings file and serves its values from a cache shared by the whole process. The
 * first Get or SourcePath runs LoadLocked, which tries the candidates in order and keeps the
 * values of the first one that reads as a JSON object; later calls use the cache under the mutex
 * until Reload searches again. ReadMembers takes only the path from the cache and reads the file
 * anew, so it can differ from what Get returns.
 */
#include "framework/AppSettings.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/io/Files.h"
#include "framework/CorvaneDebug.h"

namespace {

namespace fs = std::filesystem;

struct State {
    std::mutex mutex;
    bool loaded = false;
    std::map<std::string, std::string> values;
    std::string source;
};
State& S() {
    static State s;
    return s;
}

// Linux exposes the running program as this link. Passing an error_code gives an empty path on
// failure instead of an exception, and Candidates then leaves the directory out.
fs::path ProgramDirectory() {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

std::vector<fs::path> Candidates() {
    std::vector<fs::path> out;
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv(AppSettings::kEnvVar); env && *env) out.emplace_back(env);
    out.push_back(engine::Files::Data(AppSettings::kDataFile));
    if (auto dir = ProgramDirectory(); !dir.empty()) out.push_back(dir / AppSettings::kDefaultFile);
#ifdef VH_SETTINGS_DEFAULT_FILE
    out.emplace_back(VH_SETTINGS_DEFAULT_FILE);
#endif
    return out;
}

// Only the wanted keys are kept; nothing of a value reaches a message.
bool ReadFile(const fs::path& path, std::map<std::string, std::string>& values) {
    auto text = engine::Files::ReadText(path);
    if (!text) {
        CorvaneDebug::LogError("[AppSettings] cannot read " + path.string());
        return false;
    }
    // With exceptions off, bad JSON gives a discarded value, which is not an object, so the next
    // test catches both cases.
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object()) {
        CorvaneDebug::LogError("[AppSettings] not a JSON object: " + path.string());
        return false;
    }
    for (const auto& key : AppSettings::Keys()) {
        auto it = doc.find(key);
        if (it == doc.end()) continue;
        if (it->is_string())
            values[key] = it->get<std::string>();
        else
            CorvaneDebug::LogError("[AppSettings] " + key + " is not a text in " + path.string());
    }
    return true;
}

// The caller must hold s.mutex, which is not recursive: locking it here as well would deadlock.
void LoadLocked(State& s) {
    s.values.clear();
    s.source.clear();
    for (const auto& path : Candidates()) {
        if (!engine::Files::IsFile(path)) {
            // Only a missing file that the variable names is reported; the other places may lack
            // one.
            if (std::getenv(AppSettings::kEnvVar) &&
                path == fs::path(std::getenv(AppSettings::kEnvVar)))
                CorvaneDebug::LogError("[AppSettings] " + std::string(AppSettings::kEnvVar) +
                                       " names no file");
            continue;
        }
        // Values come from one file and are not merged: a key it lacks is not filled in from the
        // next candidate.
        std::map<std::string, std::string> values;
        if (!ReadFile(path, values)) continue;
        s.values = std::move(values);
        s.source = path.string();
        break;
    }
    // Set even when no file was usable, so that later calls do not repeat the search and its
    // messages.
    s.loaded = true;
}

}  // namespace

const std::vector<std::string>& AppSettings::Keys() {
    static const std::vector<std::string> keys{
        "gameKey",
        "iOS_AppId",
        "android_AppID",
        "KestrelAds_GameID_iOS",
        "KestrelAds_GameID_Android",
        "KestrelAds_Banner_PlacementID",
        "KestrelAds_GameID_iOS_COPPA",
        "KestrelAds_GameID_Android_COPPA",
        "KestrelAds_Banner_PlacementID_COPPA",
        "iOS_LeaderboardName",
        "FacebookAppID",
        "FacebookAppLinkURL",
        "FacebookAppImageURL",
        "attributionDevKey",
    };
    return keys;
}

std::optional<std::string> AppSettings::Get(const std::string& key) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (!s.loaded) LoadLocked(s);
    auto it = s.values.find(key);
    if (it == s.values.end()) return std::nullopt;
    return it->second;
}

std::string AppSettings::SourcePath() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (!s.loaded) LoadLocked(s);
    return s.source;
}

std::map<std::string, std::optional<std::string>> AppSettings::ReadMembers() {
    std::map<std::string, std::optional<std::string>> out;
    // SourcePath locks and releases the mutex itself, so the file is read without holding it.
    const std::string source = SourcePath();
    if (source.empty()) return out;
    auto text = engine::Files::ReadText(source);
    if (!text) return out;
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object()) return out;
    for (const auto& [key, value] : doc.items())
        out[key] =
            value.is_string() ? std::optional<std::string>(value.get<std::string>()) : std::nullopt;
    return out;
}

void AppSettings::Reload() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    LoadLocked(s);
}
