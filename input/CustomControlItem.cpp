/*
 * Turns a panel's place into ratios of its surrounding rectangle and back, so a place can be
 * restored when that rectangle has another size. CalculateRatio and InitPosition are inverses for
 * the same anchor, and both take the rectangle's local origin as its centre. OnDrag writes the
 * position directly and stores no ratio.
 */
#include "input/CustomControlItem.h"

#include <algorithm>
#include <limits>

#include "engine/ui/RectLayout.h"

engine::GameObject* CustomControlItem::Panel() const {
    return panel ? panel.get() : gameObject();
}

engine::GameObject* CustomControlItem::Area() const {
    if (canvasRect) return canvasRect.get();
    engine::GameObject* p = Panel();
    return p ? p->parent() : nullptr;
}

engine::Vector2 CustomControlItem::CalculateRatio() const {
    engine::GameObject* area = Area();
    engine::GameObject* item = Panel();
    if (!area || !item) return {0, 0};
    const engine::Rect r = engine::RectLayout::LocalRect(*area);
    if (r.width <= 0 || r.height <= 0) return {0, 0};
    const engine::Vector2 local = item->rect().anchoredPosition;
    // With width 800 and local x -300, BottomLeft gives (-300 + 400) / 800 = 0.125 and BottomRight
    // gives (400 + 300) / 800 = 0.875.
    const float x = anchor == ItemAnchor::BottomLeft ? (local.x + r.width / 2) / r.width
                                                     : (r.width / 2 - local.x) / r.width;
    return {x, (local.y + r.height / 2) / r.height};
}

void CustomControlItem::InitPosition(float xRatio, float yRatio) {
    // Read before the move, so the defaults describe where the panel stood until now.
    defaultRatio_ = CalculateRatio();
    constexpr float inf = std::numeric_limits<float>::infinity();
    if (xRatio == inf && yRatio == inf) return;
    engine::GameObject* area = Area();
    engine::GameObject* item = Panel();
    if (!area || !item) return;
    const engine::Rect r = engine::RectLayout::LocalRect(*area);
    const float x = anchor == ItemAnchor::BottomLeft ? xRatio * r.width - r.width / 2
                                                     : r.width / 2 - xRatio * r.width;
    item->rect().anchoredPosition = {x, yRatio * r.height - r.height / 2};
}

void CustomControlItem::OnDrag(engine::PointerEventData& e) {
    engine::GameObject* area = Area();
    engine::GameObject* item = Panel();
    if (!area || !item) return;
    const engine::Rect s = engine::RectLayout::ScreenRect(*area);
    // A finger outside the area holds the panel at its edge; std::clamp needs an upper bound not
    // below the lower one, hence the max with 0.
    const engine::Vector2 clamped{std::clamp(e.position.x, s.x, s.x + std::max(0.0f, s.width)),
                                  std::clamp(e.position.y, s.y, s.y + std::max(0.0f, s.height))};
    engine::Vector2 local;
    if (engine::RectLayout::ScreenPointToLocalPointInRectangle(*area, clamped, local))
        item->rect().anchoredPosition = local;
}
