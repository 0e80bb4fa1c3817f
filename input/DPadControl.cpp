/*
 * Turns a finger's offset from the pad's centre into a direction, sent to the control and shown by
 * a ring and a knob. OnTouchDown starts the press, OnDrag updates it and OnTouchUp sends zero and
 * recentres the knob. Both moving paths end in UpdateDpadState, and _isPressed links them.
 */
#include "input/DPadControl.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectLayout.h"

using engine::RectLayout;
using engine::Vector2;

void DPadControl::CreateControl() {
    _dPadRing.Create("DpadRing", gameObject(), 1000);
    _dPadKnob.Create("DpadKnod", gameObject(), 2000);
}

// Without a parent, or when the conversion fails, the screen point is returned unchanged.
Vector2 DPadControl::LocalPointInParent(Vector2 screen) const {
    Vector2 local;
    if (auto* parent = gameObject()->parent();
        parent && RectLayout::ScreenPointToLocalPointInRectangle(*parent, screen, local))
        return local;
    return screen;
}

void DPadControl::OnTouchDown(const engine::PointerEventData* eventData) {
    if (RefuseMissing(eventData)) return;
    _touchDownPos = LocalPointInParent(eventData->position);
    engine::Canvas* canvas = ParentCanvas();
    const Vector2 p = eventData->position;
    // A touch rejected here leaves _isPressed false, so its later drags are ignored too.
    if (!IsClickOnBoundary(p.x, p.y, 0, _dPadRing.CircleRadius(), canvas)) return;
    _isPressed = true;
    _dPadRing.UpdateState(SpritesRender::State::Pressed);
    _dPadKnob.UpdateState(SpritesRender::State::Pressed);
    Vector2 d = _touchDownPos - GetCenterInCanvasPointUnit(canvas);
    UpdateDpadState(d.x, d.y);
}

void DPadControl::OnDrag(const engine::PointerEventData* eventData) {
    if (RefuseMissing(eventData)) return;
    if (!_isPressed) return;
    Vector2 d =
        LocalPointInParent(eventData->position) - GetCenterInCanvasPointUnit(ParentCanvas());
    UpdateDpadState(d.x, d.y);
}

void DPadControl::OnTouchUp(const engine::PointerEventData*) {
    _isPressed = false;
    _dPadRing.UpdateState(SpritesRender::State::Idle);
    _dPadKnob.UpdateState(SpritesRender::State::Idle);
    _dPadKnob.SetLocalPosition({0, 0, 0});
    direction_ = {0, 0};
    SendValueToControl(Vector2{0, 0});
}

void DPadControl::UpdateDpadState(float dx, float dy) {
    // With the default range -20..20, an offset of (15, -60) becomes (0, -60), the direction (0,
    // -1) and the sprite direction (0, 1).
    if (_4asis_threshold.IsWrapped(dx)) dx = 0;
    if (_4asis_threshold.IsWrapped(dy)) dy = 0;
    auto sign = [](float v) { return v == 0 ? 0.0f : (v > 0 ? 1.0f : -1.0f); };
    direction_ = {sign(dx), sign(dy)};
    SendValueToControl(direction_);
    // Sprites are in reading order: up is the top row.
    _dPadRing.UpdateDpadSprites(direction_.x, -direction_.y);
    _dPadKnob.UpdateDpadSprites(direction_.x, -direction_.y);
    Vector2 knob{dx, dy};
    float length = knob.magnitude();
    // Shortens the offset but keeps its angle: with a range of 10, (30, 40) has length 50 and
    // becomes (6, 8). The direction sent is not affected.
    if (length > _rangeOfKnod && length > 0) knob = knob * (_rangeOfKnod / length);
    _dPadKnob.SetLocalPosition({knob.x, knob.y, 0});
}
