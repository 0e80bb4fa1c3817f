#pragma once

#include <functional>
#include <string>

namespace engine {

class GameObject;

// A template of an object tree: a builder that fills the new root object. Instantiating runs
// the builder, then wakes and enables the tree before returning.
struct Prefab {
    std::string name;
    std::function<void(GameObject& root)> build;

    Prefab() = default;
    Prefab(std::string n, std::function<void(GameObject&)> b) : name(std::move(n)), build(std::move(b)) {}
    explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace engine
