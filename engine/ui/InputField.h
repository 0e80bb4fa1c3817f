#pragma once

#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Text;

// A one-line text entry. A click or Submit on it starts editing; while it edits, the UI input
// module hands it the typed characters (and Backspace) instead of navigating, and Enter or
// Escape ends it. The text shows in textComponent, the placeholder while the text is empty.
class InputField : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    Ref<Text> textComponent;
    Ref<Text> placeholder;
    int characterLimit = 0;  // 0: none
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    void SetText(std::string value);
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();
    // Typed input while focused (printable ASCII only).
    void AppendText(std::string_view typed);
    void Backspace();

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void Show();
    std::string text_;
    bool focused_ = false;
};

}  // namespace engine
