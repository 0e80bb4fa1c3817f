#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Memory.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class World;

using RoutineId = uint64_t;

// A behaviour attached to a game object. The life-cycle calls come in this order: Awake (once,
// when the object is first active), OnEnable (each time it becomes active and enabled), Start
// (once, before its first Update), Update and LateUpdate (each frame while active and enabled),
// OnDisable, OnDestroy.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    // Components are stored together (see detail::AllocateComponent).
    static void* operator new(std::size_t size) { return detail::AllocateComponent(size); }
    static void operator delete(void* p, std::size_t size) noexcept {
        detail::FreeComponent(p, size);
    }
    static void* operator new(std::size_t size, std::align_val_t align) {
        return ::operator new(size, align);
    }
    static void operator delete(void* p, std::size_t, std::align_val_t align) noexcept {
        ::operator delete(p, align);  // the sized form is not declared without sized deallocation
    }

    GameObject* gameObject() const { return gameObject_; }
    const std::string& name() const;
    bool CompareTag(const std::string& tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Routines run for this component until its object is deactivated or destroyed.
    // Returns 0 (and starts nothing) when the object is inactive.
    RoutineId StartCoroutine(Routine routine);
    // Keeps the callable (and so a lambda's captures) alive while the routine runs.
    template <class F, class = std::enable_if_t<std::is_invocable_r_v<Routine, F>>>
    RoutineId StartCoroutine(F&& factory) {
        auto holder = std::make_shared<std::function<Routine()>>(std::forward<F>(factory));
        return StartRoutineHeld(holder, (*holder)());
    }
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();
    bool IsRoutineRunning(RoutineId id) const;

    // Delayed and repeating calls (game time); cancelled like routines.
    RoutineId Invoke(std::function<void()> fn, double delaySeconds);
    RoutineId InvokeRepeating(std::function<void()> fn, double delaySeconds, double periodSeconds);
    void CancelInvoke();

    // Life-cycle calls.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}

    // The per-frame calls a component type has of its own: the world calls only those
    // (a type whose Update or LateUpdate cannot be seen from here counts as having it).
    enum Phase : uint8_t { kUpdatePhase = 1, kLateUpdatePhase = 2 };
    template <class T>
    static constexpr uint8_t PhasesOf() {
        uint8_t p = 0;
        if constexpr (!requires {
                          requires std::is_same_v<decltype(&T::Update), void (Component::*)()>;
                      })
            p |= kUpdatePhase;
        if constexpr (!requires {
                          requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
                      })
            p |= kLateUpdatePhase;
        return p;
    }

private:
    friend class GameObject;
    friend class World;
    RoutineId StartRoutineHeld(std::shared_ptr<std::function<Routine()>> holder, Routine routine);

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool destroying_ = false;
    bool hadRoutines_ = false;  // a routine was ever started for it
    uint8_t phases_ = kUpdatePhase | kLateUpdatePhase;
    size_t liveIndex_ = 0;
    std::vector<RoutineId> invokes_;
};

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {
template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
}  // namespace engine
