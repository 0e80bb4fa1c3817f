/*
 * Keeps prefab templates in one process-wide map, guarded by a mutex. Every lookup goes through
 * the same normalised key, so differently written paths reach the same entry, while the path as
 * registered is kept for listing.
 */
#include "engine/core/Prefab.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace engine {

namespace {
struct Library {
    std::mutex mutex;
    std::map<std::string, std::pair<std::string, Prefab>> prefabs;  // key -> (path, template)
    std::map<std::string, int> loads;
};
Library& L() {
    static Library l;
    return l;
}
// "\UI\Menu" and "ui/menu" both give "ui/menu".
std::string Key(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    while (!path.empty() && path.front() == '/') path.erase(0, 1);
    std::transform(path.begin(), path.end(), path.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return path;
}
}  // namespace

void Prefabs::Register(const std::string& path, Prefab prefab) {
    // A nameless prefab takes the last path segment, with its case kept.
    if (prefab.name.empty()) {
        const auto slash = path.find_last_of("/\\");
        prefab.name = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    std::lock_guard lock(L().mutex);
    // Registering a key again replaces the earlier entry.
    L().prefabs[Key(path)] = {path, std::move(prefab)};
}

void Prefabs::Unregister(const std::string& path) {
    std::lock_guard lock(L().mutex);
    L().prefabs.erase(Key(path));
}

bool Prefabs::Has(const std::string& path) {
    std::lock_guard lock(L().mutex);
    return L().prefabs.count(Key(path)) > 0;
}

std::optional<Prefab> Prefabs::Load(const std::string& path) {
    std::lock_guard lock(L().mutex);
    const std::string key = Key(path);
    // Counted before the lookup, so failed loads count too.
    ++L().loads[key];
    auto it = L().prefabs.find(key);
    if (it == L().prefabs.end() || !it->second.second) return std::nullopt;
    // Returned by value, so the caller holds no reference into the map once the lock is released.
    return it->second.second;
}

std::vector<std::string> Prefabs::Paths() {
    std::lock_guard lock(L().mutex);
    std::vector<std::string> out;
    for (auto& [key, entry] : L().prefabs) out.push_back(entry.first);
    return out;
}

int Prefabs::LoadCount(const std::string& path) {
    std::lock_guard lock(L().mutex);
    auto it = L().loads.find(Key(path));
    return it == L().loads.end() ? 0 : it->second;
}

}  // namespace engine
