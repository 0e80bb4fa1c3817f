#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"

// An older settings window; its control button opens the button-swap window below it.
class SettingsWindow : public engine::Component {
public:
    engine::Prefab controlSettingsWindowTemplate;

    // The button-swap window, attached under this window with the template's placement.
    void OnClickControlSetting();
};

// The button-swap window: closing writes the second button map into the settings record.
class ControlSettingsWindow : public engine::Component {
public:
    void OnClickClose();
    void OnClickTellMeMore() {}
    void OnSliderSensitivyChange() {}
};
