#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

// The process-wide switch of the on-screen touch controls: whether the current screen allows
// them (CanShowControl) and whether they are shown and active now (ControlEnabled).
class TouchControlManager : public engine::Component {
public:
    using OnControlStatusChanged = std::function<void(bool)>;

    // Raised after every accepted write of ControlEnabled, with the new value.
    static inline engine::Event<bool> OnButtonLayoutStatusChanged;
    // The current screen allows the controls (written directly by the play scene and dialogs).
    static inline bool canShowControl = false;

    static bool ControlEnabled() { return controlEnabled; }
    // True is accepted only while canShowControl holds and a touchscreen exists; false always.
    static void SetControlEnabled(bool value);
    static bool CanShowControl() { return canShowControl; }
    static void SetCanShowControl(bool value) { canShowControl = value; }

private:
    static inline bool controlEnabled = false;
};
