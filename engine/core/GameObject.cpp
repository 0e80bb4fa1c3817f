/*
 * Keeps the tree of objects and their components, and passes whatever affects running code to the
 * current World. Flag changes are recorded in the object or component first, then the world is
 * told to wake, disable or re-evaluate what they touch. While building_ is set, changes are only
 * recorded and no wake-up follows. Routines and delayed calls also run through the world, and a
 * component keeps the ids of its delayed calls so that it can cancel them as a group.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

// Defined here because the header only forward-declares Component, and destroying the unique_ptrs
// in components_ needs the complete type.
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    auto* w = World::Current();
    if (!w) return nullptr;
    return w->CreateObject(std::move(name), parent);
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    // An object being built or already destroyed keeps the new flag but triggers no wake or
    // disable.
    if (building_ || !alive()) return;
    // A root counts as having an active parent, so its own flag alone decides; below an inactive
    // parent the object stays inactive whatever its flag says.
    if (auto* w = World::Current())
        w->SetHierarchyActive(this, !parent_ || parent_->activeInHierarchy_);
}

GameObject* GameObject::root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

void GameObject::SetParent(GameObject* newParent) {
    if (newParent == parent_ || newParent == this) return;
    // A cycle would make every walk up parent_, such as root() or IsChildOf(), run forever.
    if (newParent && newParent->IsChildOf(this)) {
        Log::Warning("SetParent would make '" + name_ + "' its own ancestor");
        return;
    }
    auto* w = World::Current();
    if (!w) return;
    w->RemoveRoot(this);
    Scene* scene = scene_;
    if (newParent) {
        parent_ = newParent;
        newParent->children_.push_back(this);
        scene = newParent->scene_;
    } else if (scene_) {
        scene_->roots_.push_back(this);
    }
    // The whole subtree takes over the scene, since the new parent may belong to another one. An
    // explicit stack replaces recursion, so deep trees cost no call depth.
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        auto* o = stack.back();
        stack.pop_back();
        o->scene_ = scene;
        for (auto* ch : o->children_) stack.push_back(ch);
    }
    // Comes last, once the links and scenes are in place, because the new parent may change
    // whether the subtree is active.
    if (!building_) w->SetHierarchyActive(this, !parent_ || parent_->activeInHierarchy_);
}

GameObject* GameObject::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return children_[index];
}

// Walks one path segment per round. For "A/B" the first round takes "A" and moves start to 2, the
// second takes "B" and stops as no slash is left. Among living children of the same name the first
// wins, and a segment without a match ends the search with null.
GameObject* GameObject::Find(const std::string& path) const {
    const GameObject* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const GameObject* next = nullptr;
        for (auto* ch : cur->children_)
            if (ch->alive() && ch->name_ == part) {
                next = ch;
                break;
            }
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<GameObject*>(cur == this ? nullptr : cur);
}

int GameObject::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : (scene_ ? scene_->roots_ : children_);
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void GameObject::SetSiblingIndex(int index) {
    auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!list) return;
    auto it = std::find(list->begin(), list->end(), this);
    if (it == list->end()) return;
    list->erase(it);
    // Clamped after the erase, so the list size is the last valid position. In a list of three,
    // index 5 becomes 2 and the object lands at the end; SetAsLastSibling relies on this when it
    // passes the full size.
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, this);
}

void GameObject::SetAsLastSibling() {
    auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (list) SetSiblingIndex(static_cast<int>(list->size()));
}

// An object counts as a child of itself, because the walk starts at this.
bool GameObject::IsChildOf(const GameObject* other) const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (o == other) return true;
    return false;
}

// Lets the header's GetComponent templates skip components on their way out, as they can't read
// Component's fields there.
bool GameObject::IsDestroying(const Component* c) {
    return c->destroying_;
}

void GameObject::Attach(std::unique_ptr<Component> c, uint8_t phases) {
    Component* raw = c.get();
    // The back pointer and phases are set before Register, so the world receives a component that
    // already knows its owner.
    raw->gameObject_ = this;
    raw->phases_ = phases;
    components_.push_back(std::move(c));
    auto* w = World::Current();
    if (!w) return;
    w->Register(raw);
    if (!building_ && activeInHierarchy_) w->WakeComponent(raw);
}

// ---------------------------------------------------------------- Component

Component::~Component() = default;

const std::string& Component::name() const {
    // A reference is returned, so the fallback has to outlive the call.
    static const std::string empty;
    return gameObject_ ? gameObject_->name() : empty;
}

bool Component::CompareTag(const std::string& tag) const {
    return gameObject_ && gameObject_->CompareTag(tag);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && alive() && !destroying_;
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    // Stored before the world is called, so callbacks that ask isActiveAndEnabled() see the new
    // value.
    enabled_ = value;
    auto* w = World::Current();
    if (!w || !gameObject_ || gameObject_->building_ || !gameObject_->activeInHierarchy_ ||
        destroying_)
        return;
    if (value)
        w->WakeComponent(this);
    else
        w->CallOnDisable(this);
}

RoutineId Component::StartCoroutine(Routine routine) {
    auto* w = World::Current();
    // 0 stands for "no routine"; StopCoroutine and IsRoutineRunning both test for it before asking
    // the world.
    return w ? w->StartRoutine(this, std::move(routine), nullptr) : 0;
}

// A coroutine lambda reads its captures from the closure object, not from its own frame, so the
// holder travels to the world along with the routine.
RoutineId Component::StartRoutineHeld(std::shared_ptr<std::function<Routine()>> holder,
                                      Routine routine) {
    auto* w = World::Current();
    return w ? w->StartRoutine(this, std::move(routine), std::move(holder)) : 0;
}

void Component::StopCoroutine(RoutineId id) {
    if (auto* w = World::Current(); w && id) w->StopRoutine(id);
}

void Component::StopAllCoroutines() {
    if (auto* w = World::Current()) w->StopRoutinesOf(this);
    invokes_.clear();
}

bool Component::IsRoutineRunning(RoutineId id) const {
    auto* w = World::Current();
    return w && id && w->IsRoutineRunning(id);
}

RoutineId Component::Invoke(std::function<void()> fn, double delaySeconds) {
    RoutineId id = StartCoroutine([fn = std::move(fn), delaySeconds]() -> Routine {
        co_await Seconds(delaySeconds);
        fn();
    });
    if (id) invokes_.push_back(id);
    return id;
}

RoutineId Component::InvokeRepeating(std::function<void()> fn, double delaySeconds,
                                     double periodSeconds) {
    // Calls keep to their schedule (start + delay + k * period), not to when the last one ran.
    RoutineId id = StartCoroutine([fn = std::move(fn), delaySeconds, periodSeconds]() -> Routine {
        // With a delay of 1 and a period of 0.5 begun at time 10, calls fall due at 11, 11.5, 12
        // and so on.
        double next = detail::GameTimeNow() + delaySeconds;
        for (;;) {
            do {
                // Waiting comes before each call, so at most one call runs per frame. After a long
                // frame the overdue calls catch up on successive frames, and a period of zero or
                // less means one call every frame.
                co_await NextFrame();
            } while (detail::GameTimeNow() + 1e-9 < next);
            // The small tolerance above keeps rounding in the summed times from delaying a due
            // call by a frame.
            fn();
            next += periodSeconds > 0 ? periodSeconds : 0;
        }
    });
    if (id) invokes_.push_back(id);
    return id;
}

// Stops only what Invoke and InvokeRepeating started; routines begun directly with StartCoroutine
// go on.
void Component::CancelInvoke() {
    for (auto id : invokes_) StopCoroutine(id);
    invokes_.clear();
}

}  // namespace engine
