/*
 * Swaps the functions of two buttons by two ticks: each row reports its change through the handler
 * set in InitDefault, and the group remembers the first ticked row until a second completes the
 * pair.
 */
#include "input/ButtonSettingGroup.h"

#include "framework/CorvaneDebug.h"
#include "framework/StringFormat.h"
#include "input/GameInputController.h"

void ButtonSetting::Awake() {
    if (!_Toggle) _Toggle = engine::Ref<engine::Toggle>(GetComponent<engine::Toggle>());
}

void ButtonSetting::SetButtonName(const std::string& name) {
    if (_TxtButton) _TxtButton->text = name;
}

void ButtonSetting::SetIsOn(bool on) {
    if (_Toggle) _Toggle->SetIsOn(on);
}

void ButtonSetting::OnChangeValue() {
    // The handler is copied before the call, so it may replace OnChangeValueEvent while it runs.
    if (auto handler = OnChangeValueEvent) handler(this);
}

void ButtonSettingGroup::InitDefault() {
    auto* input = GameInputController::instance();
    engine::Ref<ButtonSettingGroup> self(this);
    for (auto& ref : _ButtonSettingList) {
        ButtonSetting* row = ref.get();
        if (!row) continue;
        row->SetIsOn(false);
        row->SetButtonName(input ? input->GetNameBtnByCtrlType(row->ControlType()) : "");
        // InitDefault runs again after each swap; a handler already set is kept.
        if (!row->OnChangeValueEvent)
            row->OnChangeValueEvent = [self](ButtonSetting* changed) {
                if (self) self->OnBtnSettingGrpChangeValue(changed);
            };
    }
}

void ButtonSettingGroup::OnBtnSettingGrpChangeValue(ButtonSetting* row) {
    if (!row) return;
    CorvaneDebug::Log(
        StringFormat("[OnBtnSettingGrpChangeValue]{0}-{1}", row->name(), row->IsOn()));
    auto* input = GameInputController::instance();
    if (!input) return;
    if (!row->IsOn()) {
        _LastSelectedButton.reset();
        return;
    }
    // Ticking A only remembers it. Ticking B next swaps the two, refreshes labels and toggles and
    // forgets A, so the following tick starts a new pair.
    ButtonSetting* last = _LastSelectedButton.get();
    if (last && last != row) {
        input->SwapButton(last->ControlType(), row->ControlType());
        InitDefault();
        _LastSelectedButton.reset();
        return;
    }
    _LastSelectedButton = engine::Ref<ButtonSetting>(row);
}
