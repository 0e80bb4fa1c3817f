/*
 * Static forwarders that let the input system's step write control state which controls otherwise
 * change only themselves. Plain values are stored directly, while buttons and axes can instead be
 * given a function that computes their value. The touch accessors hand out references, so the step
 * edits a touch in place.
 */
#pragma once

// Internal to engine/input: the writes that only the input system's frame step makes.

#include <functional>
#include <memory>
#include <string>

#include "engine/input/InputControl.h"

namespace engine {

struct ControlAccess {
    static void SetStored(InputControl& c, float v) { c.SetStored(v); }
    static void Store(Vector2Control& c, Vector2 v) { c.Store(v); }
    // Replaces the previous function; passing an empty one makes IsDerived report false again.
    static void Derive(ButtonControl& b, std::function<float()> f) { b.derive_ = std::move(f); }
    static void Derive(AxisControl& a, std::function<float()> f) { a.derive_ = std::move(f); }
    // Only buttons and axes can hold such a function, so other kinds of control report false.
    static bool IsDerived(const InputControl& c) {
        if (auto* b = dynamic_cast<const ButtonControl*>(&c)) return static_cast<bool>(b->derive_);
        if (auto* a = dynamic_cast<const AxisControl*>(&c)) return static_cast<bool>(a->derive_);
        return false;
    }
    static void Reset(InputControl& c) { c.ResetSubtree(); }
    // A button outside any tree (never refreshed, so it always reads as released).
    static std::unique_ptr<ButtonControl> DetachedButton(std::string name, InputControl* parent) {
        return std::unique_ptr<ButtonControl>(new ButtonControl(std::move(name), parent));
    }

    // This and the accessors below refer to the touch's own fields: a write takes effect at once,
    // and the reference is good only while the control lives.
    static int& TouchId(TouchControl& t) { return t.touchId_; }
    static TouchPhase& Phase(TouchControl& t) { return t.phase_; }
    static int& TapCount(TouchControl& t) { return t.tapCount_; }
    static double& StartTime(TouchControl& t) { return t.startTime_; }
    static float& Pressure(TouchControl& t) { return t.pressure_; }
    static float& MaximumPressure(TouchControl& t) { return t.maximumPossiblePressure_; }
    static void CopyTouch(TouchControl& to, const TouchControl& from) { to.CopyFrom(from); }
};

}  // namespace engine
