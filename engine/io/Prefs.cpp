/*
 * Keeps typed preferences in one in-memory map that is loaded from a JSON file and written back
 * whole by Save. The public calls lock the store's mutex, and all but Open reach it through
 * Opened, which loads the file on first use. Loading sorts failures into a missing file, which is
 * normal, a damaged one, which is moved aside, and an unreadable one, which blocks saving. Changes
 * stay in memory until Save, which AttachPrefsAutosave ties to pausing and quitting.
 */
#include "engine/io/Prefs.h"

#include <cerrno>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <variant>

#include "common/ReadFile.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/JsonProblem.h"

namespace engine {

namespace {
using Value = std::variant<int, float, std::string>;
// The mutex guards all the other members. It is not recursive, so nothing called while it is held
// may call back into Prefs.
struct Store {
    std::mutex mutex;
    std::filesystem::path file;
    std::map<std::string, Value> values;
    bool opened = false;
    // False while the file on disk could not be read: it is never overwritten then.
    bool writable = true;
};
Store& S() {
    // Built on first use, so Prefs also works from the initialisers of other static objects.
    static Store s;
    return s;
}

// What a damaged file becomes: moved aside (nothing is lost) and the store starts on what
// could be read of it. When it cannot be moved, it is left alone and not written.
void SetAside(Store& s, const std::string& what) {
    common::Error err;
    if (auto aside = common::MoveAside(s.file, &err)) {
        Log::Error("preferences: " + what + "; it is kept as " + aside->filename().string() +
                   " and a new one will be written");
        // writable is still true here, so the next Save creates the new file.
        return;
    }
    s.writable = false;
    Log::Error("preferences: " + what + ", and it cannot be moved aside (" + err.message +
               "); running on defaults and leaving it as it is");
}

void LoadLocked(Store& s) {
    // Resets everything from an earlier file. opened is set before reading, so a failed load is
    // not tried again on each access.
    s.values.clear();
    s.opened = true;
    s.writable = true;
    common::Error err;
    auto text = Files::ReadText(s.file, Prefs::kMaxFileBytes, &err);
    if (!text) {
        // No file yet is the normal first start: no values, and saving is allowed.
        if (err.code == ENOENT) return;
        if (err.code == EFBIG) return SetAside(s, err.message);  // never one of ours
        // For other errors, such as missing permission, the content may be intact, so the file is
        // neither moved nor overwritten.
        s.writable = false;
        Log::Error("preferences: " + err.message + "; running on defaults and leaving it as it is");
        return;
    }
    const std::string name = s.file.string();
    // Runs before the real parse because it can say where the damage is for the log.
    if (auto problem = JsonProblem(*text))
        return SetAside(s, name + " is damaged (" + *problem + ")");
    // With exceptions off, a failed parse gives a discarded value, tested next. The order of those
    // tests matters, as looking up "values" with [] throws on anything but an object.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("values") || !j["values"].is_object())
        return SetAside(s, name + " is not a preference file (no \"values\" object)");
    size_t unread = 0;
    for (auto& [k, v] : j["values"].items()) {
        if (v.is_object() && v.contains("t") && v.contains("v")) {
            const auto& t = v["t"];
            const auto& val = v["v"];
            // The range is checked before narrowing: 3000000000 does not fit an int and counts as
            // unread.
            if (t == "i" && val.is_number_integer() && val >= std::numeric_limits<int>::min() &&
                val <= std::numeric_limits<int>::max()) {
                s.values[k] = val.get<int>();
                continue;
            }
            if (t == "f" && val.is_number() &&
                std::abs(val.get<double>()) <= std::numeric_limits<float>::max()) {
                // A double holds each float exactly, so a saved float comes back unchanged.
                s.values[k] = static_cast<float>(val.get<double>());
                continue;
            }
            if (t == "s" && val.is_string()) {
                s.values[k] = val.get<std::string>();
                continue;
            }
        }
        ++unread;
    }
    // The entries that did read stay in the map. With 2 bad ones out of 5, the original is set
    // aside and the next Save writes the other 3.
    if (unread > 0)
        SetAside(s, name + " has " + std::to_string(unread) + " of " +
                        std::to_string(unread + s.values.size()) + " entries that do not read");
}

// Call with the mutex held. A path given to Open is kept; otherwise the default is taken from
// Files::DataPath, which locks its own mutex inside this one.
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

bool Prefs::writable() {
    std::lock_guard lock(S().mutex);
    return Opened().writable;
}

std::filesystem::path Prefs::path() {
    std::lock_guard lock(S().mutex);
    return Opened().file;
}

// The stored type must match, with no conversion: a key written by SetFloat gives def here. The
// other getters do the same.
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
    // Replaces whatever the key held, even a value of another type.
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
    // The map is ordered, so the keys come out sorted.
    for (auto& [k, v] : Opened().values) out.push_back(k);
    return out;
}

bool Prefs::Save() {
    std::string text;
    std::filesystem::path file;
    {
        // The lock covers only the making of the text; the disk write below works on copies, so
        // other calls need not wait for it.
        std::lock_guard lock(S().mutex);
        Store& s = Opened();
        nlohmann::json values = nlohmann::json::object();
        // Each value is stored with a type letter, as {"t": "i", "v": 3}, which LoadLocked needs
        // to tell an int from a float.
        for (auto& [k, v] : s.values) {
            if (auto p = std::get_if<int>(&v))
                values[k] = {{"t", "i"}, {"v", *p}};
            else if (auto p = std::get_if<float>(&v))
                values[k] = {{"t", "f"}, {"v", *p}};
            else
                values[k] = {{"t", "s"}, {"v", std::get<std::string>(v)}};
        }
        nlohmann::json root = {{"version", 1}, {"values", values}};
        // Invalid UTF-8 in a string is replaced; the default handler would throw.
        text = root.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
        file = s.file;
        if (!s.writable) return false;  // said when it was opened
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
        // Only going into pause saves; coming back does not. The result is dropped, since Save
        // logs a failed write itself.
        if (paused) Prefs::Save();
    });
    world.quitting.AddListener([] { Prefs::Save(); });
}
}  // namespace engine
