/*
 * Switches toggles and keeps those of a group exclusive. Clicks and submits go through
 * InternalToggle to Set, the one place where isOn_ changes. Set brings in the group, which calls
 * Set(false) on the other toggles, and then updates the graphic and reports the change. A group
 * knows only the toggles registered with it, which SetGroup and OnEnable do and OnDisable undoes,
 * so a disabled toggle has no say in its group.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/ui/Graphic.h"

namespace engine {

void ToggleGroup::Register(Toggle* t) {
    if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
    std::erase(toggles_, t);
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
    // Works on a copy, because Set can run listeners that register or unregister toggles and so
    // change toggles_ during the loop.
    for (Toggle* t : std::vector<Toggle*>(toggles_))
        if (t != toggle && t->alive()) t->Set(false, sendCallback);
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](Toggle* t) { return t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles_)
        if (t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    bool old = allowSwitchOff;
    // Lifts the rule for the loop, or Set would turn the last toggle back on.
    allowSwitchOff = true;
    for (Toggle* t : std::vector<Toggle*>(toggles_)) t->Set(false, sendCallback);
    allowSwitchOff = old;
}

void ToggleGroup::OnDestroy() {
    for (Toggle* t : toggles_) t->group_.reset();
    toggles_.clear();
}

void Toggle::SetGroup(ToggleGroup* g) {
    if (auto* old = group_.get()) old->Unregister(this);
    group_ = g;
    if (g && IsActive()) {
        g->Register(this);
        if (isOn_) g->NotifyToggleOn(this);
    }
    PlayEffect();
}

void Toggle::Set(bool value, bool notify) {
    if (isOn_ == value) return;
    // Stored before the group is asked, so AnyTogglesOn counts the new value: switching off the
    // only toggle that is on finds none, and it goes back on with no event.
    isOn_ = value;
    if (ToggleGroup* g = group_.get(); g && g->isActiveAndEnabled() && IsActive()) {
        // A group that may not be all off keeps its last toggle on.
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            isOn_ = true;
            g->NotifyToggleOn(this, notify);
        }
    }
    PlayEffect();
    if (notify && isOn_ == value) onValueChanged.Invoke(isOn_);
}

void Toggle::InternalToggle() {
    if (!IsActive() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::PlayEffect() {
    if (Graphic* g = graphic.get()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, 0, true);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button == PointerButton::Left) InternalToggle();
}

void Toggle::OnSubmit(BaseEventData&) {
    InternalToggle();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group_.get()) {
        g->Register(this);
        if (isOn_) g->NotifyToggleOn(this);
    }
    PlayEffect();
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group_.get()) g->Unregister(this);
    Selectable::OnDisable();
}

}  // namespace engine
