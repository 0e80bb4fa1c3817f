#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Camera;
class Graphic;

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };
enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

// A graphic under a screen point.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    Vector2 screenPosition;
    int sortingOrder = 0;  // of the canvas it draws in
    int depth = 0;         // position in the draw order (higher is on top)
    bool isValid() const { return static_cast<bool>(gameObject); }
};

class BaseEventData {
public:
    bool used = false;
    void Use() { used = true; }
};

// One pointer (the mouse, or a finger) as the event system tracks it.
class PointerEventData : public BaseEventData {
public:
    static constexpr int kMouse = -1;

    int pointerId = kMouse;
    PointerButton button = PointerButton::Left;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Vector2 scrollDelta;
    Ref<GameObject> pointerEnter;     // object under the pointer
    Ref<GameObject> pointerPress;     // object that took the press
    Ref<GameObject> rawPointerPress;  // object hit by the press, handler or not
    Ref<GameObject> pointerDrag;      // object receiving drags
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<Camera> pressEventCamera;  // null: screen-space overlay
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    double clickTime = 0;
    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
};

class AxisEventData : public BaseEventData {
public:
    MoveDirection moveDir = MoveDirection::None;
    Vector2 moveVector;
};

// Handlers: components implement the interfaces of the events they take. Events go to the
// enabled components of an active object.
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect(BaseEventData& e) = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect(BaseEventData& e) = 0;
};
class IMoveHandler {
public:
    virtual ~IMoveHandler() = default;
    virtual void OnMove(AxisEventData& e) = 0;
};
class ISubmitHandler {
public:
    virtual ~ISubmitHandler() = default;
    virtual void OnSubmit(BaseEventData& e) = 0;
};
class ICancelHandler {
public:
    virtual ~ICancelHandler() = default;
    virtual void OnCancel(BaseEventData& e) = 0;
};

// Delivery of events to handlers.
class ExecuteEvents {
public:
    // Calls fn on every enabled handler of type H on the object; true when there was one.
    template <class H>
    static bool Execute(GameObject* obj, const std::function<void(H&)>& fn) {
        if (!obj || !obj->alive() || !obj->activeInHierarchy()) return false;
        std::vector<H*> handlers;
        for (auto& c : obj->components())
            if (auto* h = dynamic_cast<H*>(c.get()); h && c->alive() && c->enabled())
                handlers.push_back(h);
        Ref<GameObject> keep(obj);
        for (H* h : handlers) {
            if (!keep || !obj->activeInHierarchy()) break;
            fn(*h);
        }
        return !handlers.empty();
    }
    // The object at or above `obj` that has an enabled handler of type H.
    template <class H>
    static GameObject* GetEventHandler(GameObject* obj) {
        for (GameObject* o = obj; o; o = o->parent())
            if (HasHandler<H>(o)) return o;
        return nullptr;
    }
    // Execute on the first object at or above `obj` with a handler; returns that object.
    template <class H>
    static GameObject* ExecuteHierarchy(GameObject* obj, const std::function<void(H&)>& fn) {
        GameObject* target = GetEventHandler<H>(obj);
        if (target) Execute<H>(target, fn);
        return target;
    }
    template <class H>
    static bool HasHandler(const GameObject* obj) {
        if (!obj || !obj->alive() || !obj->activeInHierarchy()) return false;
        for (auto& c : obj->components())
            if (dynamic_cast<H*>(c.get()) && c->alive() && c->enabled()) return true;
        return false;
    }
};

}  // namespace engine
