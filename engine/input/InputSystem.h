#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/input/InputDevice.h"

namespace engine {

class InputAction;
class World;

// The one place where input enters. Tests and the desktop bridge queue events here (on the main
// thread; other threads go through MainThread::Post); the input system applies them at the start
// of the next frame, in the order they were queued, from an early hook of the current world.
// Engine parts that read input from an early hook of their own attach the input system first
// (Attach), so that its hook runs before theirs. Device-change events, action callbacks and
// the "this frame" states all come from that step, so every query during a frame is exact for
// that frame.
//
// The system attaches itself to World::Current() on first use (or through Attach). When that
// world ends, its devices, queued events, device-change listeners, the UI action set and the
// recorded haptics go with it; the next world starts with none.
//
// Screen coordinates (touches, mouse): pixels, origin at the lower-left corner, y up.
class InputSystem {
public:
    // ---- what the game reads
    static const std::vector<InputDevice*>& devices();
    // (device, change) for every device change applied at a frame's start.
    static inline Event<InputDevice*, InputDeviceChange> onDeviceChange;
    // First added device whose name is `name` (case-insensitive); null when none.
    static InputDevice* GetDevice(std::string_view name);
    // Every control of the listed devices that a control path names, in device order.
    static std::vector<InputControl*> FindControls(std::string_view path);
    static bool PathMatches(std::string_view path, const InputControl& control);

    // Layouts: a device's layout names what paths call it ("<Gamepad>", "<XInputController>");
    // a derived layout matches paths of its base too. Known: Gamepad (and XInputController
    // derived from it), Joystick, Keyboard, Mouse, Touchscreen (Mouse and Touchscreen derive
    // from Pointer). A device made with an unknown layout counts as one of its class (Joystick
    // for AddJoystick, ...).
    static void RegisterLayout(std::string name, std::string baseLayout);
    static bool IsLayoutOrDerived(std::string_view layout, std::string_view base);

    // ---- feeding input (tests, the desktop bridge). All of these are queued. A null device
    // means the current one of its kind when the event is applied (dropped when there is none).
    // Devices come into being at once (so they can be scripted) and join devices() with an
    // Added event when the queue reaches them.
    static Keyboard* AddKeyboard(std::string name = "Keyboard", bool native = true);
    static Mouse* AddMouse(std::string name = "Mouse", bool native = true);
    static Touchscreen* AddTouchscreen(std::string name = "Touchscreen", bool native = true);
    static Gamepad* AddGamepad(std::string name = "Gamepad", std::string layout = "Gamepad",
                               bool native = true);
    static Joystick* AddJoystick(const JoystickDesc& desc = {});
    static void RemoveDevice(InputDevice* device);
    // Removed and Disconnected take the device out of devices(), Reconnected puts a
    // disconnected one back, Disabled and Enabled switch its input off and on, SoftReset and
    // HardReset put its controls at rest; every change is reported to onDeviceChange.
    static void QueueDeviceChange(InputDevice* device, InputDeviceChange change);

    static void SetControl(InputControl* control, float value);
    static void SetControl(InputControl* control, Vector2 value);
    static void Press(InputControl* control) { SetControl(control, 1.0f); }
    static void Release(InputControl* control) { SetControl(control, 0.0f); }

    static void PressKey(Key key, Keyboard* keyboard = nullptr);
    static void ReleaseKey(Key key, Keyboard* keyboard = nullptr);
    // Text typed through the platform's text input, and whether the platform delivers it.
    static void TypeText(std::string utf8, Keyboard* keyboard = nullptr);
    static void SetTextInput(bool delivered, Keyboard* keyboard = nullptr);
    static void PressButton(GamepadButton button, Gamepad* pad = nullptr);
    static void ReleaseButton(GamepadButton button, Gamepad* pad = nullptr);
    static void SetButtonValue(GamepadButton button, float value, Gamepad* pad = nullptr);
    static void SetStick(GamepadStick stick, Vector2 value, Gamepad* pad = nullptr);
    static void SetDpad(Vector2 value, Gamepad* pad = nullptr);

    static void TouchDown(int touchId, Vector2 screenPosition, Touchscreen* screen = nullptr);
    static void TouchMove(int touchId, Vector2 screenPosition, Touchscreen* screen = nullptr);
    static void TouchUp(int touchId, Vector2 screenPosition, Touchscreen* screen = nullptr);
    static void TouchCancel(int touchId, Touchscreen* screen = nullptr);
    // The pressure of a finger that is down, and the most its screen reports (a finger starts
    // at 1 of 1); a finger that is not down is skipped.
    static void TouchPressure(int touchId, float pressure, float maximumPossiblePressure,
                              Touchscreen* screen = nullptr);

    static void MouseMove(Vector2 screenPosition, Mouse* mouse = nullptr);
    static void MousePress(MouseButton button = MouseButton::Left, Mouse* mouse = nullptr);
    static void MouseRelease(MouseButton button = MouseButton::Left, Mouse* mouse = nullptr);
    static void MouseScroll(Vector2 delta, Mouse* mouse = nullptr);

    // ---- the frame step
    // Installs the early hook on `world` (done on first use for the current world).
    static void Attach(World& world);
    static void EnsureAttached();
    // Applies the queued events now. The hook calls it at each frame's start.
    static void Update();
    // Events waiting for the next frame.
    static size_t queuedEventCount();
    // Drops every device, queued event and device-change listener (what the end of a world
    // does).
    static void ResetForTesting();

private:
    friend class InputAction;
    friend class InputDevice;
    friend class OnScreenControl;
    struct State;
    struct AttachToken;
    static State& S();
    static void Queue(std::function<void()> fn);
    static void ResetState();
    static uint64_t generation();
    static void RegisterEnabled(InputAction* action);
    static void UnregisterEnabled(InputAction* action);
    static void EvaluateActions();
    static void AfterInput(InputDevice* device);
    static void ApplyDeviceChange(InputDevice* device, InputDeviceChange change);
    static void ApplyStore(InputControl* control, float x, float y, bool vector);
    static void ApplyTouch(Touchscreen* screen, int kind, int touchId, Vector2 position);
    static void SetCurrent(InputDevice* device);
    static void ChooseCurrentAfterRemoval(InputDevice* device);
    static InputDevice* AddDeviceObject(std::unique_ptr<InputDevice> device);
    // The shared non-native device of a layout that on-screen controls drive; made on first use
    // and removed when its last user lets go.
    static InputDevice* AcquireVirtualDevice(std::string_view layout);
    static void ReleaseVirtualDevice(InputDevice* device);
    friend class Keyboard;
    friend class Mouse;
    friend class Gamepad;
    friend class Joystick;
    friend class Touchscreen;
};

}  // namespace engine
