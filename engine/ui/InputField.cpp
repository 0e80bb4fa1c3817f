#include "engine/ui/InputField.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace engine {

void InputField::SetText(const std::string& value) {
    std::string next = value;
    if (characterLimit > 0 && next.size() > characterLimit) next.resize(characterLimit);
    const bool changed = next != text_;
    text_ = std::move(next);
    Show();
    if (changed) onValueChanged.Invoke(text_);
}

bool InputField::Takes() const {
    return isActiveAndEnabled() && IsInteractable();
}

void InputField::Type(char c) {
    if (!Takes() || (characterLimit > 0 && text_.size() >= characterLimit)) return;
    SetText(text_ + c);
}

void InputField::Backspace() {
    if (!Takes() || text_.empty()) return;
    SetText(text_.substr(0, text_.size() - 1));
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    Show();
}

void InputField::Show() {
    if (auto* t = textComponent.get()) t->text = text_;
    if (auto* p = placeholder.get()) p->gameObject()->SetActive(text_.empty());
}

}  // namespace engine
