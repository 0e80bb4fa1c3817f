#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Graphic;
class Toggle;

// Keeps at most one of its toggles on (exactly one unless allowSwitchOff).
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    // Turns the other toggles off.
    void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool sendCallback = true);
    const std::vector<Toggle*>& toggles() const { return toggles_; }

    void OnDestroy() override;

private:
    friend class Toggle;
    void Register(Toggle* t);
    void Unregister(Toggle* t);
    std::vector<Toggle*> toggles_;
};

// An on/off switch: a click flips it, onValueChanged tells the new value, the check graphic
// shows while on.
class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    Event<bool> onValueChanged;
    Ref<Graphic> graphic;  // shown (renderer alpha 1) while on, hidden (0) while off

    bool isOn() const { return isOn_; }
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }
    ToggleGroup* group() const { return group_.get(); }
    void SetGroup(ToggleGroup* g);

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override { PlayEffect(); }

private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);
    void InternalToggle();
    void PlayEffect();

    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

}  // namespace engine
