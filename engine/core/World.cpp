/*
 * Runs the game: it owns the objects, steps components and coroutines once per frame, and loads
 * and tears down scenes. Tick sets the order: clocks, main-thread work, early hooks, Start,
 * Update, routines, LateUpdate, scene loads, destruction, compaction, late hooks. Callbacks may
 * create, disable or destroy things at nearly any point, so loops walk copies or indexes, and
 * liveness is checked again after calls. Removal is mostly in two steps: an entry is marked dead
 * or blanked first, and its slot is closed in Compact, when no pass is walking the lists.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Memory.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
World* g_current = nullptr;
uint64_t g_nextObjectId = 0;

// Wraps the calls into component code: an exception is logged and stops here, so one failing
// component does not keep the others from their turn.
template <class F>
void Guarded(const char* what, Component* c, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string(what) + " of a component on '" +
                   (c && c->gameObject() ? c->gameObject()->name() : std::string("?")) +
                   "' failed: " + e.what());
    } catch (...) {
        Log::Error(std::string(what) + " failed");
    }
}

std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, SceneBuilder>& Registry() {
    static std::map<std::string, SceneBuilder> r;
    return r;
}
}  // namespace

// ---------------------------------------------------------------- Object

Object::Object() : life_(std::make_shared<LifeBlock>()), id_(++g_nextObjectId) {
    // The block is shared and can outlive the object, so whoever holds it can still ask whether
    // the object is alive after its memory is gone.
    life_->object = this;
}
Object::~Object() {
    life_->alive = false;
}

// ---------------------------------------------------------------- Scenes

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (auto* r : roots_)
        if (r->alive()) out.push_back(r);
    return out;
}

void Scenes::Register(const std::string& name, SceneBuilder builder) {
    std::lock_guard lock(RegistryMutex());
    Registry()[name] = std::move(builder);
}
bool Scenes::Has(const std::string& name) {
    std::lock_guard lock(RegistryMutex());
    return Registry().count(name) > 0;
}
const SceneBuilder* Scenes::Get(const std::string& name) {
    std::lock_guard lock(RegistryMutex());
    auto it = Registry().find(name);
    // The pointer stays good after the lock is released because map nodes do not move when other
    // names are added.
    return it == Registry().end() ? nullptr : &it->second;
}
std::vector<std::string> Scenes::Names() {
    std::lock_guard lock(RegistryMutex());
    std::vector<std::string> out;
    for (auto& [k, v] : Registry()) out.push_back(k);
    return out;
}

// ---------------------------------------------------------------- routines

struct World::RoutineRecord {
    RoutineId id = 0;
    Component* owner = nullptr;
    std::shared_ptr<LifeBlock> ownerLife;
    Routine::Handle root;
    // Released after the destructor body has run, so the callable outlives the coroutine frame,
    // which may still refer to its captures.
    std::shared_ptr<std::function<Routine()>> holder;
    // While running is set the coroutine is on the call stack and its frame must not be destroyed.
    // A stop then sets stopRequested, and StepRoutine turns that into dead once the coroutine
    // suspends.
    bool running = false;
    bool dead = false;
    bool stopRequested = false;
    ~RoutineRecord() {
        if (root) root.destroy();
    }
};

// ---------------------------------------------------------------- World

World::World(std::unique_ptr<ClockSource> clock) : clock_(std::move(clock)) {
    if (!clock_) clock_ = std::make_unique<RealClock>();
    // Null unless the clock is a ManualClock; Step, Advance and Run move time forward themselves
    // only when it is set.
    manual_ = dynamic_cast<ManualClock*>(clock_.get());
    // Both marks start at the same reading, so the first frame's delta covers the time since
    // construction.
    lastNow_ = startNow_ = clock_->Now();
    persistent_.name_ = "DontDestroyOnLoad";
    persistent_.loaded_ = true;
    hidden_.name_ = "HideAndDontSave";
    hidden_.loaded_ = true;
    hidden_.hidden_ = true;
    if (g_current) Log::Warning("a second world replaces the current one");
    g_current = this;
    MainThread::BindToCurrentThread();
}

World::~World() {
    // Worker jobs touch no objects, but none may outlive the program's state.
    WorkerThreads::JoinAll();
    quitting.Invoke();
    for (size_t i = 0; i < live_.size(); ++i)
        if (Component* c = live_[i]; c && c->awoken_)
            Guarded("OnApplicationQuit", c, [&] { c->OnApplicationQuit(); });
    // From here on no routine is stepped, whatever the destroy callbacks below do.
    for (auto& r : routines_) r->dead = true;
    // Scenes first, then the survivors, each root with its subtree.
    auto destroyRoots = [this](Scene& s) {
        // Holds the destroyed objects until the whole list is done, since the copied root list
        // still points at them and asks each whether it is alive.
        std::vector<std::unique_ptr<GameObject>> graveyard;
        for (auto* root : std::vector<GameObject*>(s.roots_))
            if (root->alive())
                DestroyObjectTree(root, root->parent_ || root->scene_ != &s, graveyard);
        // Roots still in this list were destroyed without unlinking themselves, so they are
        // dropped together here.
        std::erase_if(s.roots_, [](GameObject* r) { return !r->alive(); });
    };
    for (auto& s : scenes_) destroyRoots(*s);
    destroyRoots(persistent_);
    destroyRoots(hidden_);
    while (!objects_.empty()) DestroyObjectNow(objects_.begin()->second.get());
    routines_.clear();
    MainThread::Clear();
    // A newer world may have taken over as the current one; leave it in place.
    if (g_current == this) g_current = nullptr;
}

World* World::Current() {
    return g_current;
}

double World::realtimeSinceStartup() const {
    return clock_->Now() - startNow_;
}

// ---- frame loop

void World::Tick() {
    // While this is set, LoadSceneNow queues its scene instead of tearing down objects that a pass
    // may be walking.
    inFrame_ = true;
    double now = clock_->Now();
    // A clock that steps back counts as no time passed.
    double raw = std::max(0.0, now - lastNow_);
    lastNow_ = now;
    ++frameCount_;
    unscaledDeltaTime_ = raw;
    unscaledTime_ += raw;
    // The cap applies before scaling: with a cap of 0.1 and a scale of 2, a 0.5 second stall gives
    // a delta of 0.2, while the unscaled time moves by the full 0.5.
    deltaTime_ = std::min(raw, maximumDeltaTime) * timeScale_;
    time_ += deltaTime_;

    MainThread::Drain();
    RunHooks(Phase::Early);
    RunStarts();

    RunPhase(Component::kUpdatePhase);
    // Routines are stepped between the two passes, so their wait conditions see this frame's
    // updates and LateUpdate sees what the routines did.
    StepRoutines();
    RunPhase(Component::kLateUpdatePhase);
    ProcessSceneLoads();
    ProcessDestroys();
    // Must follow the passes above: it shifts positions in live_, which they use as indexes.
    Compact();
    RunHooks(Phase::Late);
    inFrame_ = false;
}

// Calls Update or LateUpdate on the components whose byte in running_ has the phase bit. running_
// runs parallel to live_, so idle components are skipped without touching their memory.
void World::RunPhase(uint8_t phase) {
    constexpr size_t kPrefetchAhead = 16;
    // Components added during the pass wait for the next frame; ones enabled during it take
    // their call when the pass reaches them, as before.
    const size_t n = live_.size();
    // The phase copied into each of eight bytes: phase 2 gives 0x0202020202020202. One AND then
    // tells whether any of the next eight components wants the call.
    const uint64_t lanes = 0x0101010101010101ull * phase;
    for (size_t i = 0; i < n;) {
        if (i + 8 <= n) {
            uint64_t word;
            std::memcpy(&word, running_.data() + i, 8);
            if ((word & lanes) == 0) {
                i += 8;
                continue;
            }
        }
        // A group with at least one hit, or the tail of fewer than eight, is walked one by one.
        const size_t end = std::min(n, i + 8);
        for (; i < end; ++i) {
            // Read again for each component, because an earlier call in the same group may have
            // disabled or destroyed this one.
            if (!(running_[i] & phase)) continue;
            Component* c = live_[i];
            // The walk is by pointer: ask for a later component while this one runs.
            if (i + kPrefetchAhead < n) __builtin_prefetch(live_[i + kPrefetchAhead]);
            if (phase == Component::kUpdatePhase)
                Guarded("Update", c, [c] { c->Update(); });
            else
                Guarded("LateUpdate", c, [c] { c->LateUpdate(); });
        }
    }
}

// Recomputes the component's byte in running_. It is nonzero only for a started, enabled, living
// component, so code that changes started_ or enabledCalled_ must call this afterwards.
void World::RefreshPhases(Component* c) {
    // A component without a slot, or whose slot has been blanked, has nothing to refresh.
    if (c->liveIndex_ >= live_.size() || live_[c->liveIndex_] != c) return;
    running_[c->liveIndex_] =
        c->started_ && c->enabledCalled_ && !c->destroying_ && c->alive() ? c->phases_ : 0;
}

// Blanks the slot instead of erasing it, so loops that walk live_ by index keep their place;
// Compact closes the hole later.
void World::Unlist(Component* c) {
    if (c->liveIndex_ >= live_.size() || live_[c->liveIndex_] != c) return;
    live_[c->liveIndex_] = nullptr;
    running_[c->liveIndex_] = 0;
    ++liveHoles_;
}

// Runs exactly the given number of frames. dt moves a manual clock only; with another clock each
// frame takes the time that really passed.
void World::Step(int frames, double dt) {
    for (int i = 0; i < frames; ++i) {
        if (manual_) manual_->Advance(dt);
        Tick();
    }
}

void World::Advance(double seconds, double dt) {
    double left = seconds;
    // Advance(1.0, 0.4) ticks with 0.4, 0.4 and 0.2. The small threshold keeps a rounding
    // remainder from adding an extra frame. dt must be above zero, or the remaining time never
    // shrinks.
    while (left > 1e-9) {
        double step = std::min(dt, left);
        if (manual_) manual_->Advance(step);
        Tick();
        left -= step;
    }
}

// Runs until quitting is requested or maxFrames is reached; a negative maxFrames means no limit. A
// manual clock moves one frame length per tick without sleeping.
void World::Run(int64_t maxFrames) {
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    for (int64_t f = 0; !quitRequested_ && (maxFrames < 0 || f < maxFrames); ++f) {
        if (manual_) manual_->Advance(1.0 / std::max(1, targetFrameRate_));
        Tick();
        if (!manual_) {
            // The next start is counted from the previous planned start, not from now, so small
            // oversleeps do not add up. A loop slightly behind runs frames back to back until it
            // is on schedule again.
            next += std::chrono::duration_cast<clock::duration>(
                std::chrono::duration<double>(1.0 / std::max(1, targetFrameRate_)));
            auto now = clock::now();
            if (next > now)
                std::this_thread::sleep_until(next);
            else if (now - next > std::chrono::milliseconds(250))
                next = now;  // fell far behind: do not try to catch up
        }
    }
}

void World::RunHooks(Phase phase) {
    // A hook may add or remove hooks while it runs. Such changes show from the next RunHooks call;
    // a hook removed during this one can still get its turn.
    auto copy = hooks_;
    for (auto& h : copy)
        if (h.phase == phase && h.fn) h.fn();
}

World::HookId World::AddHook(Phase phase, std::function<void()> fn) {
    hooks_.push_back({++nextHook_, phase, std::move(fn)});
    return nextHook_;
}

void World::RemoveHook(HookId id) {
    std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

void World::RunStarts() {
    // The size is read on each turn because a Start may enable more components, which join the
    // queue and start in this same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].get();
        // An inactive component is dropped without being started; CallOnEnable queues it again
        // when it is next enabled. The started_ test also takes care of a component queued twice.
        if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
        // Set before the call, so that RefreshPhases lets the component into this frame's Update
        // pass.
        c->started_ = true;
        RefreshPhases(c);
        Guarded("Start", c, [c] { c->Start(); });
    }
    pendingStart_.clear();
}

// ---- objects

bool World::Visible(const Component* c, bool includeInactive) {
    if (!c->alive() || c->destroying_) return false;
    if (c->gameObject_->scene_ && c->gameObject_->scene_->hidden_) return false;
    if (includeInactive) return true;
    return c->gameObject_->activeInHierarchy_;
}

Scene* World::NewScene(const std::string& name) {
    scenes_.push_back(std::make_unique<Scene>());
    scenes_.back()->name_ = name;
    return scenes_.back().get();
}

GameObject* World::NewObject(std::string name, GameObject* parent) {
    std::unique_ptr<GameObject> obj(new GameObject());
    GameObject* raw = obj.get();
    raw->name_ = std::move(name);
    objects_[raw] = std::move(obj);
    // A destroyed parent counts as none, and the object becomes a root.
    if (parent && !parent->alive()) parent = nullptr;
    // An object made while a builder runs, or under a parent still being built, stays asleep until
    // WakeTree reaches it.
    raw->building_ = buildDepth_ > 0 || (parent && parent->building_);
    if (parent) {
        raw->parent_ = parent;
        raw->scene_ = parent->scene_;
        parent->children_.push_back(raw);
    } else {
        // A root goes to the scene being built, else to the active one; with neither, an untitled
        // scene is made to hold it.
        Scene* s = buildingScene_ ? buildingScene_ : active_;
        if (!s) {
            s = NewScene("Untitled");
            s->loaded_ = true;
            active_ = s;
        }
        raw->scene_ = s;
        s->roots_.push_back(raw);
    }
    raw->activeInHierarchy_ =
        !raw->building_ && raw->activeSelf_ && (!parent || parent->activeInHierarchy_);
    return raw;
}

GameObject* World::CreateObject(std::string name, GameObject* parent) {
    return NewObject(std::move(name), parent);
}

// Borrows buildingScene_ to steer the new root into the hidden scene, then restores it, since the
// call may come from inside a scene builder.
GameObject* World::CreateHiddenObject(std::string name) {
    Scene* building = buildingScene_;
    buildingScene_ = &hidden_;
    GameObject* obj = NewObject(std::move(name), nullptr);
    buildingScene_ = building;
    return obj;
}

GameObject* World::Instantiate(const Prefab& prefab, GameObject* parent) {
    // The depth counts nested builds. A prefab instantiated by another prefab's builder is not
    // woken by its own call but with the outer tree, once that is complete.
    ++buildDepth_;
    GameObject* root = NewObject(prefab.name, parent);
    if (prefab.build) {
        try {
            prefab.build(*root);
        } catch (const std::exception& e) {
            // A builder that fails halfway still yields its root, with whatever had been added by
            // then.
            Log::Error("building '" + prefab.name + "' failed: " + e.what());
        }
    }
    --buildDepth_;
    if (buildDepth_ == 0 && !(root->parent_ && root->parent_->building_)) WakeTree(root);
    return root;
}

// Appends the component with an empty phase byte; it gets no frame calls until RefreshPhases fills
// that byte.
void World::Register(Component* c) {
    c->liveIndex_ = live_.size();
    live_.push_back(c);
    running_.push_back(0);
}

// Awake runs once in a component's life, OnEnable at each activation. The state is tested after
// Awake because Awake may have disabled or destroyed the component.
void World::WakeComponent(Component* c) {
    if (!c->awoken_) {
        c->awoken_ = true;
        Guarded("Awake", c, [c] { c->Awake(); });
    }
    if (c->alive() && !c->destroying_ && c->enabled_ && c->gameObject_ &&
        c->gameObject_->activeInHierarchy_ && !c->enabledCalled_)
        CallOnEnable(c);
}

void World::CallOnEnable(Component* c) {
    c->enabledCalled_ = true;
    RefreshPhases(c);
    Guarded("OnEnable", c, [c] { c->OnEnable(); });
    // Start is called once, so only a component that has not had it is queued.
    if (!c->started_) pendingStart_.push_back(Ref<Component>(c));
}

void World::CallOnDisable(Component* c) {
    // Keeps the calls in pairs: no OnDisable without an OnEnable before it.
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    RefreshPhases(c);
    Guarded("OnDisable", c, [c] { c->OnDisable(); });
}

// Ends the building state from the top down and wakes each active object's components before its
// children. Inactive objects are walked too, so that their subtrees leave the building state as
// well.
void World::WakeTree(GameObject* obj) {
    if (!obj->alive()) return;
    obj->building_ = false;
    obj->activeInHierarchy_ =
        obj->activeSelf_ && (!obj->parent_ || obj->parent_->activeInHierarchy_);
    if (obj->activeInHierarchy_) {
        // By index, as an Awake may add components to the same object; those are reached by this
        // loop too.
        for (size_t i = 0; i < obj->components_.size(); ++i) {
            Component* c = obj->components_[i].get();
            if (!c->destroying_) WakeComponent(c);
            if (!obj->alive()) return;
        }
    }
    // Callbacks may reparent or destroy children, so the walk uses a copy and skips those that no
    // longer belong here.
    auto kids = obj->children_;
    for (auto* ch : kids)
        if (ch->alive() && ch->parent_ == obj) WakeTree(ch);
}

// Passes a change of activity down the tree. An object is active when its own flag and its parent
// are both on; where the result stays the same, the subtree is left alone, as nothing below it can
// change.
void World::SetHierarchyActive(GameObject* obj, bool parentActive) {
    if (!obj->alive() || obj->building_) return;
    bool now = obj->activeSelf_ && parentActive;
    if (now == obj->activeInHierarchy_) return;
    obj->activeInHierarchy_ = now;
    for (size_t i = 0; i < obj->components_.size(); ++i) {
        Component* c = obj->components_[i].get();
        if (c->destroying_) continue;
        if (now) {
            WakeComponent(c);
        } else {
            CallOnDisable(c);
            StopRoutinesOf(c);
        }
        if (!obj->alive()) return;
    }
    auto kids = obj->children_;
    // The flag is read again for each child because a callback may have switched this object back
    // meanwhile.
    for (auto* ch : kids)
        if (ch->alive() && ch->parent_ == obj) SetHierarchyActive(ch, obj->activeInHierarchy_);
}

// Queues the object for ProcessDestroys instead of destroying it here. A delay counts in game
// time, so it stands still while the time scale is zero.
void World::Destroy(Object* obj, double delaySeconds) {
    if (!obj || !obj->alive()) return;
    if (delaySeconds > 0) {
        delayedDestroy_.push_back({obj->lifeBlock(), time_ + delaySeconds});
        return;
    }
    // This is the object's own flag; the line below adds to the world's list of the same name.
    if (auto* go = dynamic_cast<GameObject*>(obj)) go->pendingDestroy_ = true;
    pendingDestroy_.push_back(obj->lifeBlock());
}

void World::DestroyImmediate(Object* obj) {
    if (!obj || !obj->alive()) return;
    if (auto* go = dynamic_cast<GameObject*>(obj))
        DestroyObjectNow(go);
    else if (auto* c = dynamic_cast<Component*>(obj))
        DestroyComponentNow(c);
}

// Unlinks the object from whichever list holds it: its parent's children or its scene's roots.
// scene_ itself is left as it was.
void World::RemoveRoot(GameObject* obj) {
    if (obj->parent_) {
        auto& sib = obj->parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), obj), sib.end());
        obj->parent_ = nullptr;
    } else if (obj->scene_) {
        auto& roots = obj->scene_->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), obj), roots.end());
    }
}

void World::DestroyObjectNow(GameObject* obj) {
    std::vector<std::unique_ptr<GameObject>> graveyard;
    DestroyObjectTree(obj, true, graveyard);
}

// Disables the whole tree first, then destroys children before the object's own components, and
// last moves ownership into graveyard. The memory therefore stays readable until the caller's
// graveyard goes out of scope. With detach false, the caller must remove the dead pointer from its
// list.
void World::DestroyObjectTree(GameObject* obj, bool detach,
                              std::vector<std::unique_ptr<GameObject>>& graveyard) {
    if (!obj->alive()) return;
    if (obj->activeInHierarchy_) {
        // With its own flag off, SetHierarchyActive computes inactive and sends OnDisable through
        // the subtree.
        obj->activeSelf_ = false;
        SetHierarchyActive(obj, false);
        // An OnDisable may already have destroyed this object.
        if (!obj->alive()) return;
    }
    if (!obj->children_.empty()) {
        auto kids = obj->children_;
        // Children still linked here are cleared in one sweep below, which saves a search of the
        // list for each. One moved to another parent by a callback has to unlink itself.
        for (auto* ch : kids)
            if (ch->alive()) DestroyObjectTree(ch, ch->parent_ != obj, graveyard);
        std::erase_if(obj->children_, [](GameObject* ch) { return !ch->alive(); });
    }
    for (size_t i = 0; i < obj->components_.size(); ++i) {
        Component* c = obj->components_[i].get();
        if (c->destroying_) continue;
        // Set before OnDestroy, so that a destroy request made from within that callback finds the
        // component already on its way out and returns.
        c->destroying_ = true;
        StopRoutinesOf(c);
        if (c->awoken_) Guarded("OnDestroy", c, [c] { c->OnDestroy(); });
        c->lifeBlock()->alive = false;
        Unlist(c);
    }
    if (detach) RemoveRoot(obj);
    obj->lifeBlock()->alive = false;
    auto it = objects_.find(obj);
    if (it != objects_.end()) {
        graveyard.push_back(std::move(it->second));
        objects_.erase(it);
    }
}

void World::DestroyComponentNow(Component* c) {
    if (!c->alive() || c->destroying_) return;
    GameObject* obj = c->gameObject_;
    CallOnDisable(c);
    c->destroying_ = true;
    StopRoutinesOf(c);
    if (c->awoken_) Guarded("OnDestroy", c, [c] { c->OnDestroy(); });
    c->lifeBlock()->alive = false;
    Unlist(c);
    if (obj) {
        auto& comps = obj->components_;
        auto it = std::find_if(comps.begin(), comps.end(), [c](auto& p) { return p.get() == c; });
        if (it != comps.end()) {
            // Ownership moves out before the erase, so the component's destructor runs after the
            // list is whole again.
            auto holder = std::move(*it);
            comps.erase(it);
        }
    }
}

void World::ProcessDestroys() {
    for (size_t i = 0; i < delayedDestroy_.size();) {
        auto& d = delayedDestroy_[i];
        if (!d.life->alive) {
            // The next entry slides into position i, so i stays put.
            delayedDestroy_.erase(delayedDestroy_.begin() + i);
        } else if (time_ + 1e-9 >= d.at) {
            if (auto* go = dynamic_cast<GameObject*>(d.life->object)) go->pendingDestroy_ = true;
            pendingDestroy_.push_back(d.life);
            delayedDestroy_.erase(delayedDestroy_.begin() + i);
        } else {
            ++i;
        }
    }
    // OnDestroy may destroy more; those go in the same pass.
    for (size_t i = 0; i < pendingDestroy_.size(); ++i) {
        // A copy of the pointer, not a reference: OnDestroy may append to the list and move its
        // storage. An object queued twice is no longer alive the second time and is skipped.
        auto life = pendingDestroy_[i];
        if (life->alive) DestroyImmediate(life->object);
    }
    pendingDestroy_.clear();
}

// Closes the holes left by Unlist, keeping the order: A, hole, C becomes A, C, and C's index drops
// from 2 to 1. live_, running_ and liveIndex_ must change together. Finished routines are freed
// here as well.
void World::Compact() {
    if (liveHoles_ > 0) {
        size_t kept = 0;
        for (size_t i = 0; i < live_.size(); ++i)
            if (Component* c = live_[i]) {
                c->liveIndex_ = kept;
                live_[kept] = c;
                running_[kept] = running_[i];
                ++kept;
            }
        live_.resize(kept);
        running_.resize(kept);
        liveHoles_ = 0;
    }
    std::erase_if(routines_,
                  [](const std::unique_ptr<RoutineRecord>& r) { return r->dead && !r->running; });
}

void World::DontDestroyOnLoad(GameObject* obj) {
    if (!obj || !obj->alive()) return;
    if (obj->parent_) {
        Log::Warning("DontDestroyOnLoad only works for root objects: '" + obj->name_ + "'");
        return;
    }
    if (obj->scene_ == &persistent_ || obj->scene_ == &hidden_) return;
    RemoveRoot(obj);
    persistent_.roots_.push_back(obj);
    // The whole subtree changes scene, because each object carries its own scene pointer and new
    // children take theirs from the parent.
    std::function<void(GameObject*)> setScene = [&](GameObject* o) {
        o->scene_ = &persistent_;
        for (auto* ch : o->children_) setScene(ch);
    };
    setScene(obj);
}

// Searches depth first, parents before children, through the loaded scenes and then the persistent
// one. An inactive object hides its whole subtree, and hidden objects are not searched.
GameObject* World::Find(const std::string& name) const {
    std::function<GameObject*(GameObject*)> walk = [&](GameObject* o) -> GameObject* {
        if (!o->alive() || !o->activeInHierarchy_) return nullptr;
        if (o->name_ == name) return o;
        for (auto* ch : o->children_)
            if (auto* f = walk(ch)) return f;
        return nullptr;
    };
    for (auto& s : scenes_)
        for (auto* r : s->roots_)
            if (auto* f = walk(r)) return f;
    for (auto* r : persistent_.roots_)
        if (auto* f = walk(r)) return f;
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
        if (!o->alive() || !o->activeInHierarchy_) return;
        if (o->tag_ == tag) out.push_back(o);
        for (auto* ch : o->children_) walk(ch);
    };
    for (auto& s : scenes_)
        for (auto* r : s->roots_) walk(r);
    for (auto* r : persistent_.roots_) walk(r);
    return out;
}

GameObject* World::FindWithTag(const std::string& tag) const {
    auto all = FindGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

// ---- scenes

Scene* World::LoadSceneNow(const std::string& name) {
    if (!Scenes::Has(name)) {
        Log::Error("unknown scene '" + name + "'");
        return nullptr;
    }
    if (inFrame_) {
        Log::Warning("LoadSceneNow inside a frame: loading '" + name + "' at the frame's end");
        auto op = LoadSceneAsync(name);
        // Skips the gradual progress, so the next ProcessSceneLoads activates the scene, in this
        // same frame if that step is still to come. The caller gets null although the load is
        // queued.
        if (op) op->progress_ = 0.9f;
        return nullptr;
    }
    ActivateScene(name);
    return active_;
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(const std::string& name) {
    if (!Scenes::Has(name)) {
        Log::Error("unknown scene '" + name + "'");
        return nullptr;
    }
    if (loading_ && !loading_->done_) {
        Log::Warning("scene '" + name + "' requested while '" + loading_->scene_ + "' loads");
    }
    auto op = std::make_shared<AsyncOperation>();
    op->scene_ = name;
    // The newer request takes the single loading slot; the earlier operation is no longer
    // advanced.
    loading_ = op;
    return op;
}

std::shared_ptr<AsyncOperation> World::UnloadUnusedAssets() {
    auto op = std::make_shared<AsyncOperation>();
    releases_.push_back(op);
    return op;
}

void World::ProcessSceneLoads() {
    // Releases asked for during a frame finish at the end of the next one.
    for (auto& op : releases_) {
        if (op->framesLoading_++ == 0) continue;
        op->progress_ = 1.0f;
        op->done_ = true;
        ++unusedAssetReleases_;
    }
    std::erase_if(releases_, [](const std::shared_ptr<AsyncOperation>& op) { return op->done_; });
    // A copy, because callbacks run by the activation may request another scene and replace
    // loading_; the slot is cleared below only if it still holds this operation.
    auto op = loading_;
    if (!op || op->done_) return;
    if (op->progress_ >= 0.9f && op->allowSceneActivation) {
        ActivateScene(op->scene_);
        op->progress_ = 1.0f;
        op->done_ = true;
        if (loading_ == op) loading_.reset();
        return;
    }
    if (op->progress_ < 0.9f) {
        ++op->framesLoading_;
        // With sceneLoadFrames_ at 2 the progress goes 0.45, 0.9, and the third pass activates the
        // scene if that is allowed.
        op->progress_ = std::min(0.9f, 0.9f * op->framesLoading_ / sceneLoadFrames_);
    }
}

void World::ActivateScene(const std::string& name) {
    const SceneBuilder* builder = Scenes::Get(name);
    if (!builder) return;
    // Single mode: every scene but the survivors goes.
    for (auto& s : scenes_) {
        std::vector<std::unique_ptr<GameObject>> graveyard;
        for (auto* root : std::vector<GameObject*>(s->roots_))
            if (root->alive())
                DestroyObjectTree(root, root->parent_ || root->scene_ != s.get(), graveyard);
        std::erase_if(s->roots_, [](GameObject* r) { return !r->alive(); });
        s->loaded_ = false;
    }
    scenes_.clear();
    active_ = nullptr;
    Scene* scene = NewScene(name);
    active_ = scene;
    // Runs from a copy, since registering the same name again from inside the builder would
    // overwrite the function being executed.
    SceneBuilder copy = *builder;
    // With these two set, roots made by the builder land in the new scene and stay asleep until
    // the whole scene is built.
    ++buildDepth_;
    buildingScene_ = scene;
    try {
        copy(*scene);
    } catch (const std::exception& e) {
        Log::Error("building scene '" + name + "' failed: " + e.what());
    }
    buildingScene_ = nullptr;
    --buildDepth_;
    scene->loaded_ = true;
    // Waking waits for the finished scene, so an Awake can rely on the other roots existing. Start
    // calls come later, in the next RunStarts.
    for (auto* root : std::vector<GameObject*>(scene->roots_))
        if (root->alive()) WakeTree(root);
    Log::Info("scene loaded: " + name);
    sceneLoaded.Invoke(scene, LoadSceneMode::Single);
}

// ---- application

void World::SetApplicationPause(bool paused) {
    appPaused_ = paused;
    // Components added by these callbacks lie beyond n and are not called; blanked slots read as
    // null.
    size_t n = live_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = live_[i]; c && c->awoken_ && c->isActiveAndEnabled())
            Guarded("OnApplicationPause", c, [c, paused] { c->OnApplicationPause(paused); });
    applicationPauseChanged.Invoke(paused);
}

void World::SetApplicationFocus(bool focused) {
    appFocused_ = focused;
    size_t n = live_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = live_[i]; c && c->awoken_ && c->isActiveAndEnabled())
            Guarded("OnApplicationFocus", c, [c, focused] { c->OnApplicationFocus(focused); });
}

// ---- routines

RoutineId World::StartRoutine(Component* owner, Routine routine,
                              std::shared_ptr<std::function<Routine()>> holder) {
    // Zero stands for no routine. A refused routine is destroyed along with the parameter that
    // holds it.
    if (!routine.valid()) return 0;
    if (!owner || !owner->alive() || !owner->gameObject_ ||
        !owner->gameObject_->activeInHierarchy_) {
        Log::Warning("a routine cannot start on an inactive object");
        return 0;
    }
    owner->hadRoutines_ = true;
    auto rec = std::make_unique<RoutineRecord>();
    rec->id = ++nextRoutine_;
    rec->owner = owner;
    rec->ownerLife = owner->lifeBlock();
    // The record takes over the coroutine frame; without the release, the parameter's destructor
    // would free it too.
    rec->root = routine.release();
    rec->holder = std::move(holder);
    RoutineRecord* raw = rec.get();
    routines_.push_back(std::move(rec));
    // The first step runs before the id is returned, up to the first wait that is not yet met, so
    // a short routine may already be over. The record lives on the heap and stays in place even if
    // routines_ grows meanwhile.
    StepRoutine(*raw);
    return raw->id;
}

void World::StopRoutine(RoutineId id) {
    for (auto& r : routines_)
        if (r->id == id) {
            if (r->running)
                r->stopRequested = true;
            else
                r->dead = true;
        }
}

void World::StopRoutinesOf(Component* owner) {
    // Spares owners that never had a routine the search through all of them.
    if (!owner || !owner->hadRoutines_) return;
    for (auto& r : routines_)
        if (r->owner == owner && !r->dead) {
            if (r->running)
                r->stopRequested = true;
            else
                r->dead = true;
        }
}

bool World::IsRoutineRunning(RoutineId id) const {
    for (auto& r : routines_)
        if (r->id == id) return !r->dead && !r->stopRequested && r->ownerLife->alive;
    return false;
}

size_t World::routineCount() const {
    size_t n = 0;
    for (auto& r : routines_)
        if (!r->dead) ++n;
    return n;
}

void World::StepRoutines() {
    // Routines started during the pass had their first step in StartRoutine and wait for the next
    // frame. Records are removed in Compact, so the indexes hold.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) StepRoutine(*routines_[i]);
}

// Resumes the innermost waiting coroutine again and again until a wait is not met, the root ends
// or a stop is asked for. The running flag turns away a nested call for the same record.
void World::StepRoutine(RoutineRecord& r) {
    if (r.dead || r.running) return;
    r.running = true;
    const double now = time_, real = realtimeSinceStartup();
    for (;;) {
        if (!r.ownerLife->alive || r.stopRequested) {
            r.dead = true;
            break;
        }
        Routine::Handle h = r.root;
        while (h.promise().wait == Routine::WaitKind::Child && h.promise().child)
            h = h.promise().child;
        auto& p = h.promise();
        if (h.done()) {
            // A failed child ends the whole chain without resuming its parent; a finished root
            // ends the routine normally.
            if (p.failed || h == r.root) {
                r.dead = true;
                break;
            }
            Routine::Handle parent = p.parent;
            // The link is cleared before the parent resumes, because the finished child's frame
            // may be destroyed as the parent goes on.
            parent.promise().wait = Routine::WaitKind::None;
            parent.promise().child = {};
            parent.resume();
            continue;
        }
        bool ready = false;
        switch (p.wait) {
            // No wait is recorded for a coroutine that has not begun yet, so it runs straight
            // away.
            case Routine::WaitKind::None:
                ready = true;
                break;
            case Routine::WaitKind::Frame:
                ready = frameCount_ > p.waitFrame;
                break;
            case Routine::WaitKind::GameTime:
                // Seconds(0.5) awaited at time 2.0 sets the deadline 2.5; with frames of 0.25 it
                // resumes two frames later. The frame test makes even a zero wait last until the
                // next frame.
                ready = frameCount_ > p.waitFrame && now + 1e-9 >= p.until;
                break;
            case Routine::WaitKind::RealTime:
                ready = frameCount_ > p.waitFrame && real + 1e-9 >= p.until;
                break;
            case Routine::WaitKind::Until:
                if (frameCount_ > p.waitFrame) {
                    try {
                        ready = !p.predicate || p.predicate();
                    } catch (...) {
                        Log::Error("a routine's wait condition failed");
                        r.dead = true;
                    }
                }
                break;
            case Routine::WaitKind::Child:
                ready = true;
                break;
        }
        if (r.dead || !ready) break;
        // Cleared before resuming, since the coroutine writes its next wait into the same promise;
        // clearing afterwards would wipe that out.
        p.wait = Routine::WaitKind::None;
        p.predicate = nullptr;
        h.resume();
    }
    r.running = false;
}

// ---- shorthands

GameObject* Instantiate(const Prefab& prefab, GameObject* parent) {
    auto* w = World::Current();
    return w ? w->Instantiate(prefab, parent) : nullptr;
}
void Destroy(Object* obj, double delaySeconds) {
    if (auto* w = World::Current()) w->Destroy(obj, delaySeconds);
}
void DontDestroyOnLoad(GameObject* obj) {
    if (auto* w = World::Current()) w->DontDestroyOnLoad(obj);
}

// ---- Time

double Time::deltaTime() {
    return g_current ? g_current->deltaTime() : 0;
}
double Time::time() {
    return g_current ? g_current->time() : 0;
}
double Time::unscaledDeltaTime() {
    return g_current ? g_current->unscaledDeltaTime() : 0;
}
double Time::unscaledTime() {
    return g_current ? g_current->unscaledTime() : 0;
}
double Time::realtimeSinceStartup() {
    return g_current ? g_current->realtimeSinceStartup() : 0;
}
uint64_t Time::frameCount() {
    return g_current ? g_current->frameCount() : 0;
}
double Time::timeScale() {
    return g_current ? g_current->timeScale() : 1;
}
int64_t Time::UnixMs() {
    // Without a world the time comes from a real clock made just for this call.
    return g_current ? g_current->clock().UnixMs() : RealClock().UnixMs();
}

}  // namespace engine
