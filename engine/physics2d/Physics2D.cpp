/*
 * Keeps one process-wide list of colliders and steps it from a world hook. A step first compares
 * the pairs that overlap now with those stored last time, turning the difference into Enter, Stay
 * and Exit calls, then follows each mouse or finger press from Down to Up. Handlers may destroy or
 * disable objects while they run, so what must outlast a call is held in Refs or copied first. The
 * attach token owned by the hook ties this state to the world: when it dies, the state is reset.
 */
#include "engine/physics2d/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics2d/Collider2D.h"

namespace engine {

namespace {
// The ids are kept beside the Refs so that a pair can still be recognised after one of its
// colliders is destroyed.
struct Contact {
    Ref<Collider2D> a, b;
    uint64_t ida, idb;  // a's id is the smaller
};

// A press in progress, recorded only when it hit a collider. The object is held apart from the
// collider, so Up still reaches it if the collider is gone. The mouse uses id 0, and isTouch tells
// it from a finger with the same id.
struct Pointer {
    bool isTouch;
    int id;
    Ref<GameObject> target;
    Ref<Collider2D> collider;
    Vector2 press;
    Vector2 last;
};

bool Usable(const Collider2D* c) {
    return c && c->alive() && c->enabled() && c->gameObject() &&
           c->gameObject()->activeInHierarchy();
}

// Takes a snapshot, because a handler may add or remove components of the object while Dispatch
// runs through them.
template <class Handler>
std::vector<Ref<Component>> HandlersOf(GameObject* obj) {
    std::vector<Ref<Component>> out;
    if (!obj || !obj->alive() || !obj->activeInHierarchy()) return out;
    for (auto& c : obj->components())
        if (c->alive() && c->enabled() && dynamic_cast<Handler*>(c.get()))
            out.emplace_back(c.get());
    return out;
}

template <class Handler, class Fn>
void Dispatch(GameObject* obj, Fn&& fn) {
    // Each Ref is checked again just before its call: an earlier handler may have destroyed or
    // disabled the component.
    for (auto& ref : HandlersOf<Handler>(obj))
        if (Component* c = ref.get(); c && c->enabled()) fn(*dynamic_cast<Handler*>(c));
}
}  // namespace

struct Physics2D::State {
    std::vector<Ref<Collider2D>> colliders;
    std::vector<Contact> contacts;
    std::vector<Pointer> pointers;
    std::function<Vector3(Vector2)> screenToWorld;
    std::function<std::optional<int>(const Collider2D&)> sortingSource;
    std::weak_ptr<AttachToken> token;
};

// The hook's lambda holds the shared pointer and State only a weak one, so dropping the hook
// destroys the token and clears the state.
struct Physics2D::AttachToken {
    World* world = nullptr;
    ~AttachToken() { Physics2D::Reset(); }
};

Physics2D::State& Physics2D::S() {
    // Never deleted, so a token destroyed during program exit can still call Reset.
    static State* s = new State;
    return *s;
}

// ---------------------------------------------------------------- space

Vector3 Physics2D::TransformPoint(const GameObject& obj, Vector2 local) {
    Vector3 p{local.x, local.y, 0};
    for (const GameObject* o = &obj; o; o = o->parent()) {
        const auto& r = o->rect();
        // Scale, then rotate, then move, at each level from the object up. Local (1, 0) with scale
        // 2, rotation 90 and position (5, 0) becomes (2, 0), then (0, 2), then (5, 2).
        p = {p.x * r.localScale.x, p.y * r.localScale.y, p.z * r.localScale.z};
        if (r.rotationZ != 0) {
            double a = r.rotationZ * std::numbers::pi / 180.0;
            float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
            p = {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
        }
        p = p + r.localPosition();
    }
    return p;
}

Vector2 Physics2D::WorldScale(const GameObject& obj) {
    Vector2 s{1, 1};
    for (const GameObject* o = &obj; o; o = o->parent())
        s = {s.x * o->rect().localScale.x, s.y * o->rect().localScale.y};
    return s;
}

void Physics2D::SetScreenToWorld(std::function<Vector3(Vector2)> fn) {
    S().screenToWorld = std::move(fn);
}

Vector3 Physics2D::ScreenToWorld(Vector2 screen) {
    auto& fn = S().screenToWorld;
    return fn ? fn(screen) : Vector3{screen.x, screen.y, 0};
}

void Physics2D::SetSortingOrderSource(std::function<std::optional<int>(const Collider2D&)> fn) {
    S().sortingSource = std::move(fn);
}

int Physics2D::SortingOrderOf(const Collider2D& c) {
    if (auto& fn = S().sortingSource)
        if (auto v = fn(c)) return *v;
    return c.sortingOrder;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 p) {
    std::vector<Collider2D*> out;
    for (auto& ref : S().colliders) {
        Collider2D* c = ref.get();
        if (Usable(c) && (queriesHitTriggers || !c->isTrigger) && c->OverlapPoint(p))
            out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](Collider2D* a, Collider2D* b) {
        int oa = SortingOrderOf(*a), ob = SortingOrderOf(*b);
        if (oa != ob) return oa > ob;
        return a->instanceId() > b->instanceId();
    });
    return out;
}

Collider2D* Physics2D::OverlapPoint(Vector2 p) {
    auto all = OverlapPointAll(p);
    return all.empty() ? nullptr : all.front();
}

bool Collider2D::IsTouching(const Collider2D& other) const {
    uint64_t a = std::min(instanceId(), other.instanceId()),
             b = std::max(instanceId(), other.instanceId());
    for (auto& c : Physics2D::S().contacts)
        if (c.ida == a && c.idb == b && c.a && c.b) return true;
    return false;
}

// ---------------------------------------------------------------- attaching

void Physics2D::Attach(World& world) {
    auto& s = S();
    if (auto t = s.token.lock(); t && t->world == &world) return;
    InputSystem::Attach(world);  // input first: its hook must run before ours
    auto token = std::make_shared<AttachToken>();
    token->world = &world;
    s.token = token;
    world.AddHook(World::Phase::Early, [token] {
        // After a later Attach to another world the stored token differs, and the older world's
        // hook does nothing.
        if (S().token.lock() == token) Step();
    });
}

void Physics2D::EnsureAttached() {
    if (World* w = World::Current()) Attach(*w);
}

void Physics2D::Register(Collider2D* c) {
    EnsureAttached();
    auto& list = S().colliders;
    // A duplicate entry would report the collider's contacts twice.
    for (auto& r : list)
        if (r.get() == c) return;
    list.emplace_back(c);
}

void Physics2D::Unregister(Collider2D* c) {
    std::erase_if(S().colliders, [c](const Ref<Collider2D>& r) { return !r || r.get() == c; });
}

void Physics2D::Reset() {
    auto& s = S();
    s.colliders.clear();
    s.contacts.clear();
    s.pointers.clear();
    s.screenToWorld = nullptr;
}

void Physics2D::ResetForTesting() {
    Reset();
}

// ---------------------------------------------------------------- the step

void Physics2D::Step() {
    // Contacts come first, so pointer hooks see this frame's result from IsTouching.
    StepContacts();
    StepPointers();
}

void Physics2D::StepContacts() {
    auto& s = S();
    std::erase_if(s.colliders, [](const Ref<Collider2D>& r) { return !r; });
    std::vector<Collider2D*> live;
    for (auto& r : s.colliders)
        if (Usable(r.get())) live.push_back(r.get());

    std::vector<Contact> now;
    for (size_t i = 0; i < live.size(); ++i)
        for (size_t j = i + 1; j < live.size(); ++j) {
            Collider2D *a = live[i], *b = live[j];
            if (a->gameObject() == b->gameObject() || (!a->isTrigger && !b->isTrigger)) continue;
            if (!a->Overlaps(*b)) continue;
            // The smaller id goes first, as IsTouching expects, so a pair has the same key
            // whatever its order in the list.
            if (a->instanceId() > b->instanceId()) std::swap(a, b);
            now.push_back({a, b, a->instanceId(), b->instanceId()});
        }
    auto find = [](const std::vector<Contact>& list, const Contact& c) {
        for (auto& x : list)
            if (x.ida == c.ida && x.idb == c.idb) return true;
        return false;
    };
    std::vector<Contact> before = std::move(s.contacts);
    // Stored before handlers run, so IsTouching already answers for this step inside them. The
    // loops below use local lists, which stay intact if a handler changes the stored one.
    s.contacts = now;

    auto objectOf = [](const Ref<Collider2D>& r) -> GameObject* {
        return r ? r->gameObject() : nullptr;
    };
    // Exits go out before this step's Enters and Stays. A collider that was disabled or destroyed
    // is not in the new list, so its old contacts end here too.
    for (auto& c : before)
        if (!find(now, c)) {
            Ref<Collider2D> a = c.a, b = c.b;
            Dispatch<TriggerHandler2D>(objectOf(a),
                                       [&](TriggerHandler2D& h) { h.OnTriggerExit2D(b.get()); });
            Dispatch<TriggerHandler2D>(objectOf(b),
                                       [&](TriggerHandler2D& h) { h.OnTriggerExit2D(a.get()); });
        }
    for (auto& c : now) {
        bool stay = find(before, c);
        Ref<Collider2D> a = c.a, b = c.b;
        Dispatch<TriggerHandler2D>(objectOf(a), [&](TriggerHandler2D& h) {
            // A handler called before may have destroyed the other collider; Enter and Stay are
            // not given null.
            if (!b) return;
            stay ? h.OnTriggerStay2D(b.get()) : h.OnTriggerEnter2D(b.get());
        });
        Dispatch<TriggerHandler2D>(objectOf(b), [&](TriggerHandler2D& h) {
            if (!a) return;
            stay ? h.OnTriggerStay2D(a.get()) : h.OnTriggerEnter2D(a.get());
        });
    }
}

namespace {

PointerEvent2D MakeEvent(const Pointer& p, Vector2 pos) {
    PointerEvent2D e;
    e.pointerId = p.isTouch ? p.id : PointerEvent2D::kMouse;
    e.isTouch = p.isTouch;
    e.screenPosition = pos;
    e.worldPosition = Physics2D::ScreenToWorld(pos);
    e.pressScreenPosition = p.press;
    e.screenDelta = pos - p.last;
    return e;
}

}  // namespace

void Physics2D::StepPointers() {
    auto& s = S();
    auto findIndex = [&](bool touch, int id) -> int {
        for (size_t i = 0; i < s.pointers.size(); ++i)
            if (s.pointers[i].isTouch == touch && s.pointers[i].id == id)
                return static_cast<int>(i);
        return -1;
    };
    auto down = [&](bool touch, int id, Vector2 pos) {
        Collider2D* hit = OverlapPoint(ScreenToWorld(pos).xy());
        if (!hit) return;
        Pointer p{touch, id, hit->gameObject(), hit, pos, pos};
        s.pointers.push_back(p);
        auto e = MakeEvent(p, pos);
        Dispatch<MouseHandler2D>(p.target.get(), [&](MouseHandler2D& h) { h.OnMouseDown(e); });
    };
    auto drag = [&](int index, Vector2 pos) {
        // Copied because handlers may change the list. The event is built from the old last
        // position, so a move from (10, 10) to (14, 9) gives a delta of (4, -1).
        Pointer p = s.pointers[index];
        auto e = MakeEvent(p, pos);
        s.pointers[index].last = pos;
        Dispatch<MouseHandler2D>(p.target.get(), [&](MouseHandler2D& h) { h.OnMouseDrag(e); });
    };
    // Removes the pointer before calling handlers, so a nested step cannot end it twice.
    // UpAsButton needs a true release and a new hit test, made after the Up handlers: if they
    // moved or disabled the collider so that it is no longer on top, it is not sent.
    auto finish = [&](int index, Vector2 pos, bool released) {
        Pointer p = s.pointers[index];
        s.pointers.erase(s.pointers.begin() + index);
        auto e = MakeEvent(p, pos);
        Dispatch<MouseHandler2D>(p.target.get(), [&](MouseHandler2D& h) { h.OnMouseUp(e); });
        if (released && p.collider && OverlapPoint(e.worldPosition.xy()) == p.collider.get())
            Dispatch<MouseHandler2D>(p.target.get(),
                                     [&](MouseHandler2D& h) { h.OnMouseUpAsButton(e); });
    };

    // The mouse's left button.
    bool mouseSeen = false;
    // Switching useMouse off during a press leaves mouseSeen false, so the last loop ends the
    // press with Up alone.
    if (Mouse* m = useMouse ? Mouse::current() : nullptr) {
        mouseSeen = true;
        auto& lb = m->leftButton();
        Vector2 pos = m->position().ReadValue();
        if (lb.wasPressedThisFrame()) {
            // A pointer left from an earlier press is closed first, without UpAsButton, so the new
            // press does not add a second entry for the same id.
            if (int i = findIndex(false, 0); i >= 0) finish(i, pos, false);
            down(false, 0, pos);
        } else if (int i = findIndex(false, 0); i >= 0 && lb.isPressed()) {
            drag(i, pos);
        }
        // Looked up again, since a button pressed and released within one frame gets its Down
        // above and its Up here.
        if (int i = findIndex(false, 0); i >= 0 && !lb.isPressed())
            finish(i, pos, lb.wasReleasedThisFrame());
    }

    // Fingers on the current touchscreen.
    std::vector<int> seen;
    if (Touchscreen* ts = useTouches ? Touchscreen::current() : nullptr) {
        for (auto* t : ts->touches()) {
            if (t->phase() == TouchPhase::None) continue;
            int id = t->touchId();
            seen.push_back(id);
            Vector2 pos = t->position().ReadValue();
            if (t->press().wasPressedThisFrame()) {
                if (int i = findIndex(true, id); i >= 0) finish(i, pos, false);
                down(true, id, pos);
            } else if (int i = findIndex(true, id); i >= 0 && t->isInProgress()) {
                drag(i, pos);
            }
            // Only the Ended phase counts as a release; a touch that stops in another phase gets
            // Up without UpAsButton.
            if (int i = findIndex(true, id); i >= 0 && !t->isInProgress())
                finish(i, pos, t->phase() == TouchPhase::Ended);
        }
    }

    // Pointers whose device or finger is gone end where they were last seen.
    for (int i = static_cast<int>(s.pointers.size()) - 1; i >= 0; --i) {
        // Handlers run by finish may shorten the list, so the index is checked again; going
        // backwards keeps the erase from skipping an entry.
        if (i >= static_cast<int>(s.pointers.size())) continue;
        const Pointer& p = s.pointers[i];
        bool present =
            p.isTouch ? std::find(seen.begin(), seen.end(), p.id) != seen.end() : mouseSeen;
        if (!present) finish(i, p.last, false);
    }
}

}  // namespace engine
