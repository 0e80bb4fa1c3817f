#pragma once

#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Text;

// A text entry. Its text shows in textComponent and the placeholder shows while it is empty.
// A click or a submit on it focuses it; while focused, typed text (Type, Backspace) edits it
// at the end, each change raising onValueChanged with the new text; Deactivate (or a
// deselection) ends the edit and raises onEndEdit. characterLimit counts code points (0: no
// limit). Only an active, enabled, interactable field takes focus or input.
class InputField : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    enum class LineType { SingleLine = 0, MultiLineNewline = 1 };
    // The on-screen keyboard the field asks for while focused.
    enum class KeyboardType {
        Default = 0,
        ASCIICapable = 1,
        NumbersAndPunctuation = 2,
        URL = 3,
        NumberPad = 4,
        PhonePad = 5,
        NamePhonePad = 6,
        EmailAddress = 7,
    };

    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;
    LineType lineType = LineType::SingleLine;
    KeyboardType keyboardType = KeyboardType::Default;
    // The on-screen keyboard's suggestions and corrections, where the device has them.
    bool autocorrection = false;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Replaces the text (cut to the limit), raising onValueChanged when it changed.
    void SetText(std::string value);
    void SetTextWithoutNotify(std::string value);

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();
    // Typed input while focused; "\n" starts a line only in a multi-line field.
    void Type(std::string_view utf8);
    void Backspace();

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void Show();
    std::string Limited(std::string value) const;

    std::string text_;
    bool focused_ = false;
};

}  // namespace engine
