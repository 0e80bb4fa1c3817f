/*
 * Holds the shared on/off state of the touch controls and runs their queued set-up when the
 * component is enabled.
 */
#include "input/TouchControlManager.h"

#include <string>

#include "engine/input/InputDevice.h"
#include "framework/UnicodeText.h"

void TouchControlManager::SetControlEnabled(bool value) {
    if (value && (!canShowControl || !engine::Touchscreen::current())) return;
    controlEnabled = value;
    OnButtonLayoutStatusChanged.Invoke(value);
}

bool TouchControlManager::IsUseTouchControl() {
    // A current pad that is not native, such as the virtual one these controls drive, does not
    // count as physical.
    if (auto* pad = engine::Gamepad::current(); pad && pad->native()) return false;
    auto* stick = engine::Joystick::current();
    if (!stick || !stick->native()) return true;
    return UnicodeText::ToLower(stick->name()).find("androidjoystick") != std::string::npos;
}

void TouchControlManager::OnEnable() {
    if (OnSetup.listenerCount() == 0) return;
    // Written directly, so neither the checks nor the event of SetControlEnabled apply here.
    controlEnabled = true;
    // Controls that register while these run wait for the next enabling.
    engine::Event<> pending = OnSetup;
    // Cleared before the run; clearing afterwards would also drop listeners added during it.
    OnSetup.RemoveAllListeners();
    pending.Invoke();
}

void TouchControlManager::OnDisable() {
    if (OnRemove.listenerCount() > 0) OnRemove.Invoke();
}

void TouchControlManager::ResetForTesting() {
    OnSetup.RemoveAllListeners();
    OnRemove.RemoveAllListeners();
    OnButtonLayoutStatusChanged.RemoveAllListeners();
    canShowControl = false;
    controlEnabled = false;
}
