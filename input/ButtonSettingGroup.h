#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "input/PlayControllerEvents.h"

// One row of the button-swap window: a physical button, the label of the console function it
// carries in the pad-state manager's second map, and a toggle.
class ButtonSetting : public engine::Component {
public:
    using GamepadButton = PlayControllerEvents::GamepadButton;

    GamepadButton _ControlType = GamepadButton::A;
    engine::Ref<engine::Text> _TxtButton;
    engine::Ref<engine::Toggle> _Toggle;
    std::function<void(ButtonSetting*)> OnChangeValueEvent;

    GamepadButton ControlType() const { return _ControlType; }
    std::string ButtonName() const { return _TxtButton ? _TxtButton->text : std::string(); }
    void SetButtonName(const std::string& name);
    bool IsOn() const { return _Toggle && _Toggle->isOn(); }
    void SetIsOn(bool on);
    // Bound to the row's toggle: raises OnChangeValueEvent with the row.
    void OnChangeValue();

    void Awake() override;
};

// The rows of the button-swap window: ticking one row and then another swaps the two buttons'
// functions in the second map.
class ButtonSettingGroup : public engine::Component {
public:
    std::vector<engine::Ref<ButtonSetting>> _ButtonSettingList;
    engine::Ref<ButtonSetting> _LastSelectedButton;

    // Every toggle off, every label from the second map, every row wired to this group.
    void InitDefault();
    void OnBtnSettingGrpChangeValue(ButtonSetting* row);

    void Start() override { InitDefault(); }
};
