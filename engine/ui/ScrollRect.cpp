/*
 * Keeps a content rect placed against a viewport from one stored normalized position. Drags and
 * wheel turns become pixel moves, which MoveBy converts to a new position; the setter then clamps
 * it, places the content and raises the event if it changed. The content's location follows from
 * the position, not the reverse, so an outside change to it on a scrolling axis is overwritten at
 * the next placement.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectLayout.h"

namespace engine {

namespace {
Vector2 Clamp01(Vector2 v) {
    return {engine::Clamp01(v.x), engine::Clamp01(v.y)};
}
}  // namespace

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    Vector2 next = Clamp01(p);
    bool changed = next != position_;
    position_ = next;
    // Runs even for an unchanged position, as the rects may have changed, and before the event, so
    // listeners find the content in place.
    UpdatePlacement();
    if (changed) onValueChanged.Invoke(position_);
}

Vector2 ScrollRect::hiddenSize() const {
    GameObject* c = content.get();
    GameObject* view = viewport ? viewport.get() : gameObject();
    if (!c || !view) return {};
    Rect vr = RectLayout::ScreenRect(*view), cr = RectLayout::ScreenRect(*c);
    return {cr.width - vr.width, cr.height - vr.height};
}

void ScrollRect::UpdatePlacement() {
    GameObject* c = content.get();
    GameObject* view = viewport ? viewport.get() : gameObject();
    if (!c || !view || (!horizontal && !vertical)) return;
    Rect vr = RectLayout::ScreenRect(*view);
    RectPlacement cp = RectLayout::Compute(*c);
    Rect cr = cp.screenRect;
    Vector2 move{0, 0};
    // With a viewport at 100, 200 wide, and content 500 wide, position 0.5 puts the content's left
    // edge at 100 - 0.5 * 300 = -50.
    if (horizontal) move.x = vr.x - position_.x * (cr.width - vr.width) - cr.x;
    if (vertical) move.y = vr.y - position_.y * (cr.height - vr.height) - cr.y;
    if (std::fabs(move.x) < 1e-4f && std::fabs(move.y) < 1e-4f) return;
    // Screen pixels to the units of the content's parent.
    RectPlacement pp =
        c->parent() ? RectLayout::Compute(*c->parent()) : RectLayout::ScreenPlacement();
    RectTransform& rt = c->rect();
    if (pp.scale.x != 0) rt.anchoredPosition.x += move.x / pp.scale.x;
    if (pp.scale.y != 0) rt.anchoredPosition.y += move.y / pp.scale.y;
}

void ScrollRect::MoveBy(Vector2 screenDelta) {
    Vector2 hidden = hiddenSize();
    Vector2 p = position_;
    // Content dragged right shows more of its left: 30 pixels over 300 hidden lower x by 0.1. An
    // axis with nothing hidden keeps its position, which also avoids dividing by zero.
    if (horizontal && hidden.x > 0) p.x -= screenDelta.x / hidden.x;
    if (vertical && hidden.y > 0) p.y -= screenDelta.y / hidden.y;
    SetNormalizedPosition(p);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button == PointerButton::Left) dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (dragging_ && isActiveAndEnabled()) MoveBy(e.delta);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!isActiveAndEnabled()) return;
    // The wheel's up shows what is above: the content moves down. A view that scrolls on one
    // axis takes the larger wheel axis.
    Vector2 d{e.scrollDelta.x, -e.scrollDelta.y};
    if (vertical && !horizontal) {
        if (std::fabs(d.x) > std::fabs(d.y)) d.y = d.x;
        d.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(d.y) > std::fabs(d.x)) d.x = d.y;
        d.y = 0;
    }
    MoveBy(d * scrollSensitivity);
}

}  // namespace engine
