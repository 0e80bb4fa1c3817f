#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A pressable widget. A click (the pointer pressed and released on it, Submit, or Click())
// raises onClick only while the object is active, the component enabled and the button
// interactable with its canvas groups allowing it.
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    Event<> onClick;

    // Presses the button as a click would; false when the rules above stop it.
    bool Click();

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
};

}  // namespace engine
