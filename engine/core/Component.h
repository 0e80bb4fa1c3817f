#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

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
