#include "input/TouchControlManager.h"

#include "engine/input/InputDevice.h"

void TouchControlManager::SetControlEnabled(bool value) {
    if (value && (!canShowControl || !engine::Touchscreen::current())) return;
    controlEnabled = value;
    OnButtonLayoutStatusChanged.Invoke(value);
}
