/*
 * Carries SDL's queued events into the engine. Poll drains the queue through Handle, which sends
 * keys, text, mouse, fingers, focus and pause to the input bridge, quit requests to the world, and
 * controller changes to the input system. A plugged-in controller gets an entry in pads_, keyed by
 * SDL's instance id; button and axis events look it up there, and removal drops it. flags_ holds
 * the subsystems that started, and a missing one turns the calls that need it into no-ops or plain
 * delays. Text input is switched on in the constructor only if SDL video is already up, so a
 * window has to be opened first.
 */
#include "engine/desktop/SdlEvents.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/desktop/KeyMap.h"
#include "engine/host/InputBridge.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Device.h"

namespace engine::desktop {

namespace {

// SDL axes run from -32768 to 32767, so the lowest value divides to slightly under -1 (-32768 /
// 32767 = -1.00003) and the clamp brings it back to -1.
float Axis(int16_t v) {
    return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f);
}

// Face buttons are mapped by place, so SDL's A is South and its Y is North. A button without a
// case here gives nullopt, and Handle then drops the event.
std::optional<GamepadButton> PadButton(uint8_t b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return GamepadButton::South;
        case SDL_CONTROLLER_BUTTON_B:
            return GamepadButton::East;
        case SDL_CONTROLLER_BUTTON_X:
            return GamepadButton::West;
        case SDL_CONTROLLER_BUTTON_Y:
            return GamepadButton::North;
        case SDL_CONTROLLER_BUTTON_BACK:
            return GamepadButton::Select;
        case SDL_CONTROLLER_BUTTON_START:
            return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return GamepadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return GamepadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return GamepadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return GamepadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return GamepadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return GamepadButton::DpadRight;
        default:
            return std::nullopt;
    }
}

}  // namespace

// Each subsystem is started by itself and its flag set only on success, so one failing leaves the
// other working and the destructor quits just what was started here.
SdlEvents::SdlEvents(World& world, host::InputBridge& input, Wiring wiring)
    : world_(world), input_(input), wiring_(std::move(wiring)) {
    // Events and controllers work without a display.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) flags_ |= SDL_INIT_EVENTS;
    // Starting this subsystem makes SDL queue an added event for controllers that are already
    // plugged in, so they reach AddController through the first Poll like later ones.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        flags_ |= SDL_INIT_GAMECONTROLLER;
    else
        Log::Info(std::string("desktop: no game controllers: ") + SDL_GetError());
    if (!(flags_ & SDL_INIT_EVENTS))
        Log::Warning(std::string("desktop: SDL events did not start: ") + SDL_GetError());
    // With a window, typed text comes from SDL's text input (the keyboard layout's own
    // characters).
    if ((flags_ & SDL_INIT_EVENTS) && SDL_WasInit(SDL_INIT_VIDEO)) {
        // The bridge is told that text arrives as events of its own, which Handle passes to OnText
        // separately from the key presses.
        SDL_StartTextInput();
        input_.OnTextInput(true);
    }
}

// The controllers are closed while their subsystem still runs; quitting it first would leave the
// handles in pads_ pointing at things SDL has already freed.
SdlEvents::~SdlEvents() {
    for (auto& [id, pad] : pads_)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
    pads_.clear();
    if (flags_) SDL_QuitSubSystem(flags_);
}

void SdlEvents::Poll() {
    if (!(flags_ & SDL_INIT_EVENTS)) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
}

// Without the events subsystem the call still sleeps for the time asked, so a loop that paces
// itself with Wait does not spin. Negative times count as 0: cast to unsigned, -1 would be a delay
// of 4294967295 ms, and SDL_WaitEventTimeout takes -1 as waiting without end.
bool SdlEvents::Wait(int ms) {
    if (!(flags_ & SDL_INIT_EVENTS)) {
        SDL_Delay(static_cast<uint32_t>(std::max(0, ms)));
        return false;
    }
    // With a null event pointer SDL leaves the event in its queue, where the next Poll finds it.
    return SDL_WaitEventTimeout(nullptr, std::max(0, ms)) == 1;
}

void SdlEvents::Handle(const SDL_Event& e) {
    // Mouse positions go through the wiring's conversion. toScreen has to be set, since calling an
    // empty std::function throws; resized and exposed are tested before use and may be left empty.
    auto at = [this](int x, int y) {
        return wiring_.toScreen(static_cast<float>(x), static_cast<float>(y));
    };
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            world_.RequestQuit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            input_.OnPause(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            input_.OnPause(false);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    if (wiring_.resized) wiring_.resized();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    if (wiring_.exposed) wiring_.exposed();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    input_.OnFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    input_.OnFocus(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    input_.OnPause(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                // A minimised window can come back in either state, so both end the pause.
                // Maximising an ordinary window also lands here, so OnPause(false) can arrive with
                // no pause before it.
                case SDL_WINDOWEVENT_MAXIMIZED:
                    input_.OnPause(false);
                    break;
                // SDL by default also sends SDL_QUIT when the last window closes, so closing one
                // window may request the quit twice.
                case SDL_WINDOWEVENT_CLOSE:
                    world_.RequestQuit();
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Only held-key repeats of the key itself are dropped; repeated characters still come
            // in as SDL_TEXTINPUT.
            if (e.key.repeat) break;
            Key key = KeyFromScancode(e.key.keysym.scancode);
            // The key symbol is consulted only when the scancode maps to nothing, so a known
            // position always wins.
            if (key == Key::None && e.key.keysym.sym == SDLK_AC_BACK) key = Key::Escape;
            input_.OnKey(key, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_TEXTINPUT:
            input_.OnText(e.text.text);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // a finger's copy
            input_.OnMouseMove(at(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL can synthesise mouse events from touches. Those are skipped here because the
            // finger events below already report them, and one tap would otherwise count twice.
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            if (auto b = host::MouseButtonFromNumber(e.button.button))
                input_.OnMouseButton(at(e.button.x, e.button.y), *b, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            Vector2 d{static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)};
            // With a flipped (natural) scroll direction SDL's values have the opposite sign, so an
            // y of -1 becomes 1 and the engine sees one convention.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) d = {-d.x, -d.y};
            input_.OnMouseWheel(d);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const float w = static_cast<float>(std::max(1, Screen::width()));
            const float h = static_cast<float>(std::max(1, Screen::height()));
            // SDL gives fingers as fractions of the window from the top left, while the engine
            // counts pixels from the bottom. On an 800x600 screen (0.25, 0.25) becomes (200, 450).
            // toScreen is not used, as it expects window pixels.
            const Vector2 pos{e.tfinger.x * w, (1 - e.tfinger.y) * h};
            if (e.type == SDL_FINGERDOWN)
                input_.OnFingerDown(e.tfinger.fingerId, pos);
            else if (e.type == SDL_FINGERMOTION)
                input_.OnFingerMove(e.tfinger.fingerId, pos);
            else
                input_.OnFingerUp(e.tfinger.fingerId, pos);
            break;
        }
        // The field `which` means different things in these two events: a device index when added,
        // an instance id when removed.
        case SDL_CONTROLLERDEVICEADDED:
            AddController(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            RemoveController(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = pads_.find(e.cbutton.which);
            auto b = PadButton(e.cbutton.button);
            // Events from a controller that was never opened, or already removed, have no entry
            // and are ignored.
            if (it == pads_.end() || !b) break;
            InputSystem::SetButtonValue(*b, e.type == SDL_CONTROLLERBUTTONDOWN ? 1.0f : 0.0f,
                                        it->second.gamepad);
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            HandleAxis(e.caxis);
            break;
        default:
            break;
    }
}

// Opens the device and registers it as a gamepad. Joysticks for which SDL has no controller
// mapping are passed over.
void SdlEvents::AddController(int deviceIndex) {
    if (!(flags_ & SDL_INIT_GAMECONTROLLER) || !SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) {
        Log::Warning(std::string("input: controller did not open: ") + SDL_GetError());
        return;
    }
    // The instance id stays with the controller while it is connected, whereas device indices
    // shift as others come and go. Button, axis and removal events carry this id, so it is the key
    // of pads_.
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    if (pads_.count(id)) {
        SDL_GameControllerClose(gc);  // already open: drop the extra reference
        return;
    }
    const char* n = SDL_GameControllerName(gc);
    std::string name = n && *n ? n : "Gamepad";
    SDL_GameControllerType type = SDL_GameControllerGetType(gc);
    // Only the Xbox 360 and Xbox One types get the XInput layout; other types, recognised or not,
    // are plain gamepads.
    std::string layout = type == SDL_CONTROLLER_TYPE_XBOX360 || type == SDL_CONTROLLER_TYPE_XBOXONE
                             ? "XInputController"
                             : "Gamepad";
    Pad pad;
    pad.controller = gc;
    pad.gamepad = InputSystem::AddGamepad(name, layout, true);
    pads_[id] = pad;
    Log::Info("input: controller added: " + name);
}

void SdlEvents::RemoveController(int32_t id) {
    auto it = pads_.find(id);
    // An id without an entry is a device AddController passed over or could not open, so there is
    // nothing to undo.
    if (it == pads_.end()) return;
    InputSystem::RemoveDevice(it->second.gamepad);
    SDL_GameControllerClose(it->second.controller);
    Log::Info("input: controller removed: " + it->second.gamepad->name());
    pads_.erase(it);
}

// SDL reports one axis per event, but SetStick takes a whole stick. The pad therefore remembers
// both sticks, and each event changes one coordinate: after x = 0.5, a raw y of -32767 sends (0.5,
// 1).
void SdlEvents::HandleAxis(const SDL_ControllerAxisEvent& a) {
    auto it = pads_.find(a.which);
    if (it == pads_.end()) return;
    Pad& p = it->second;
    const float v = Axis(a.value);
    switch (a.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            p.left.x = v;
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            p.left.y = -v;
            break;  // SDL's y points down
        case SDL_CONTROLLER_AXIS_RIGHTX:
            p.right.x = v;
            break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            p.right.y = -v;
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            // Triggers are set as buttons with an analogue value from 0 to 1, negative readings
            // counting as 0. They return here because no stick has changed.
            InputSystem::SetButtonValue(GamepadButton::LeftTrigger, std::max(0.0f, v), p.gamepad);
            return;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            InputSystem::SetButtonValue(GamepadButton::RightTrigger, std::max(0.0f, v), p.gamepad);
            return;
        default:
            return;
    }
    // Triggers and unknown axes have returned by now, so an axis that is not on the left stick
    // belongs to the right one.
    bool isLeft = a.axis == SDL_CONTROLLER_AXIS_LEFTX || a.axis == SDL_CONTROLLER_AXIS_LEFTY;
    InputSystem::SetStick(isLeft ? GamepadStick::Left : GamepadStick::Right,
                          isLeft ? p.left : p.right, p.gamepad);
}

}  // namespace engine::desktop
