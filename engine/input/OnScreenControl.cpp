/*
 * Ties an on-screen control to one control of a shared virtual device and passes values on to it.
 * Enabling parses the path, acquires the device for its layout and looks up the control; disabling
 * sends the rest value and gives the device back. Both pointers are set together only after every
 * step of binding has worked, so a null device means nothing is held and sends do nothing.
 */
#include "engine/input/OnScreenControl.h"

#include "engine/core/Log.h"
#include "engine/input/ControlPath.h"
#include "engine/input/InputSystem.h"

namespace engine {

void OnScreenControl::SetControlPath(std::string path) {
    // Read before Unbind clears the device. The old control is put to rest before the path
    // changes.
    bool bound = device_ != nullptr;
    if (bound) Unbind();
    SetControlPathInternal(std::move(path));
    if (bound || isActiveAndEnabled()) Bind();
}

void OnScreenControl::OnEnable() {
    Bind();
}
void OnScreenControl::OnDisable() {
    Unbind();
}

void OnScreenControl::Bind() {
    // A second call must not acquire again, since Unbind releases just once.
    if (device_) return;
    std::string path = controlPathInternal();
    auto parsed = path_detail::Parse(path);
    if (!parsed.valid || parsed.device != path_detail::ParsedPath::DeviceKind::Layout ||
        parsed.components.empty()) {
        Log::Error("on-screen control " + name() + ": control path \"" + path +
                   "\" names no device layout");
        return;
    }
    InputDevice* d = InputSystem::AcquireVirtualDevice(parsed.deviceText);
    if (!d) {
        Log::Error("on-screen control " + name() + ": no virtual device for layout \"" +
                   parsed.deviceText + "\"");
        return;
    }
    std::vector<InputControl*> found;
    path_detail::Walk(*d, parsed.components, found);
    if (found.empty()) {
        Log::Error("on-screen control " + name() + ": \"" + path + "\" names no control");
        // Balances the acquire above; device_ is still null, so Unbind would not do it.
        InputSystem::ReleaseVirtualDevice(d);
        return;
    }
    device_ = d;
    // When the path matches several controls, the first one found is driven.
    control_ = found.front();
}

void OnScreenControl::Unbind() {
    if (!device_) return;
    // A held control must not stay held once its on-screen control is gone.
    SendDefaultValueToControl();
    // Comes after the reset, because releasing the last user removes the device that control_
    // points into.
    InputSystem::ReleaseVirtualDevice(device_);
    device_ = nullptr;
    control_ = nullptr;
}

void OnScreenControl::SendValueToControl(float value) {
    if (control_) InputSystem::SetControl(control_, value);
}

void OnScreenControl::SendValueToControl(Vector2 value) {
    if (control_) InputSystem::SetControl(control_, value);
}

void OnScreenControl::SendDefaultValueToControl() {
    if (!control_) return;
    if (control_->isVector2())
        InputSystem::SetControl(control_, Vector2{0, 0});
    else
        InputSystem::SetControl(control_, 0.0f);
}

}  // namespace engine
