/*
 * Holds the entered text and focus state and mirrors both into the text component and the
 * placeholder through Show. Edits pass through SetText, so the limit and the change event are
 * handled in one place. Typing and deleting need focus, which a click or submit gives.
 */
#include "engine/ui/InputField.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace engine {

void InputField::SetText(std::string value) {
    if (characterLimit > 0 && value.size() > static_cast<size_t>(characterLimit))
        value.resize(static_cast<size_t>(characterLimit));
    // Compared after the cut, so typing into a full field raises no event.
    if (value == text_) return;
    text_ = std::move(value);
    Show();
    onValueChanged.Invoke(text_);
}

void InputField::ActivateInputField() {
    if (!IsActive() || !IsInteractable()) return;
    focused_ = true;
    Show();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a listener that deactivates the field again returns at once.
    focused_ = false;
    Show();
    onEndEdit.Invoke(text_);
}

void InputField::AppendText(std::string_view typed) {
    if (!focused_) return;
    std::string next = text_;
    for (char c : typed)
        if (c >= 0x20 && c < 0x7f) next += c;
    SetText(std::move(next));
}

void InputField::Backspace() {
    if (!focused_ || text_.empty()) return;
    SetText(text_.substr(0, text_.size() - 1));
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    Select();
    ActivateInputField();
}

void InputField::OnSubmit(BaseEventData&) {
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& e) {
    DeactivateInputField();
    Selectable::OnDeselect(e);
}

void InputField::OnDisable() {
    // Disabling drops focus without raising onEndEdit.
    focused_ = false;
    Selectable::OnDisable();
}

void InputField::LateUpdate() {
    Selectable::LateUpdate();
    Show();
}

void InputField::Show() {
    // The cursor bar goes into the shown string alone; text_ and the events do not contain it.
    if (auto* t = textComponent.get()) t->text = focused_ ? text_ + "|" : text_;
    if (auto* p = placeholder.get()) p->gameObject()->SetActive(text_.empty() && !focused_);
}

}  // namespace engine
