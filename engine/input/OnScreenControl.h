#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class InputControl;
class InputDevice;

// Base of a control drawn on the screen that feeds a virtual device: the control path
// ("<Gamepad>/buttonSouth", "<Gamepad>/dpad") names a device layout and a control on it.
// While the component is enabled its control sits on the shared virtual device of that layout
// (made when the first such control is enabled, not native, so it can be told apart from a
// physical pad); values sent to it reach actions like any other input, from the next frame.
// When the component is disabled its control goes back to rest, and the device is removed with
// its last control.
//
// Subclasses keep the path (controlPathInternal) and call the base's OnEnable and OnDisable
// when they override them.
class OnScreenControl : public Component {
public:
    std::string controlPath() const { return controlPathInternal(); }
    // Moves the control to another path (re-bound at once while enabled).
    void SetControlPath(std::string path);
    // The control on the virtual device while enabled; null otherwise or for a path that
    // names no control.
    InputControl* control() const { return control_; }
    InputDevice* device() const { return device_; }

    void SendValueToControl(float value);
    void SendValueToControl(Vector2 value);
    void SendDefaultValueToControl();

    void OnEnable() override;
    void OnDisable() override;

protected:
    virtual std::string controlPathInternal() const = 0;
    virtual void SetControlPathInternal(std::string path) = 0;

private:
    void Bind();
    void Unbind();
    InputDevice* device_ = nullptr;
    InputControl* control_ = nullptr;
};

}  // namespace engine
