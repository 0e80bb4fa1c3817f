#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"

namespace engine {

// Owns every object, the scenes, the clocks and the routines, and runs one frame per Tick():
//   1. clocks advance; 2. main-thread queue; 3. early hooks (input, network polls);
//   4. Start of new components; 5. Update; 6. routines; 7. LateUpdate;
//   8. scene loads; 9. deferred destroys; 10. late hooks (rendering).
// One world exists at a time; World::Current() is it.
class World {
public:
    explicit World(std::unique_ptr<ClockSource> clock = nullptr);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current();

    // ---- frame loop
    void Tick();
    // With a ManualClock: run `frames` frames of dt seconds each.
    void Step(int frames = 1, double dt = 1.0 / 60.0);
    // With a ManualClock: run frames of dt until `seconds` have passed.
    void Advance(double seconds, double dt = 1.0 / 60.0);
    // Paced loop for the app: runs until Quit or maxFrames (< 0: unbounded).
    void Run(int64_t maxFrames = -1);
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    ManualClock* manualClock() const { return manual_; }
    ClockSource& clock() const { return *clock_; }

    // ---- time
    double time() const { return time_; }
    double deltaTime() const { return deltaTime_; }
    double unscaledTime() const { return unscaledTime_; }
    double unscaledDeltaTime() const { return unscaledDeltaTime_; }
    double realtimeSinceStartup() const;
    uint64_t frameCount() const { return frameCount_; }
    double timeScale() const { return timeScale_; }
    void SetTimeScale(double s) { timeScale_ = s < 0 ? 0 : s; }
    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    double maximumDeltaTime = 1.0 / 3.0;

    // ---- objects
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    GameObject* Instantiate(const Prefab& prefab, GameObject* parent = nullptr);
    // Destroys at the end of the frame (after `delaySeconds` of game time when given).
    void Destroy(Object* obj, double delaySeconds = 0);
    void DestroyImmediate(Object* obj);
    void DontDestroyOnLoad(GameObject* obj);
    Scene* persistentScene() { return &persistent_; }
    // A root object that no scene lists or saves: the finders (Find, FindWithTag,
    // FindObjectOfType) do not see it or its children, scene loads leave it, and it lives until
    // destroyed or the world ends. It wakes at once, as CreateObject's objects do.
    GameObject* CreateHiddenObject(std::string name);
    Scene* hiddenScene() { return &hidden_; }

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : live_)
            if (c && Visible(c, includeInactive))
                if (auto p = dynamic_cast<T*>(c)) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : live_)
            if (c && Visible(c, includeInactive))
                if (auto p = dynamic_cast<T*>(c)) out.push_back(p);
        return out;
    }
    // Active objects only, as the engine's finders do.
    GameObject* Find(const std::string& name) const;
    GameObject* FindWithTag(const std::string& tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    size_t objectCount() const { return objects_.size(); }

    // ---- scenes
    Scene* activeScene() const { return active_; }
    // Loads a registered scene at once (single mode). Not from inside a frame.
    Scene* LoadSceneNow(const std::string& name);
    // Single-mode load over a few frames; null for an unknown name.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    // Frames an asynchronous load takes to reach 0.9 (default 3).
    void SetSceneLoadFrames(int frames) { sceneLoadFrames_ = frames < 1 ? 1 : frames; }
    // Releases the resources nothing references any more; done at the end of the next frame.
    std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
    int unusedAssetReleases() const { return unusedAssetReleases_; }
    Event<Scene*, LoadSceneMode> sceneLoaded;

    // ---- application
    void SetApplicationPause(bool paused);
    void SetApplicationFocus(bool focused);
    bool applicationPaused() const { return appPaused_; }
    bool applicationFocused() const { return appFocused_; }
    Event<bool> applicationPauseChanged;
    Event<> quitting;  // before the world's objects are destroyed

    // ---- hooks of other engine parts
    enum class Phase { Early, Late };
    using HookId = uint64_t;
    HookId AddHook(Phase phase, std::function<void()> fn);
    void RemoveHook(HookId id);

    // ---- routines (used by Component)
    RoutineId StartRoutine(Component* owner, Routine routine,
                           std::shared_ptr<std::function<Routine()>> holder);
    void StopRoutine(RoutineId id);
    void StopRoutinesOf(Component* owner);
    bool IsRoutineRunning(RoutineId id) const;
    size_t routineCount() const;

private:
    friend class GameObject;
    friend class Component;
    struct RoutineRecord;
    struct DelayedDestroy {
        std::shared_ptr<LifeBlock> life;
        double at;
    };
    struct Hook {
        HookId id;
        Phase phase;
        std::function<void()> fn;
    };

    static bool Visible(const Component* c, bool includeInactive);
    GameObject* NewObject(std::string name, GameObject* parent);
    void Register(Component* c);
    void WakeTree(GameObject* root);
    void WakeComponent(Component* c);
    void SetHierarchyActive(GameObject* obj, bool parentActive);
    void CallOnEnable(Component* c);
    void CallOnDisable(Component* c);
    void DestroyObjectNow(GameObject* obj);
    // Destroys obj and its subtree. The objects stay allocated in `graveyard` until the caller
    // lets it go, so that a parent drops all its destroyed children in one pass; `detach`
    // takes obj out of its parent's children (or its scene's roots) at once.
    void DestroyObjectTree(GameObject* obj, bool detach,
                           std::vector<std::unique_ptr<GameObject>>& graveyard);
    void DestroyComponentNow(Component* c);
    // Takes c out of the live list (its slot goes at the end of the frame).
    void Unlist(Component* c);
    // Which per-frame calls c takes from now on: started, enabled and active, and the calls
    // its type has.
    void RefreshPhases(Component* c);
    // The phase's calls over the live list, in wake order.
    void RunPhase(uint8_t phase);
    void RunStarts();
    void StepRoutines();
    void StepRoutine(RoutineRecord& r);
    void ProcessSceneLoads();
    void ActivateScene(const std::string& name);
    void ProcessDestroys();
    void Compact();
    void RunHooks(Phase phase);
    Scene* NewScene(const std::string& name);
    void RemoveRoot(GameObject* obj);

    std::unique_ptr<ClockSource> clock_;
    ManualClock* manual_ = nullptr;
    double lastNow_ = 0;
    double startNow_ = 0;
    double time_ = 0, deltaTime_ = 0, unscaledTime_ = 0, unscaledDeltaTime_ = 0;
    double timeScale_ = 1;
    uint64_t frameCount_ = 0;
    int targetFrameRate_ = 60;
    bool quitRequested_ = false;
    bool inFrame_ = false;
    bool appPaused_ = false;
    bool appFocused_ = true;

    std::unordered_map<Object*, std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> live_;  // woken components in wake order (null = gone)
    // Beside each live_ entry: the phases (Component::Phase bits) it runs in this frame.
    std::vector<uint8_t> running_;
    size_t liveHoles_ = 0;  // null entries of live_
    std::vector<Ref<Component>> pendingStart_;
    std::vector<std::shared_ptr<LifeBlock>> pendingDestroy_;
    std::vector<DelayedDestroy> delayedDestroy_;
    int buildDepth_ = 0;
    Scene* buildingScene_ = nullptr;

    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    Scene persistent_;
    Scene hidden_;
    std::shared_ptr<AsyncOperation> loading_;
    int sceneLoadFrames_ = 3;
    std::vector<std::shared_ptr<AsyncOperation>> releases_;
    int unusedAssetReleases_ = 0;

    std::vector<std::unique_ptr<RoutineRecord>> routines_;
    RoutineId nextRoutine_ = 0;
    std::vector<Hook> hooks_;
    HookId nextHook_ = 0;
};

// Shorthands on the current world.
GameObject* Instantiate(const Prefab& prefab, GameObject* parent = nullptr);
void Destroy(Object* obj, double delaySeconds = 0);
void DontDestroyOnLoad(GameObject* obj);
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    auto* w = World::Current();
    return w ? w->FindObjectOfType<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    auto* w = World::Current();
    return w ? w->FindObjectsOfType<T>(includeInactive) : std::vector<T*>{};
}

}  // namespace engine
