#include "engine/ui/InputField.h"

#include "engine/ui/Text.h"

namespace engine {

namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

size_t CodePoints(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if (!IsContinuation(c)) ++n;
    return n;
}

}  // namespace

std::string InputField::Limited(std::string value) const {
    if (lineType == LineType::SingleLine)
        std::erase_if(value, [](char c) { return c == '\n' || c == '\r'; });
    if (characterLimit <= 0) return value;
    size_t count = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        if (IsContinuation(static_cast<unsigned char>(value[i]))) continue;
        if (count == static_cast<size_t>(characterLimit)) return value.substr(0, i);
        ++count;
    }
    return value;
}

void InputField::SetText(std::string value) {
    value = Limited(std::move(value));
    if (value == text_) return;
    text_ = std::move(value);
    Show();
    onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string value) {
    text_ = Limited(std::move(value));
    Show();
}

void InputField::ActivateInputField() {
    if (!IsActive() || !IsInteractable()) return;
    focused_ = true;
    Show();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    focused_ = false;
    Show();
    onEndEdit.Invoke(text_);
}

void InputField::Type(std::string_view utf8) {
    if (!focused_ || !IsActive() || !IsInteractable() || utf8.empty()) return;
    if (characterLimit > 0 &&
        CodePoints(text_) + CodePoints(utf8) > static_cast<size_t>(characterLimit))
        return;
    SetText(text_ + std::string(utf8));
}

void InputField::Backspace() {
    if (!focused_ || !IsActive() || !IsInteractable() || text_.empty()) return;
    size_t end = text_.size() - 1;
    while (end > 0 && IsContinuation(static_cast<unsigned char>(text_[end]))) --end;
    SetText(text_.substr(0, end));
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    Select();
    ActivateInputField();
}

void InputField::OnSubmit(BaseEventData&) {
    if (focused_)
        DeactivateInputField();
    else
        ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& e) {
    Selectable::OnDeselect(e);
    DeactivateInputField();
}

void InputField::OnDisable() {
    focused_ = false;
    Selectable::OnDisable();
}

void InputField::LateUpdate() {
    Selectable::LateUpdate();
    Show();
}

void InputField::Show() {
    if (Text* t = textComponent.get()) {
        t->richText = false;
        t->text = focused_ ? text_ + "|" : text_;
    }
    if (Graphic* p = placeholder.get())
        if (GameObject* obj = p->gameObject()) obj->SetActive(text_.empty() && !focused_);
}

}  // namespace engine
