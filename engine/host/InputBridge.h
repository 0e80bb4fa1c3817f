#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/input/InputDevice.h"
#include "engine/input/Key.h"
#include "engine/ui/EventData.h"

namespace engine::host {

// Where a host's input lands. It adds a keyboard, a mouse and a touchscreen to the input
// system; the mouse's left button is also touch 0 on the touchscreen, so Physics2D takes
// touches only (useMouse is off while the bridge lives) and maps screen points through the
// main camera. The mouse and the fingers reach the current EventSystem as pointer events
// inside the next frame, after the input system's step. Focus and pause go to the world.
// Positions are screen pixels (origin lower left). Main thread.
class InputBridge {
public:
    explicit InputBridge(World& world);
    ~InputBridge();
    InputBridge(const InputBridge&) = delete;
    InputBridge& operator=(const InputBridge&) = delete;

    void OnKey(Key key, bool down);
    // Text from the platform's text input (UTF-8), and whether the platform delivers it.
    void OnText(const std::string& utf8);
    void OnTextInput(bool delivered);
    void OnMouseMove(Vector2 position);
    void OnMouseButton(Vector2 position, MouseButton button, bool down);
    void OnMouseWheel(Vector2 delta);
    // Fingers by the host's own ids; each takes the lowest free touch id from 1.
    void OnFingerDown(int64_t finger, Vector2 position);
    void OnFingerMove(int64_t finger, Vector2 position);
    void OnFingerUp(int64_t finger, Vector2 position);
    // Applied in the next frame; repeats of the current value are ignored.
    void OnFocus(bool focused);
    void OnPause(bool paused);

private:
    struct PointerEvent {
        enum Kind { Down, Up, Move, Scroll } kind;
        Vector2 position;
        int pointerId;
        PointerButton button = PointerButton::Left;
        Vector2 delta;
    };
    void Pointer(PointerEvent::Kind kind, Vector2 position, int id,
                 PointerButton button = PointerButton::Left, Vector2 delta = {});
    void DeliverPointers();

    World& world_;
    Keyboard* keyboard_ = nullptr;
    Mouse* mouse_ = nullptr;
    Touchscreen* touch_ = nullptr;
    std::map<int64_t, int> fingers_;  // finger -> touch id
    bool leftDown_ = false;
    Vector2 mousePos_;
    bool focused_ = true;
    bool paused_ = false;
    std::vector<PointerEvent> pointers_;
    World::HookId hook_ = 0;
    bool previousUseMouse_ = true;
};

// SDL's numbering of mouse buttons (1 left, 2 middle, 3 right); nothing for others.
std::optional<MouseButton> MouseButtonFromNumber(int button);

}  // namespace engine::host
