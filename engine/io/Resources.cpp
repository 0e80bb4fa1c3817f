/*
 * Turns resource names into files or bytes through two maps that share one normalised key: an
 * index of the directory tree and a table of overrides. Loads and existence checks try the
 * overrides first and then the index, which is built on the first lookup and again after a change
 * of root. One mutex guards all of this state and is not recursive, so the helpers ending in
 * Locked expect the caller to hold it, and public methods release it before they call one another.
 */
#include "engine/io/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

#include "common/Strings.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"

#ifndef VH_RESOURCE_DIR
#define VH_RESOURCE_DIR "resources"
#endif

namespace engine {

namespace {
struct State {
    std::mutex mutex;
    std::filesystem::path root;
    bool indexed = false;
    std::map<std::string, std::filesystem::path> index;  // lower-case name -> file
    std::map<std::string, std::string> overrides;        // lower-case name -> bytes
};
State& S() {
    static State s;
    return s;
}

// Stored names and looked-up names must both pass through here to meet: "/Configs\Items.CSV" and
// "configs/items.csv" give the same key.
std::string Key(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    while (!name.empty() && name.front() == '/') name.erase(0, 1);
    return common::Lower(name);
}

std::filesystem::path RootLocked(State& s) {
    // An empty root is resolved on first use and then stored, so a later change of the variable
    // has no effect on it. A variable that is set but empty counts as unset.
    if (s.root.empty()) {
        const char* env = std::getenv("VARNHOLD_RESOURCES");
        s.root = env && *env ? std::filesystem::path(env) : std::filesystem::path(VH_RESOURCE_DIR);
    }
    return s.root;
}

void IndexLocked(State& s) {
    if (s.indexed) return;
    s.indexed = true;
    s.index.clear();
    std::error_code ec;
    auto root = RootLocked(s);
    std::vector<std::filesystem::path> files;
    for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    // Directory order is unspecified. Sorting fixes which file wins a shared name, since emplace
    // keeps the first: with Configs/A.csv and Configs/A.json, "configs/a" means the CSV.
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        auto rel = std::filesystem::relative(f, root, ec).generic_string();
        if (ec) continue;
        s.index.emplace(Key(rel), f);
        auto dot = rel.find_last_of('.');
        auto slash = rel.find_last_of('/');
        // A dot in a directory name starts no extension: in "v1.2/readme" the dot at 2 lies before
        // the slash at 4, so only the full name is indexed.
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            s.index.emplace(Key(rel.substr(0, dot)), f);
    }
}
}  // namespace

void Resources::SetRoot(const std::filesystem::path& root) {
    std::lock_guard lock(S().mutex);
    S().root = root;
    S().indexed = false;
}

std::filesystem::path Resources::root() {
    std::lock_guard lock(S().mutex);
    return RootLocked(S());
}

std::optional<std::filesystem::path> Resources::PathOf(const std::string& name) {
    std::lock_guard lock(S().mutex);
    IndexLocked(S());
    auto it = S().index.find(Key(name));
    if (it == S().index.end()) return std::nullopt;
    return it->second;
}

bool Resources::Exists(const std::string& name) {
    {
        std::lock_guard lock(S().mutex);
        if (S().overrides.count(Key(name))) return true;
    }
    return PathOf(name).has_value();
}

std::optional<std::string> Resources::LoadText(const std::string& name, size_t maxBytes) {
    {
        std::lock_guard lock(S().mutex);
        auto it = S().overrides.find(Key(name));
        if (it != S().overrides.end()) return it->second;
    }
    auto p = PathOf(name);
    if (!p) return std::nullopt;
    common::Error err;
    auto text = Files::ReadText(*p, maxBytes, &err);
    if (!text) Log::Error("resource " + name + ": " + err.message);
    return text;
}

std::optional<std::vector<uint8_t>> Resources::LoadBytes(const std::string& name, size_t maxBytes) {
    auto text = LoadText(name, maxBytes);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

void Resources::Override(const std::string& name, std::string bytes) {
    std::lock_guard lock(S().mutex);
    S().overrides[Key(name)] = std::move(bytes);
}

void Resources::RemoveOverride(const std::string& name) {
    std::lock_guard lock(S().mutex);
    S().overrides.erase(Key(name));
}

void Resources::ClearOverrides() {
    std::lock_guard lock(S().mutex);
    S().overrides.clear();
}

}  // namespace engine
