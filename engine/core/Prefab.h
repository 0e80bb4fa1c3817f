#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class GameObject;

// A template of an object tree: a builder that fills the new root object. Instantiating runs
// the builder, then wakes and enables the tree before returning.
struct Prefab {
    std::string name;
    std::function<void(GameObject& root)> build;

    Prefab() = default;
    Prefab(std::string n, std::function<void(GameObject&)> b)
        : name(std::move(n)), build(std::move(b)) {}
    explicit operator bool() const { return static_cast<bool>(build); }
};

// Templates loaded by resource path ("Prefabs/UI/ui_1"), for the whole process: the builders
// registered under those paths stand for the packaged template files. Paths compare without
// regard to ASCII case, as resource names do; a path nobody registered reads as none.
class Prefabs {
public:
    // The template's name is the path's last part when it has none of its own.
    static void Register(const std::string& path, Prefab prefab);
    static void Unregister(const std::string& path);
    static bool Has(const std::string& path);
    static std::optional<Prefab> Load(const std::string& path);
    static std::vector<std::string> Paths();
    // How many Load calls there have been for a path (found or not).
    static int LoadCount(const std::string& path);
};

}  // namespace engine
