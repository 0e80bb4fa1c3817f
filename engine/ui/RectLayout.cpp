/*
 * Turns anchors, pivot, size and scale into screen rectangles by walking from an object up to its
 * root canvas, or to the screen if there is none, and applying each parent's placement on the way
 * back down. A placement's local rect is measured from the object's own pivot, and its origin is
 * where that pivot lies on screen. Nothing is cached, so each query repeats the walk and sees the
 * latest values. The offset and inset helpers work on a RectTransform alone and need no placement.
 */
#include "engine/ui/RectLayout.h"

#include <algorithm>

#include "engine/io/Device.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {
// Accepts the corners in either order, since a negative scale swaps them, and so never returns a
// negative size.
Rect Normalized(Vector2 a, Vector2 b) {
    float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool HasCanvasAbove(const GameObject& obj) {
    for (const GameObject* p = obj.parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return true;
    return false;
}
}  // namespace

bool RectPlacement::ToLocal(Vector2 screen, Vector2& local) const {
    // A zero scale on either axis cannot be inverted; local is then left as it was.
    if (scale.x == 0 || scale.y == 0) return false;
    local = {(screen.x - origin.x) / scale.x, (screen.y - origin.y) / scale.y};
    return true;
}

RectPlacement RectLayout::ScreenPlacement() {
    RectPlacement p;
    float w = static_cast<float>(std::max(0, Screen::width())),
          h = static_cast<float>(std::max(0, Screen::height()));
    p.localRect = {0, 0, w, h};
    p.origin = {0, 0};
    p.scale = {1, 1};
    p.screenRect = p.localRect;
    return p;
}

RectPlacement RectLayout::ComputeChild(const GameObject& obj, const RectPlacement& parent) {
    const RectTransform& rt = obj.rect();
    const Rect& pr = parent.localRect;
    // The anchors are fractions of the parent's rect, and pr.x is negative when the parent's pivot
    // is not at its left edge, so it has to be added.
    Vector2 aMin{pr.x + rt.anchorMin.x * pr.width, pr.y + rt.anchorMin.y * pr.height};
    Vector2 aMax{pr.x + rt.anchorMax.x * pr.width, pr.y + rt.anchorMax.y * pr.height};
    // sizeDelta is added to the span between the anchors: stretched across a parent 800 wide with
    // a sizeDelta of -20, the width is 780. With both anchors equal the span is zero and sizeDelta
    // is the whole size.
    Vector2 size{aMax.x - aMin.x + rt.sizeDelta.x, aMax.y - aMin.y + rt.sizeDelta.y};
    Vector2 pivotPos{aMin.x + (aMax.x - aMin.x) * rt.pivot.x + rt.anchoredPosition.x,
                     aMin.y + (aMax.y - aMin.y) * rt.pivot.y + rt.anchoredPosition.y};
    RectPlacement p;
    // Places the rect around the pivot as zero: a width of 780 with pivot 0.5 runs from -390 to
    // 390.
    p.localRect = {-rt.pivot.x * size.x, -rt.pivot.y * size.y, size.x, size.y};
    p.origin = parent.ToScreen(pivotPos);
    // Scale multiplies down the chain and affects the object's own rect too, but not where its
    // pivot lands, which uses the parent's scale alone.
    p.scale = {parent.scale.x * rt.localScale.x, parent.scale.y * rt.localScale.y};
    p.screenRect = Normalized(p.ToScreen({p.localRect.x, p.localRect.y}),
                              p.ToScreen({p.localRect.xMax(), p.localRect.yMax()}));
    return p;
}

RectPlacement RectLayout::Compute(const GameObject& obj) {
    // Just the topmost canvas sets its own placement; a canvas nested under another is laid out
    // like an ordinary child.
    if (const Canvas* c = obj.GetComponent<Canvas>(); c && !HasCanvasAbove(obj))
        return c->RootPlacement();
    if (obj.parent()) return ComputeChild(obj, Compute(*obj.parent()));
    return ComputeChild(obj, ScreenPlacement());
}

bool RectLayout::RectangleContainsScreenPoint(const GameObject& obj, Vector2 screen) {
    return Compute(obj).screenRect.Contains(screen);
}

bool RectLayout::ScreenPointToLocalPointInRectangle(const GameObject& obj, Vector2 screen,
                                                    Vector2& local) {
    return Compute(obj).ToLocal(screen, local);
}

// The lower left corner's distance from the lower left anchor, and the counterpart of GetOffsetMax
// for the upper right. Both follow from position, size and pivot.
Vector2 RectLayout::GetOffsetMin(const RectTransform& rt) {
    return {rt.anchoredPosition.x - rt.sizeDelta.x * rt.pivot.x,
            rt.anchoredPosition.y - rt.sizeDelta.y * rt.pivot.y};
}

Vector2 RectLayout::GetOffsetMax(const RectTransform& rt) {
    return {rt.anchoredPosition.x + rt.sizeDelta.x * (1 - rt.pivot.x),
            rt.anchoredPosition.y + rt.sizeDelta.y * (1 - rt.pivot.y)};
}

void RectLayout::SetOffsetMin(RectTransform& rt, Vector2 v) {
    // Moves the lower left corner and keeps the upper right one. With pivot 0.5, position 0 and
    // size 100, the offsets are -50 and 50; setting the minimum to -30 gives size 80 and position
    // 10, so the maximum stays 50.
    Vector2 offset = v - GetOffsetMin(rt);
    rt.sizeDelta = rt.sizeDelta - offset;
    rt.anchoredPosition =
        rt.anchoredPosition + Vector2{offset.x * (1 - rt.pivot.x), offset.y * (1 - rt.pivot.y)};
}

void RectLayout::SetOffsetMax(RectTransform& rt, Vector2 v) {
    // The mirror case: from the same start, setting the maximum to 70 gives size 120 and position
    // 10, which leaves the minimum at -50.
    Vector2 offset = v - GetOffsetMax(rt);
    rt.sizeDelta = rt.sizeDelta + offset;
    rt.anchoredPosition =
        rt.anchoredPosition + Vector2{offset.x * rt.pivot.x, offset.y * rt.pivot.y};
}

void RectLayout::SetInsetAndSizeFromParentEdge(RectTransform& rt, Edge edge, float inset,
                                               float size) {
    bool horizontal = edge == Edge::Left || edge == Edge::Right;
    bool end = edge == Edge::Right || edge == Edge::Top;
    // Both anchors go to the chosen edge, so the size no longer follows the parent's; the other
    // axis is left alone.
    float anchor = end ? 1.0f : 0.0f;
    if (horizontal) {
        rt.anchorMin.x = rt.anchorMax.x = anchor;
        rt.sizeDelta.x = size;
        // The position is that of the pivot, not of the edge: on the right with inset 10, size 100
        // and pivot 0.5 it is -60, which puts the right edge 10 inside the parent.
        rt.anchoredPosition.x = end ? -inset - size * (1 - rt.pivot.x) : inset + size * rt.pivot.x;
    } else {
        rt.anchorMin.y = rt.anchorMax.y = anchor;
        rt.sizeDelta.y = size;
        rt.anchoredPosition.y = end ? -inset - size * (1 - rt.pivot.y) : inset + size * rt.pivot.y;
    }
}

}  // namespace engine
