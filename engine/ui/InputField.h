#pragma once

#include <cstddef>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Text;

// A one-line text entry. While it is the selected object, typed characters go to it (the UI
// input module hands them over); the text element shows the text, or the placeholder while it
// is empty. A character limit of 0 means none.
class InputField : public Selectable {
public:
    Ref<Text> textComponent;
    Ref<Text> placeholder;
    size_t characterLimit = 0;
    Event<std::string> onValueChanged;

    const std::string& text() const { return text_; }
    // Replaces the text (cut to the limit) and shows it.
    void SetText(const std::string& value);
    // Typing: a character at the end, and the last character removed; nothing while the field
    // is not interactable or inactive.
    void Type(char c);
    void Backspace();

    void OnEnable() override;

private:
    void Show();
    bool Takes() const;

    std::string text_;
};

}  // namespace engine
