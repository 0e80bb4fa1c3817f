/*
 * Turns touches into control values: a press that passes the hit test sets _isPressed, and a
 * release acts only when that flag is set.
 */
#include "input/TouchButtonControl.h"

#include "engine/core/GameObject.h"

using engine::Vector2;

void TouchButtonControl::CreateControl() {
    _buttonSprites.Create("Button", gameObject(), 1000);
}

void TouchButtonControl::OnTouchDown(const engine::PointerEventData* eventData) {
    if (!eventData) return;
    const Vector2 p = eventData->position;
    if (!IsClickOnBoundary(p.x, p.y, 0, _buttonSprites.CircleRadius(), ParentCanvas())) return;
    _isPressed = true;
    _buttonSprites.UpdateState(SpritesRender::State::Pressed);
    SendValueToControl(1.0f);
}

void TouchButtonControl::OnTouchUp(const engine::PointerEventData*) {
    // A release whose press missed the circle ends here, so no stray 0 is sent.
    if (!_isPressed) return;
    _isPressed = false;
    _buttonSprites.UpdateState(SpritesRender::State::Idle);
    SendValueToControl(0.0f);
}
