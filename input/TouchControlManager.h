#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

// The process-wide switch of the on-screen touch controls: whether the current screen allows
// them (CanShowControl) and whether they are shown and active now (ControlEnabled). The
// component itself sits in the play scene; enabling it sets up the controls that registered.
class TouchControlManager : public engine::Component {
public:
    using OnControlStatusChanged = std::function<void(bool)>;

    // Set-up actions of the controls, added when each control wakes; run once (and cleared)
    // when the manager is enabled.
    static inline engine::Event<> OnSetup;
    // Run when the manager is disabled.
    static inline engine::Event<> OnRemove;
    // Raised after every accepted write of ControlEnabled, with the new value.
    static inline engine::Event<bool> OnButtonLayoutStatusChanged;
    // The current screen allows the controls (written directly by the play scene and dialogs).
    static inline bool canShowControl = false;

    static bool ControlEnabled() { return controlEnabled; }
    // True is accepted only while canShowControl holds and a touchscreen exists (a refused
    // write changes nothing and raises nothing); false always. An accepted write raises
    // OnButtonLayoutStatusChanged, also when the value did not change.
    static void SetControlEnabled(bool value);
    static bool CanShowControl() { return canShowControl; }
    static void SetCanShowControl(bool value) { canShowControl = value; }

    // Whether the player uses the touch controls: not while a physical pad is current, nor
    // while a physical joystick is current unless it is a generic "androidjoystick".
    static bool IsUseTouchControl();

    void OnEnable() override;
    void OnDisable() override;

    static void ResetForTesting();

private:
    static inline bool controlEnabled = false;
};
