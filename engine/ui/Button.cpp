/*
 * Turns left clicks and Submit into onClick through Click(), which refuses while the button is
 * inactive or not interactable.
 */
#include "engine/ui/Button.h"

namespace engine {

bool Button::Click() {
    if (!IsActive() || !IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    Click();
}

void Button::OnSubmit(BaseEventData&) {
    Click();
}

}  // namespace engine
