#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class InputDevice;
struct ControlAccess;

// One control of a device (a button, an axis, a stick, a touch), or the device itself at the
// root. Controls form a tree that control paths address by name, alias or {usage}:
// "<Gamepad>/leftStick/left" is the "left" child of the "leftStick" child of a gamepad.
//
// Values change only while the input system applies its queued events at the start of a frame
// (InputSystem), so every read during a frame sees the same state, and "this frame" means the
// frame whose number Time::frameCount() gives.
class InputControl {
public:
    virtual ~InputControl();
    InputControl(const InputControl&) = delete;
    InputControl& operator=(const InputControl&) = delete;

    const std::string& name() const { return name_; }
    // Kind of control as paths name it: "Button", "Key", "Axis", "Stick", "Dpad", "Vector2",
    // "Touch", or the device's layout for a device.
    const std::string& layout() const { return layout_; }
    const std::vector<std::string>& aliases() const { return aliases_; }
    const std::vector<std::string>& usages() const { return usages_; }
    bool HasUsage(std::string_view usage) const;  // case-insensitive

    InputControl* parent() const { return parent_; }
    InputDevice* device() const { return device_; }
    const std::vector<InputControl*>& children() const { return children_; }
    // "/<device name>/leftStick/left".
    std::string path() const;
    // A descendant by a relative path of names, aliases or {usages} ("leftStick/left");
    // null when there is none.
    InputControl* GetChildControl(std::string_view relativePath) const;

    virtual bool isButton() const { return false; }
    virtual bool isVector2() const { return false; }
    // The value as one number: 0..1 for a button, -1..1 for an axis, the length of a vector.
    float ReadFloat() const { return value_; }
    // The value as a vector; (value, 0) for a one-number control.
    virtual Vector2 ReadVector2() const { return {value_, 0}; }
    // How far the control is from rest (0 at rest); the absolute value or the vector's length.
    virtual float magnitude() const;
    // What the last applied event wrote (a derived control reads others instead).
    float stored() const { return stored_; }

protected:
    InputControl(std::string name, std::string layout, InputControl* parent);
    template <class T, class... Args>
    T& AddChild(Args&&... args) {
        auto c = std::unique_ptr<T>(new T(std::forward<Args>(args)..., this));
        T& ref = *c;
        Adopt(std::move(c));
        return ref;
    }
    static void Describe(InputControl& c, std::initializer_list<const char*> aliases,
                         std::initializer_list<const char*> usages = {});

    // Recomputes a derived value from the children or siblings it depends on (post-order:
    // children before their parent) and stamps press and release frames.
    virtual void Refresh(uint64_t frame);
    // Stored value of a leaf control; what queued events write.
    void SetStored(float v) { stored_ = v; }
    // Back to rest (0) for the whole subtree.
    void ResetSubtree();
    void CollectPostOrder(std::vector<InputControl*>& out);

    float value_ = 0;

private:
    friend struct ControlAccess;
    friend class InputDevice;
    void Adopt(std::unique_ptr<InputControl> child);

    std::string name_;
    std::string layout_;
    std::vector<std::string> aliases_;
    std::vector<std::string> usages_;
    InputControl* parent_ = nullptr;
    InputDevice* device_ = nullptr;
    std::vector<InputControl*> children_;
    std::vector<std::unique_ptr<InputControl>> owned_;
    float stored_ = 0;
};

// A button or a key: pressed while its value is at least pressPoint (0.5).
class ButtonControl : public InputControl {
public:
    static constexpr float kPressPoint = 0.5f;

    bool isButton() const override { return true; }
    float ReadValue() const { return value_; }
    bool isPressed() const { return pressed_; }
    bool wasPressedThisFrame() const;
    bool wasReleasedThisFrame() const;

protected:
    friend class InputControl;
    friend struct ControlAccess;
    ButtonControl(std::string name, InputControl* parent)
        : ButtonControl(std::move(name), "Button", parent) {}
    ButtonControl(std::string name, std::string layout, InputControl* parent)
        : InputControl(std::move(name), std::move(layout), parent) {}
    void Refresh(uint64_t frame) override;

    std::function<float()> derive_;  // set for buttons that read other controls (stick directions)

private:
    bool pressed_ = false;
    uint64_t pressedFrame_ = 0;
    uint64_t releasedFrame_ = 0;
};

// One axis, -1..1 for sticks (unbounded for positions and deltas).
class AxisControl : public InputControl {
public:
    float ReadValue() const { return value_; }

protected:
    friend class InputControl;
    friend struct ControlAccess;
    AxisControl(std::string name, InputControl* parent)
        : InputControl(std::move(name), "Axis", parent) {}
    void Refresh(uint64_t frame) override;

    std::function<float()> derive_;
};

// Two axes "x" and "y" (a position, a delta, a scroll).
class Vector2Control : public InputControl {
public:
    bool isVector2() const override { return true; }
    Vector2 ReadValue() const { return v_; }
    Vector2 ReadVector2() const override { return v_; }
    float magnitude() const override { return v_.magnitude(); }
    AxisControl& x() const { return *x_; }
    AxisControl& y() const { return *y_; }

protected:
    friend class InputControl;
    friend struct ControlAccess;
    Vector2Control(std::string name, InputControl* parent)
        : Vector2Control(std::move(name), "Vector2", parent) {}
    // Without axes the subclass adds them itself (after the controls they read).
    Vector2Control(std::string name, std::string layout, InputControl* parent,
                   bool createAxes = true);
    void Refresh(uint64_t frame) override;
    // Writes the stored values that make the control read `v`.
    virtual void Store(Vector2 v);

    AxisControl* x_ = nullptr;
    AxisControl* y_ = nullptr;
    Vector2 v_;
};

// A stick: axes x and y (-1..1), and the directions up, down, left, right as buttons that read
// the axes (pressed past half a tilt). No dead zone is applied.
class StickControl : public Vector2Control {
public:
    ButtonControl& up() const { return *up_; }
    ButtonControl& down() const { return *down_; }
    ButtonControl& left() const { return *left_; }
    ButtonControl& right() const { return *right_; }

protected:
    friend class InputControl;
    friend struct ControlAccess;
    StickControl(std::string name, InputControl* parent);
    void Store(Vector2 v) override;

private:
    ButtonControl* up_ = nullptr;
    ButtonControl* down_ = nullptr;
    ButtonControl* left_ = nullptr;
    ButtonControl* right_ = nullptr;
};

// A d-pad: buttons up, down, left, right, and axes x (right - left) and y (up - down) that read
// them. Written as a vector, each component's sign presses one button.
class DpadControl : public Vector2Control {
public:
    ButtonControl& up() const { return *up_; }
    ButtonControl& down() const { return *down_; }
    ButtonControl& left() const { return *left_; }
    ButtonControl& right() const { return *right_; }

protected:
    friend class InputControl;
    friend struct ControlAccess;
    DpadControl(std::string name, InputControl* parent);
    void Store(Vector2 v) override;

private:
    ButtonControl* up_ = nullptr;
    ButtonControl* down_ = nullptr;
    ButtonControl* left_ = nullptr;
    ButtonControl* right_ = nullptr;
};

enum class TouchPhase { None = 0, Began = 1, Moved = 2, Ended = 3, Canceled = 4, Stationary = 5 };

// One finger on a touchscreen. Positions are screen pixels, origin at the lower-left corner,
// y up (as engine::Rect). A touch begins (Began), moves or rests (Moved, Stationary), and ends
// (Ended or Canceled) in one frame; the frame after that its slot is free again (None).
class TouchControl : public InputControl {
public:
    int touchId() const { return touchId_; }
    TouchPhase phase() const { return phase_; }
    // Quick taps in a row at about the same place count up: 1, 2, 3, ...
    int tapCount() const { return tapCount_; }
    double startTime() const { return startTime_; }
    // How hard the finger presses, and the most the screen can report (both 1 on a screen
    // without pressure, see Touchscreen::pressureSupported).
    float pressure() const { return pressure_; }
    float maximumPossiblePressure() const { return maximumPossiblePressure_; }
    bool isInProgress() const {
        return phase_ == TouchPhase::Began || phase_ == TouchPhase::Moved ||
               phase_ == TouchPhase::Stationary;
    }
    Vector2Control& position() const { return *position_; }
    Vector2Control& delta() const { return *delta_; }  // motion during this frame
    Vector2Control& startPosition() const { return *startPosition_; }
    ButtonControl& press() const { return *press_; }
    Vector2 ReadVector2() const override;

protected:
    friend class InputControl;
    friend struct ControlAccess;
    TouchControl(std::string name, InputControl* parent);
    void CopyFrom(const TouchControl& o);

    int touchId_ = 0;
    TouchPhase phase_ = TouchPhase::None;
    int tapCount_ = 0;
    double startTime_ = 0;
    float pressure_ = 1;
    float maximumPossiblePressure_ = 1;

private:
    Vector2Control* position_ = nullptr;
    Vector2Control* delta_ = nullptr;
    Vector2Control* startPosition_ = nullptr;
    ButtonControl* press_ = nullptr;
};

}  // namespace engine
