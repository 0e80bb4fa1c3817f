#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// Coordinates (see also Physics2D): colliders live in one 2D plane of world units. An object's
// world position is its local position (rect().anchoredPosition, positionZ) carried through its
// parents' local position, rotation and scale; anchors play no part. Without a camera mapping,
// one world unit is one screen pixel with the origin at the screen's lower-left corner and y up,
// the same space as touches and the mouse.

class Collider2D;

// Where a pointer (the mouse's left button or one finger) is, for the pointer hooks below.
struct PointerEvent2D {
    static constexpr int kMouse = -1;
    int pointerId = kMouse;  // kMouse, or the touch id
    bool isTouch = false;
    Vector2 screenPosition;
    Vector3 worldPosition;  // Physics2D::ScreenToWorld(screenPosition)
    Vector2 pressScreenPosition;
    Vector2 screenDelta;  // since the previous hook call for this pointer
};

// Implemented by components that want contacts of their object's colliders. Contacts are
// reported between overlapping enabled colliders on active objects when at least one of the
// two is a trigger: Enter on the first frame, Stay on each later frame, Exit on the first frame
// they no longer overlap (or one of them is disabled, deactivated or destroyed). `other` is the
// other collider; null in Exit when it has been destroyed. Handlers of enabled components on
// active objects are called, in component order.
class TriggerHandler2D {
public:
    virtual ~TriggerHandler2D() = default;
    virtual void OnTriggerEnter2D(Collider2D* other) {}
    virtual void OnTriggerStay2D(Collider2D* other) {}
    virtual void OnTriggerExit2D(Collider2D* other) {}
};

// Implemented by components that want the pointer on their object's collider. Down goes to the
// topmost collider under the pointer when it is pressed (highest sorting order; among equals
// the newer collider); Drag then comes every frame while it stays pressed, wherever it is; Up
// when it is released or lost, to the same object; UpAsButton after Up when it is released over
// the same collider. Each finger is a pointer of its own, as is the mouse.
class MouseHandler2D {
public:
    virtual ~MouseHandler2D() = default;
    virtual void OnMouseDown(const PointerEvent2D& e) {}
    virtual void OnMouseDrag(const PointerEvent2D& e) {}
    virtual void OnMouseUp(const PointerEvent2D& e) {}
    virtual void OnMouseUpAsButton(const PointerEvent2D& e) {}
};

class Collider2D : public Component {
public:
    Vector2 offset{0, 0};  // in the object's local units
    bool isTrigger = false;
    // Decides the topmost collider under a pointer unless Physics2D's sorting-order source
    // gives one for this collider (a renderer's order).
    int sortingOrder = 0;

    // The collider's centre in world units.
    Vector3 worldCenter() const;
    virtual bool OverlapPoint(Vector2 worldPoint) const = 0;
    // Whether it overlaps `other` now (both enabled or not).
    virtual bool Overlaps(const Collider2D& other) const = 0;
    // In contact with `other` as of the latest contact step.
    bool IsTouching(const Collider2D& other) const;

    // Subclasses overriding these call the base.
    void OnEnable() override;
    void OnDisable() override;
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;  // local units; scaled by the larger of the object's world scales

    float worldRadius() const;
    bool OverlapPoint(Vector2 worldPoint) const override;
    bool Overlaps(const Collider2D& other) const override;
};

}  // namespace engine
