#include "framework/AppSettings.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/JsonProblem.h"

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

fs::path ProgramDirectory() {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

std::vector<fs::path> Candidates() {
    std::vector<fs::path> out;
    if (const char* env = std::getenv(AppSettings::kEnvVar); env && *env) out.emplace_back(env);
    out.push_back(engine::Files::Data(AppSettings::kDataFile));
    if (auto dir = ProgramDirectory(); !dir.empty()) out.push_back(dir / AppSettings::kDefaultFile);
#ifdef VH_SETTINGS_DEFAULT_FILE
    out.emplace_back(VH_SETTINGS_DEFAULT_FILE);
#endif
    return out;
}

// The text of a settings file, or why it cannot be used. Missing files give an empty reason.
std::optional<nlohmann::json> ReadDocument(const fs::path& path, std::string& why) {
    common::Error err;
    auto text = engine::Files::ReadText(path, AppSettings::kMaxFileBytes, &err);
    if (!text) {
        why = err.code == ENOENT ? "" : err.message;
        return std::nullopt;
    }
    if (auto problem = engine::JsonProblem(*text)) {
        why = path.string() + " is damaged (" + *problem + ")";
        return std::nullopt;
    }
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object()) {
        why = path.string() + " is not a JSON object";
        return std::nullopt;
    }
    return doc;
}

// Only the wanted keys are kept; nothing of a value reaches a message.
bool ReadFile(const fs::path& path, std::map<std::string, std::string>& values, std::string& why,
              std::vector<std::string>& notTexts) {
    auto doc = ReadDocument(path, why);
    if (!doc) return false;
    for (const auto& key : AppSettings::Keys()) {
        auto it = doc->find(key);
        if (it == doc->end()) continue;
        if (it->is_string())
            values[key] = it->get<std::string>();
        else
            notTexts.push_back(key);
    }
    return true;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Each file that could not be used is reported once, in one line, with what was used instead.
void LoadLocked(State& s) {
    s.values.clear();
    s.source.clear();
    std::vector<std::string> refused;
    const char* env = std::getenv(AppSettings::kEnvVar);
    for (const auto& path : Candidates()) {
        std::map<std::string, std::string> values;
        std::string why;
        std::vector<std::string> notTexts;
        if (!ReadFile(path, values, why, notTexts)) {
            if (why.empty() && env && *env && path == fs::path(env))
                why = std::string(AppSettings::kEnvVar) + " names " + path.string() +
                      ", which does not exist";
            if (!why.empty()) refused.push_back(why);
            continue;
        }
        s.values = std::move(values);
        s.source = path.string();
        if (!notTexts.empty())
            engine::Log::Error("settings: in " + s.source + ", " + Joined(notTexts) +
                               (notTexts.size() == 1 ? " is not a text" : " are not texts") +
                               "; left unset");
        break;
    }
    for (const auto& why : refused)
        engine::Log::Error("settings: " + why + "; " +
                           (s.source.empty() ? std::string("no settings file is used")
                                             : "using " + s.source + " instead"));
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
    const std::string source = SourcePath();
    if (source.empty()) return out;
    std::string why;  // reported when the file was chosen
    auto doc = ReadDocument(source, why);
    if (!doc) return out;
    for (const auto& [key, value] : doc->items())
        out[key] =
            value.is_string() ? std::optional<std::string>(value.get<std::string>()) : std::nullopt;
    return out;
}

void AppSettings::Reload() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    LoadLocked(s);
}
