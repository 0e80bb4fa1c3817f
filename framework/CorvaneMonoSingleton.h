/*
 * Two singleton bases for components, each keeping one reference and one mutex per type T. In the
 * first, instances register themselves as they wake and the accessor only reads the reference. In
 * the second, the accessor does the work: it searches for existing instances and, when it finds
 * none, creates an object that carries T.
 */
#pragma once

#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "framework/CorvaneDebug.h"

namespace detail {
std::string ReadableTypeName(const std::type_info& t);
}

// Base of the long-lived managers placed in scenes. The first instance of T to wake registers
// and, when its object is a scene root, survives later scene loads; a later duplicate destroys
// its own object. `instance()` never creates anything: it is null while no live instance exists.
template <class T>
class CorvaneMonoSingleton : public engine::Component {
public:
    static T* instance() { return _instance.get(); }

    // An override must call this first and then compare instance() with this, since a duplicate
    // also returns normally from here.
    void Awake() override {
        std::lock_guard lock(_lock);
        if (!_instance) {
            // Here this is typed as the base, so GetComponent supplies the T pointer.
            _instance = engine::Ref<T>(GetComponent<T>());
            if (gameObject()->IsRoot()) engine::DontDestroyOnLoad(gameObject());
            CorvaneDebug::LogError("[Singleton] registered " + detail::ReadableTypeName(typeid(T)));
        } else {
            CorvaneDebug::LogError("[Singleton] duplicate of " +
                                   detail::ReadableTypeName(typeid(T)) + " removed");
            engine::Destroy(gameObject());
        }
    }

protected:
    static inline engine::Ref<T> _instance;
    static inline std::mutex _lock;
};

// A lazily creating singleton base; nothing derives from it in this system.
template <class T>
class SingletonMono : public engine::Component {
public:
    static T* Instance() {
        const std::string name = detail::ReadableTypeName(typeid(T));
        // Tested before the lock and the search, so that no new object is created once the flag is
        // set.
        if (applicationIsQuitting) {
            engine::Log::Warning(
                "[Singleton] Instance '" + name +
                "' already destroyed on application quit. Won't create again - returning null.");
            return nullptr;
        }
        std::lock_guard lock(_lock);
        if (!_instance) {
            auto all = engine::FindObjectsOfType<T>();
            if (!all.empty()) _instance = engine::Ref<T>(all.front());
            // With several candidates the first one found has already been taken above; the error
            // is logged and nothing is created.
            if (all.size() > 1) {
                engine::Log::Error(
                    "[Singleton] Something went really wrong  - there should never be more than 1 "
                    "singleton! "
                    "Reopening the scene might fix it.");
            } else if (!_instance) {
                auto* w = engine::World::Current();
                // Nothing is stored here, so a later call tries again once a world exists.
                if (!w) return nullptr;
                auto* obj = w->CreateObject("[Singleton] " + name);
                _instance = engine::Ref<T>(obj->AddComponent<T>());
                engine::DontDestroyOnLoad(obj);
                engine::Log::Info("[Singleton] An instance of " + name +
                                  " is needed in the scene, so '" + obj->name() +
                                  "' was created with DontDestroyOnLoad.");
            } else {
                engine::Log::Info("[Singleton] Using instance already created: " +
                                  _instance->gameObject()->name());
            }
        }
        return _instance.get();
    }

    // Takes no lock, so it can run inside AddComponent while Instance() holds the non-recursive
    // _lock.
    void Awake() override { engine::DontDestroyOnLoad(gameObject()); }
    void OnDestroy() override { applicationIsQuitting = true; }

    static inline bool applicationIsQuitting = false;

protected:
    static inline engine::Ref<T> _instance;
    static inline std::mutex _lock;
};
