#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider2D;
class GameObject;
class World;

// The 2D collider world: each frame, from an early hook that runs right after the input
// system's, it evaluates contacts between colliders, then delivers pointer presses, drags and
// releases (the current mouse's left button and the current touchscreen's fingers) to the
// topmost collider under them. Positions are those the objects had at the end of the previous
// frame. It attaches itself to World::Current() when the first collider is enabled (or through
// Attach); the world's end clears its state.
class Physics2D {
public:
    // World point of a point given in `obj`'s local units (see Collider2D.h for the units).
    static Vector3 TransformPoint(const GameObject& obj, Vector2 local);
    static Vector3 WorldPosition(const GameObject& obj) { return TransformPoint(obj, {0, 0}); }
    // Product of the local scales up the hierarchy.
    static Vector2 WorldScale(const GameObject& obj);

    // Screen pixels to world units; identity until a camera installs its mapping (cleared
    // when the world ends).
    static void SetScreenToWorld(std::function<Vector3(Vector2 screen)> fn);
    static Vector3 ScreenToWorld(Vector2 screen);

    // Where colliders take their sorting order from (a renderer on the object); no value, or
    // no source, means the collider's own sortingOrder.
    static void SetSortingOrderSource(std::function<std::optional<int>(const Collider2D&)> fn);
    static int SortingOrderOf(const Collider2D& c);

    // Enabled colliders on active objects under a world point, topmost first.
    static std::vector<Collider2D*> OverlapPointAll(Vector2 worldPoint);
    static Collider2D* OverlapPoint(Vector2 worldPoint);
    // Whether pointer hits and point queries include triggers.
    static inline bool queriesHitTriggers = true;
    // Pointer sources; a bridge that turns the mouse into touches switches the mouse off here
    // so one click is not two pointers.
    static inline bool useMouse = true;
    static inline bool useTouches = true;

    static void Attach(World& world);
    static void EnsureAttached();
    // One step now: contacts, then pointers (the hook does this each frame).
    static void Step();
    static void ResetForTesting();

private:
    friend class Collider2D;
    struct State;
    struct AttachToken;
    static State& S();
    static void Register(Collider2D* c);
    static void Unregister(Collider2D* c);
    static void StepContacts();
    static void StepPointers();
    static void Reset();
};

}  // namespace engine
