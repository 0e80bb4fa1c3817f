#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Component;
class Scene;
class World;

// Placement of an object relative to its parent's rectangle (a rect transform). Anchors and
// pivot are fractions of the parent rectangle and of the own one; the UI layer computes the
// resulting screen rectangle.
struct RectTransform {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};
    float positionZ = 0;
    Vector3 localScale{1, 1, 1};
    float rotationZ = 0;  // degrees, counter-clockwise

    Vector3 localPosition() const { return {anchoredPosition.x, anchoredPosition.y, positionZ}; }
    void SetLocalPosition(Vector3 p) {
        anchoredPosition = {p.x, p.y};
        positionZ = p.z;
    }
    // Stretch over the whole parent.
    void Stretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        anchoredPosition = {0, 0};
        sizeDelta = {0, 0};
    }
};

class GameObject : public Object {
public:
    ~GameObject() override;

    // A new object in the scene being built or the active scene, below parent when given.
    static GameObject* Create(std::string name, GameObject* parent = nullptr);

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(const std::string& t) const { return tag_ == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    Scene* scene() const { return scene_; }
    bool destroyed() const { return !alive(); }

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    GameObject* root();
    bool IsRoot() const { return parent_ == nullptr; }
    void SetParent(GameObject* newParent);
    const std::vector<GameObject*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* GetChild(int index) const;
    // Child by name, or by a "A/B/C" path of names.
    GameObject* Find(const std::string& path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const GameObject* other) const;

    RectTransform& rect() { return rect_; }
    const RectTransform& rect() const { return rect_; }

    // Components. AddComponent wakes the new component at once when the object is live and
    // active, unless the object is still being built from a template.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c), T::template PhasesOf<T>());
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto p = dynamic_cast<T*>(c.get()); p && !IsDestroying(c.get())) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto p = dynamic_cast<T*>(c.get()); p && !IsDestroying(c.get())) out.push_back(p);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto p = GetComponent<T>()) return p;
        for (auto* ch : children_)
            if (auto p = ch->GetComponentInChildren<T>(includeInactive)) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto p = o->GetComponent<T>()) return p;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class Component;
    GameObject() = default;
    void Attach(std::unique_ptr<Component> c, uint8_t phases);
    static bool IsDestroying(const Component* c);
    void RefreshActiveInHierarchy(bool parentActive);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto p : GetComponents<T>()) out.push_back(p);
        for (auto* ch : children_) ch->CollectInChildren<T>(out, includeInactive);
    }

    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // true once live and active up to the root
    bool building_ = false;           // created inside a template or scene build, not woken yet
    bool pendingDestroy_ = false;
    Scene* scene_ = nullptr;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    RectTransform rect_;
};

}  // namespace engine
