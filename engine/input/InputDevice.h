#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputControl.h"
#include "engine/input/Key.h"

namespace engine {

enum class InputDeviceChange {
    Added,
    Removed,
    Disconnected,
    Reconnected,
    Enabled,
    Disabled,
    UsageChanged,
    ConfigurationChanged,
    SoftReset,
    HardReset,
    Destroyed
};
const char* ToString(InputDeviceChange change);

// A device: the root of its control tree. Devices are made by InputSystem (AddGamepad, ...) and
// live until the world's run ends; a removed device keeps its name and controls (all at rest)
// but is no longer in InputSystem::devices().
class InputDevice : public InputControl {
public:
    int deviceId() const { return deviceId_; }
    // A device the platform reports (a plugged-in pad, the keyboard); false for the virtual
    // devices that on-screen controls drive.
    bool native() const { return native_; }
    // In InputSystem::devices() (added and not removed or disconnected).
    bool added() const { return added_; }
    // Disabled devices stay listed but their input is ignored and their controls rest.
    bool enabled() const { return enabled_; }
    // Game time (unscaled) of the last input event applied to the device.
    double lastUpdateTime() const { return lastUpdateTime_; }
    // Every control of the device, children before parents, the device last.
    const std::vector<InputControl*>& allControls() const { return all_; }
    // Makes this the current device of its kind (done on being added and on each input).
    void MakeCurrent();

protected:
    InputDevice(std::string name, std::string layout, bool native);
    // Called at the end of the subclass constructor, once the tree is complete.
    void FinishSetup();
    void RefreshAll(uint64_t frame);
    // Frame-start work: deltas back to zero, touch phases move on.
    virtual void BeginFrame() {}

private:
    friend class InputSystem;
    int deviceId_ = 0;
    bool native_ = true;
    bool added_ = false;
    bool enabled_ = true;
    double lastUpdateTime_ = 0;
    std::vector<InputControl*> all_;
};

class Keyboard : public InputDevice {
public:
    static Keyboard* current();
    ButtonControl& operator[](Key key) const;
    ButtonControl& anyKey() const { return *anyKey_; }
    ButtonControl& escapeKey() const { return (*this)[Key::Escape]; }
    ButtonControl& enterKey() const { return (*this)[Key::Enter]; }
    ButtonControl& spaceKey() const { return (*this)[Key::Space]; }
    // The text the platform's text input typed during this frame (UTF-8, in order), as the
    // keyboard layout and input method made it.
    const std::string& typedText() const { return typedText_; }
    // Whether the platform delivers typed text to this keyboard (a desktop window does); where
    // it does not, text fields map keys to characters themselves.
    bool hasTextInput() const { return textInput_; }

protected:
    void BeginFrame() override { typedText_.clear(); }

private:
    friend class InputSystem;
    Keyboard(std::string name, bool native);
    std::string typedText_;
    bool textInput_ = false;
    std::array<ButtonControl*, static_cast<size_t>(Key::Count)> keys_{};
    ButtonControl* anyKey_ = nullptr;
    std::unique_ptr<ButtonControl> none_;
};

enum class MouseButton { Left, Right, Middle };

// Positions in screen pixels, origin lower-left, y up.
class Mouse : public InputDevice {
public:
    static Mouse* current();
    Vector2Control& position() const { return *position_; }
    Vector2Control& delta() const { return *delta_; }  // motion during this frame
    Vector2Control& scroll() const { return *scroll_; }
    ButtonControl& leftButton() const { return *left_; }
    ButtonControl& rightButton() const { return *right_; }
    ButtonControl& middleButton() const { return *middle_; }
    ButtonControl& button(MouseButton b) const;

protected:
    void BeginFrame() override;

private:
    friend class InputSystem;
    Mouse(std::string name, bool native);
    Vector2Control* position_ = nullptr;
    Vector2Control* delta_ = nullptr;
    Vector2Control* scroll_ = nullptr;
    ButtonControl* left_ = nullptr;
    ButtonControl* right_ = nullptr;
    ButtonControl* middle_ = nullptr;
};

enum class GamepadButton {
    South,  // A on most pads, Cross
    East,   // B, Circle
    West,   // X, Square
    North,  // Y, Triangle
    LeftShoulder,
    RightShoulder,
    LeftTrigger,
    RightTrigger,
    Start,
    Select,
    LeftStick,  // stick presses
    RightStick,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight
};
enum class GamepadStick { Left, Right };

// A pad with the usual controls: "buttonSouth" ("a", "cross"), "buttonEast", "buttonWest",
// "buttonNorth", "leftShoulder", "rightShoulder", "leftTrigger", "rightTrigger", "start"
// ({Menu}), "select", "leftStickPress", "rightStickPress", "dpad", "leftStick", "rightStick".
// Its layout is "Gamepad" or one derived from it ("XInputController").
class Gamepad : public InputDevice {
public:
    static Gamepad* current();
    static std::vector<Gamepad*> all();

    ButtonControl& buttonSouth() const { return *b_[0]; }
    ButtonControl& buttonEast() const { return *b_[1]; }
    ButtonControl& buttonWest() const { return *b_[2]; }
    ButtonControl& buttonNorth() const { return *b_[3]; }
    ButtonControl& leftShoulder() const { return *b_[4]; }
    ButtonControl& rightShoulder() const { return *b_[5]; }
    ButtonControl& leftTrigger() const { return *b_[6]; }
    ButtonControl& rightTrigger() const { return *b_[7]; }
    ButtonControl& startButton() const { return *b_[8]; }
    ButtonControl& selectButton() const { return *b_[9]; }
    ButtonControl& leftStickButton() const { return *b_[10]; }
    ButtonControl& rightStickButton() const { return *b_[11]; }
    DpadControl& dpad() const { return *dpad_; }
    StickControl& leftStick() const { return *leftStick_; }
    StickControl& rightStick() const { return *rightStick_; }
    ButtonControl& operator[](GamepadButton b) const;
    StickControl& stick(GamepadStick s) const {
        return s == GamepadStick::Left ? *leftStick_ : *rightStick_;
    }

private:
    friend class InputSystem;
    Gamepad(std::string name, std::string layout, bool native);
    std::array<ButtonControl*, 12> b_{};
    DpadControl* dpad_ = nullptr;
    StickControl* leftStick_ = nullptr;
    StickControl* rightStick_ = nullptr;
};

// What a joystick has besides its "trigger" and "stick": numbered buttons "button2" ..
// "button<buttonCount + 1>", an optional hat switch "hat" (a d-pad), and any named buttons
// (a wireless pad's "dpadUp", ...). Its layout may be a device-specific one such as
// "HID::SteelSeries Nimbus"; paths for "<Joystick>" match it too.
struct JoystickDesc {
    std::string name = "Joystick";
    std::string layout = "Joystick";
    int buttonCount = 0;
    bool hat = false;
    std::vector<std::string> extraButtons;
    bool native = true;
};

class Joystick : public InputDevice {
public:
    static Joystick* current();
    ButtonControl& trigger() const { return *trigger_; }
    StickControl& stick() const { return *stick_; }
    DpadControl* hat() const { return hat_; }
    // A button by name ("trigger", "button2", "dpadUp"); null when the joystick has none.
    ButtonControl* button(std::string_view name) const;

private:
    friend class InputSystem;
    explicit Joystick(const JoystickDesc& desc);
    ButtonControl* trigger_ = nullptr;
    StickControl* stick_ = nullptr;
    DpadControl* hat_ = nullptr;
    std::vector<ButtonControl*> buttons_;
};

// A value copy of one touch, for code that lists the fingers.
struct Touch {
    int touchId = 0;
    TouchPhase phase = TouchPhase::None;
    Vector2 position;
    Vector2 delta;
    Vector2 startPosition;
    int tapCount = 0;
    double startTime = 0;
    float pressure = 1;
    float maximumPossiblePressure = 1;
    bool isInProgress() const {
        return phase == TouchPhase::Began || phase == TouchPhase::Moved ||
               phase == TouchPhase::Stationary;
    }
};

// Ten touch slots "touch0" .. "touch9", "primaryTouch" (a copy of the earliest finger still
// down, or of the one that lifted this frame), and "position"/"press" of the primary touch.
class Touchscreen : public InputDevice {
public:
    static constexpr int kMaxTouches = 10;
    // A tap is a touch held at most tapTime seconds; a tap that follows another within
    // multiTapDelay seconds and tapRadius pixels counts one more.
    static inline double tapTime = 0.3;
    static inline double multiTapDelay = 0.5;
    static inline float tapRadius = 40;
    // Whether the device's screens report how hard a finger presses (the desktop's do not;
    // tests set it). Without it every touch reads pressure 1 of at most 1.
    static inline bool pressureSupported = false;

    static Touchscreen* current();
    TouchControl& primaryTouch() const { return *primary_; }
    TouchControl& touch(int slot) const { return *touches_[slot]; }
    const std::array<TouchControl*, kMaxTouches>& touches() const { return touches_; }
    Vector2Control& position() const { return *position_; }
    ButtonControl& press() const { return *press_; }
    // Touches in a slot this frame (in progress, or ended this frame), in slot order.
    std::vector<Touch> activeTouches() const;
    int touchCount() const;
    // Fingers down now (not counting those that lifted this frame).
    int pressedCount() const;

protected:
    void BeginFrame() override;

private:
    friend class InputSystem;
    Touchscreen(std::string name, bool native);
    TouchControl* FindTouch(int touchId) const;
    void SyncPrimary();

    std::array<TouchControl*, kMaxTouches> touches_{};
    TouchControl* primary_ = nullptr;
    Vector2Control* position_ = nullptr;
    ButtonControl* press_ = nullptr;
    struct LastTap {
        bool valid = false;
        double endTime = 0;
        Vector2 position;
        int count = 0;
    } lastTap_;
};

}  // namespace engine
