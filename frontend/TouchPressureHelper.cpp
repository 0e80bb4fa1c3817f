/*
 * Every query looks its finger id up afresh in the touchscreen's active touches and keeps nothing
 * between calls, so two calls in a row may see different touches.
 */
#include "frontend/TouchPressureHelper.h"

#include <optional>
#include <string>

#include "engine/input/InputDevice.h"
#include "framework/CorvaneDebug.h"

namespace {

// Returns a copy, so callers hold no reference into the device's list. Empty both without a
// touchscreen and when no active touch has the id.
std::optional<engine::Touch> CurrentTouch(int fingerId) {
    auto* screen = engine::Touchscreen::current();
    if (!screen) return std::nullopt;
    for (const auto& touch : screen->activeTouches())
        if (touch.touchId == fingerId) return touch;
    return std::nullopt;
}

}  // namespace

bool TouchPressureHelper::touchPressureSupported() const {
    return engine::Touchscreen::pressureSupported;
}

int TouchPressureHelper::getTouchID(int pointerID) const {
    return CurrentTouch(pointerID) ? pointerID : -1;
}

bool TouchPressureHelper::isPressed(int pointerID) const {
    const auto touch = CurrentTouch(pointerID);
    // A touch found in its Ended phase is not pressed, though getTouchID still returns its id.
    return touch && touch->phase != engine::TouchPhase::Ended;
}

float TouchPressureHelper::getPressure(int pointerID) const {
    const auto touch = CurrentTouch(pointerID);
    return touch ? touch->pressure : 1.0f;
}

float TouchPressureHelper::getMaximumPossiblePressure(int pointerID) const {
    const auto touch = CurrentTouch(pointerID);
    return touch ? touch->maximumPossiblePressure : 1.0f;
}

void TouchPressureHelper::touch3DVibrate(int value) {
    CorvaneDebug::Log("[TouchPressureHelper] touch3DVibrate " + std::to_string(value));
}
