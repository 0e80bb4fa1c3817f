#include "engine/io/Prefs.h"

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <variant>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"

namespace engine {

namespace {
using Value = std::variant<int, float, std::string>;
struct Store {
    std::mutex mutex;
    std::filesystem::path file;
    std::map<std::string, Value> values;
    bool opened = false;
};
Store& S() {
    static Store s;
    return s;
}

void LoadLocked(Store& s) {
    s.values.clear();
    s.opened = true;
    auto text = Files::ReadText(s.file);
    if (!text) return;
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("values") || !j["values"].is_object()) {
        Log::Warning("preference file unreadable; starting empty: " + s.file.string());
        return;
    }
    for (auto& [k, v] : j["values"].items()) {
        if (!v.is_object() || !v.contains("t") || !v.contains("v")) continue;
        const auto& t = v["t"];
        const auto& val = v["v"];
        if (t == "i" && val.is_number_integer())
            s.values[k] = val.get<int>();
        else if (t == "f" && val.is_number())
            s.values[k] = val.get<float>();
        else if (t == "s" && val.is_string())
            s.values[k] = val.get<std::string>();
    }
}

Store& Opened() {
    Store& s = S();
    if (!s.opened) {
        if (s.file.empty()) s.file = Files::DataPath() / "prefs.json";
        LoadLocked(s);
    }
    return s;
}
}  // namespace

void Prefs::Open(const std::filesystem::path& file) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    s.file = file;
    LoadLocked(s);
}

std::filesystem::path Prefs::path() {
    std::lock_guard lock(S().mutex);
    return Opened().file;
}

int Prefs::GetInt(const std::string& key, int def) {
    std::lock_guard lock(S().mutex);
    auto& v = Opened().values;
    auto it = v.find(key);
    if (it == v.end()) return def;
    if (auto p = std::get_if<int>(&it->second)) return *p;
    return def;
}

float Prefs::GetFloat(const std::string& key, float def) {
    std::lock_guard lock(S().mutex);
    auto& v = Opened().values;
    auto it = v.find(key);
    if (it == v.end()) return def;
    if (auto p = std::get_if<float>(&it->second)) return *p;
    return def;
}

std::string Prefs::GetString(const std::string& key, const std::string& def) {
    std::lock_guard lock(S().mutex);
    auto& v = Opened().values;
    auto it = v.find(key);
    if (it == v.end()) return def;
    if (auto p = std::get_if<std::string>(&it->second)) return *p;
    return def;
}

void Prefs::SetInt(const std::string& key, int value) {
    std::lock_guard lock(S().mutex);
    Opened().values[key] = value;
}
void Prefs::SetFloat(const std::string& key, float value) {
    std::lock_guard lock(S().mutex);
    Opened().values[key] = value;
}
void Prefs::SetString(const std::string& key, const std::string& value) {
    std::lock_guard lock(S().mutex);
    Opened().values[key] = value;
}
bool Prefs::HasKey(const std::string& key) {
    std::lock_guard lock(S().mutex);
    return Opened().values.count(key) > 0;
}
void Prefs::DeleteKey(const std::string& key) {
    std::lock_guard lock(S().mutex);
    Opened().values.erase(key);
}
void Prefs::DeleteAll() {
    std::lock_guard lock(S().mutex);
    Opened().values.clear();
}

std::vector<std::string> Prefs::Keys() {
    std::lock_guard lock(S().mutex);
    std::vector<std::string> out;
    for (auto& [k, v] : Opened().values) out.push_back(k);
    return out;
}

bool Prefs::Save() {
    std::string text;
    std::filesystem::path file;
    {
        std::lock_guard lock(S().mutex);
        Store& s = Opened();
        nlohmann::json values = nlohmann::json::object();
        for (auto& [k, v] : s.values) {
            if (auto p = std::get_if<int>(&v))
                values[k] = {{"t", "i"}, {"v", *p}};
            else if (auto p = std::get_if<float>(&v))
                values[k] = {{"t", "f"}, {"v", *p}};
            else
                values[k] = {{"t", "s"}, {"v", std::get<std::string>(v)}};
        }
        nlohmann::json root = {{"version", 1}, {"values", values}};
        text = root.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
        file = s.file;
    }
    if (common::Error err; !Files::WriteAtomic(file, text, &err)) {
        Log::Error("saving preferences failed: " + err.message);
        return false;
    }
    return true;
}

}  // namespace engine

namespace engine {
void AttachPrefsAutosave(World& world) {
    world.applicationPauseChanged.AddListener([](bool paused) {
        if (paused) Prefs::Save();
    });
    world.quitting.AddListener([] { Prefs::Save(); });
}
}  // namespace engine
