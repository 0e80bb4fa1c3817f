/*
 * Passes a host's keys, text, mouse and fingers to the input system at once, and queues mouse and
 * finger events separately for the UI. An Early hook empties that queue once a frame into the
 * current EventSystem, in arrival order. Construction also sets how 2D physics maps screen points
 * and finds sorting orders; destruction clears both and removes the hook, so the world must still
 * exist then. Touch id 0 belongs to the left mouse button, which is why finger ids start at 1.
 */
#include "engine/host/InputBridge.h"

#include "engine/core/MainThread.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Renderer.h"
#include "engine/input/InputSystem.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/ui/EventSystem.h"

namespace engine::host {

std::optional<MouseButton> MouseButtonFromNumber(int button) {
    switch (button) {
        case 1:
            return MouseButton::Left;
        case 2:
            return MouseButton::Middle;
        case 3:
            return MouseButton::Right;
        default:
            return std::nullopt;
    }
}

InputBridge::InputBridge(World& world) : world_(world) {
    InputSystem::Attach(world);
    keyboard_ = InputSystem::AddKeyboard();
    mouse_ = InputSystem::AddMouse();
    touch_ = InputSystem::AddTouchscreen();
    hook_ = world.AddHook(World::Phase::Early, [this] { DeliverPointers(); });

    // The left button arrives as a touch: the mouse must not be a second pointer.
    previousUseMouse_ = Physics2D::useMouse;
    Physics2D::useMouse = false;
    // The camera is looked up at each call, so a change of main camera takes effect without
    // setting this again. With no main camera the screen point is used as the world point.
    Physics2D::SetScreenToWorld([](Vector2 p) {
        Camera* cam = Camera::main();
        return cam ? cam->ScreenToWorldPoint({p.x, p.y, 0}) : Vector3(p);
    });
    // A collider with no Renderer beside it reports no order at all, which differs from an order
    // of 0.
    Physics2D::SetSortingOrderSource([](const Collider2D& c) -> std::optional<int> {
        if (auto* r = c.GetComponent<Renderer>()) return r->sortingOrder;
        return std::nullopt;
    });
}

InputBridge::~InputBridge() {
    // The hook captures this bridge, so it must not outlive it.
    if (hook_) world_.RemoveHook(hook_);
    Physics2D::useMouse = previousUseMouse_;
    Physics2D::SetScreenToWorld(nullptr);
    Physics2D::SetSortingOrderSource(nullptr);
}

void InputBridge::OnKey(Key key, bool down) {
    if (key == Key::None) return;
    if (down)
        InputSystem::PressKey(key, keyboard_);
    else
        InputSystem::ReleaseKey(key, keyboard_);
}

void InputBridge::OnText(const std::string& utf8) {
    InputSystem::TypeText(utf8, keyboard_);
}

void InputBridge::OnTextInput(bool delivered) {
    InputSystem::SetTextInput(delivered, keyboard_);
}

void InputBridge::OnMouseMove(Vector2 position) {
    // Kept because wheel events carry no position of their own; OnMouseWheel sends this one to the
    // UI.
    mousePos_ = position;
    InputSystem::MouseMove(mousePos_, mouse_);
    if (leftDown_) InputSystem::TouchMove(0, mousePos_, touch_);
    Pointer(PointerEvent::Move, mousePos_, PointerEventData::kMouse);
}

void InputBridge::OnMouseButton(Vector2 position, MouseButton button, bool down) {
    mousePos_ = position;
    // The mouse moves first, so that the press or release happens at the new position.
    InputSystem::MouseMove(mousePos_, mouse_);
    if (down)
        InputSystem::MousePress(button, mouse_);
    else
        InputSystem::MouseRelease(button, mouse_);
    if (button == MouseButton::Left) {
        // leftDown_ keeps touch 0 paired: a repeated press starts no second touch, and a release
        // without a press ends none.
        if (down && !leftDown_) InputSystem::TouchDown(0, mousePos_, touch_);
        if (!down && leftDown_) InputSystem::TouchUp(0, mousePos_, touch_);
        leftDown_ = down;
    }
    PointerButton pb = button == MouseButton::Right    ? PointerButton::Right
                       : button == MouseButton::Middle ? PointerButton::Middle
                                                       : PointerButton::Left;
    Pointer(down ? PointerEvent::Down : PointerEvent::Up, mousePos_, PointerEventData::kMouse, pb);
}

void InputBridge::OnMouseWheel(Vector2 delta) {
    InputSystem::MouseScroll(delta, mouse_);
    Pointer(PointerEvent::Scroll, mousePos_, PointerEventData::kMouse, PointerButton::Left, delta);
}

void InputBridge::OnFingerDown(int64_t finger, Vector2 position) {
    // A second down for a finger already tracked is ignored, so it keeps its touch id.
    if (fingers_.count(finger)) return;
    int id = 1;
    // Tries ids upwards from 1 until no tracked finger holds the candidate. With ids 1 and 3
    // taken, 1 is found used, then 2 is free and the loop stops.
    for (bool used = true; used && id < Touchscreen::kMaxTouches;) {
        used = false;
        for (auto& [fid, tid] : fingers_)
            if (tid == id) used = true;
        if (used) ++id;
    }
    // With no id left the finger is not recorded, so its later moves and its release are ignored
    // as well.
    if (id >= Touchscreen::kMaxTouches) return;
    fingers_[finger] = id;
    InputSystem::TouchDown(id, position, touch_);
    Pointer(PointerEvent::Down, position, id);
}

void InputBridge::OnFingerMove(int64_t finger, Vector2 position) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    InputSystem::TouchMove(it->second, position, touch_);
    Pointer(PointerEvent::Move, position, it->second);
}

void InputBridge::OnFingerUp(int64_t finger, Vector2 position) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    // The id is read before the erase invalidates the iterator; erasing frees it for the next
    // finger.
    const int id = it->second;
    fingers_.erase(it);
    InputSystem::TouchUp(id, position, touch_);
    Pointer(PointerEvent::Up, position, id);
}

void InputBridge::OnFocus(bool focused) {
    if (focused_ == focused) return;
    focused_ = focused;
    // Captures only the value and looks the world up when it runs, so the posted call needs
    // neither this bridge nor its world to be alive by then.
    MainThread::Post([focused] {
        if (World* w = World::Current()) w->SetApplicationFocus(focused);
    });
}

void InputBridge::OnPause(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    MainThread::Post([paused] {
        if (World* w = World::Current()) w->SetApplicationPause(paused);
    });
}

void InputBridge::Pointer(PointerEvent::Kind kind, Vector2 position, int id, PointerButton button,
                          Vector2 delta) {
    pointers_.push_back({kind, position, id, button, delta});
}

void InputBridge::DeliverPointers() {
    // The queue is taken over before dispatch: a handler that causes new pointer events adds them
    // to the emptied member for the next delivery, without disturbing the loop below.
    auto events = std::move(pointers_);
    pointers_.clear();
    EventSystem* es = EventSystem::current();
    // Without an EventSystem the batch is discarded, so old clicks do not reach one that appears
    // later.
    if (!es) return;
    for (auto& p : events) {
        switch (p.kind) {
            case PointerEvent::Down:
                es->PointerDown(p.position, p.pointerId, p.button);
                break;
            case PointerEvent::Up:
                es->PointerUp(p.position, p.pointerId, p.button);
                break;
            case PointerEvent::Move:
                es->PointerMove(p.position, p.pointerId);
                break;
            case PointerEvent::Scroll:
                es->Scroll(p.position, p.delta);
                break;
        }
    }
}

}  // namespace engine::host
