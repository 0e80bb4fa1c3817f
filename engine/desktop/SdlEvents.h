#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "engine/core/Math.h"

union SDL_Event;
struct SDL_ControllerAxisEvent;
struct _SDL_GameController;

namespace engine {
class Gamepad;
class World;
}  // namespace engine

namespace engine::host {
class InputBridge;
}

namespace engine::desktop {

// SDL's events into the engine. Keys go to the keyboard by position (Escape and the Android
// back key are Key::Escape; repeats are dropped), the mouse and touch fingers through the
// input bridge, game controllers (added and removed as they are plugged in) as gamepads; a
// quit or close request to world.RequestQuit(), focus and minimising to the world's focus and
// pause, a size change to `resized`, an uncovered window to `exposed`. SDL's events and game
// controller subsystems live as long as the object. Main thread.
class SdlEvents {
public:
    struct Wiring {
        // Window pixels (top-left origin) to screen pixels.
        std::function<Vector2(float x, float y)> toScreen;
        std::function<void()> resized;
        std::function<void()> exposed;  // the window's picture must be shown again
    };
    SdlEvents(World& world, host::InputBridge& input, Wiring wiring);
    ~SdlEvents();
    SdlEvents(const SdlEvents&) = delete;
    SdlEvents& operator=(const SdlEvents&) = delete;

    // Handles every event waiting in SDL's queue.
    void Poll();
    // Waits up to `ms` milliseconds for an event, leaving it queued; whether one is there.
    bool Wait(int ms);

private:
    struct Pad {
        _SDL_GameController* controller = nullptr;
        Gamepad* gamepad = nullptr;
        Vector2 left, right;
    };
    void Handle(const SDL_Event& e);
    void AddController(int deviceIndex);
    void RemoveController(int32_t id);
    void HandleAxis(const SDL_ControllerAxisEvent& a);

    World& world_;
    host::InputBridge& input_;
    Wiring wiring_;
    uint32_t flags_ = 0;  // the subsystems this object started
    std::map<int32_t, Pad> pads_;
};

}  // namespace engine::desktop
