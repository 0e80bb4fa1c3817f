/*
 * Maps one number onto a track and back. Value setters, pointer input and controller moves lead to
 * Set, which clamps, stores, updates the rects and then notifies if asked, in that order, so a
 * listener sees the fill and handle already moved. The visuals work in normalized 0..1 values,
 * flipped for the reversed directions, and the pointer path undoes that flip.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"

namespace engine {

float Slider::ClampValue(float v) const {
    if (!std::isfinite(v)) v = min_;
    // The bounds may be given in reverse, and std::clamp needs lo <= hi.
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = std::clamp(v, lo, hi);
    if (whole_) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    float next = ClampValue(v);
    if (next == value_) return;
    value_ = next;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetMinValue(float v) {
    if (!std::isfinite(v)) return;
    min_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    if (!std::isfinite(v)) return;
    max_ = v;
    Set(value_, true);
    // Set updates the visuals only for a changed value, but a new range alone moves the fill:
    // value 5 is at 0.5 in 0..10 and at 0.25 in 0..20.
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool v) {
    whole_ = v;
    Set(value_, true);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    // Equal bounds would divide by zero.
    if (max_ == min_) return 0;
    return Clamp01((value_ - min_) / (max_ - min_));
}

void Slider::SetNormalizedValue(float v) {
    if (!std::isfinite(v)) return;
    SetValue(min_ + (max_ - min_) * Clamp01(v));
}

void Slider::UpdateVisuals() {
    const int axis = horizontalAxis() ? 0 : 1;
    const float nv = normalizedValue();
    auto set = [axis](Vector2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
    if (GameObject* fill = fillRect.get()) {
        Image* img = fill->GetComponent<Image>();
        Vector2 lo{0, 0}, hi{1, 1};
        // A filled image is cut by its fill amount and keeps full anchors; any other fill is
        // resized through its anchors, so 0.3 reversed spans 0.7 to 1.
        if (img && img->type == Image::Type::Filled)
            img->SetFillAmount(nv);
        else if (reversed())
            set(lo, 1 - nv);
        else
            set(hi, nv);
        fill->rect().anchorMin = lo;
        fill->rect().anchorMax = hi;
    }
    if (GameObject* handle = handleRect.get()) {
        Vector2 lo{0, 0}, hi{1, 1};
        float at = reversed() ? 1 - nv : nv;
        set(lo, at);
        set(hi, at);
        handle->rect().anchorMin = lo;
        handle->rect().anchorMax = hi;
    }
}

void Slider::UpdateDrag(const PointerEventData& e) {
    // Along the area the fill (or the handle) moves in, else the slider itself.
    GameObject* area = gameObject();
    if (fillRect && fillRect->parent())
        area = fillRect->parent();
    else if (handleRect && handleRect->parent())
        area = handleRect->parent();
    RectPlacement p = RectLayout::Compute(*area);
    Vector2 local;
    if (!p.ToLocal(e.position, local)) return;
    const Rect& r = p.localRect;
    float size = horizontalAxis() ? r.width : r.height;
    if (size <= 0) return;
    // Local units count from the pivot, so the rect's near edge is subtracted: with a width of 200
    // and a central pivot, local x 50 gives (50 + 100) / 200 = 0.75, and 0.25 when reversed.
    float t = horizontalAxis() ? (local.x - r.x) / size : (local.y - r.y) / size;
    t = Clamp01(t);
    SetNormalizedValue(reversed() ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsActive() || !IsInteractable()) return;
    Selectable::OnPointerDown(e);
    UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsActive() || !IsInteractable()) return;
    UpdateDrag(e);
}

void Slider::OnMove(AxisEventData& e) {
    // A slider that can't be changed still passes the move on, so the selection can leave it.
    if (!IsActive() || !IsInteractable() || e.moveDir == MoveDirection::None) {
        Selectable::OnMove(e);
        return;
    }
    bool horizontalMove = e.moveDir == MoveDirection::Left || e.moveDir == MoveDirection::Right;
    if (horizontalMove == horizontalAxis()) {
        // Along its axis the slider changes its value unless a link leads elsewhere.
        Selectable* next = nullptr;
        // Automatic skips the search, so the slider keeps moves along its axis. In the other modes
        // a link or neighbour wins, and the value steps only when none is found.
        if (navigation.mode != Navigation::Mode::Automatic) {
            switch (e.moveDir) {
                case MoveDirection::Left:
                    next = FindSelectableOnLeft();
                    break;
                case MoveDirection::Right:
                    next = FindSelectableOnRight();
                    break;
                case MoveDirection::Up:
                    next = FindSelectableOnUp();
                    break;
                default:
                    next = FindSelectableOnDown();
                    break;
            }
        }
        if (!next) {
            const float step = whole_ ? 1.0f : (max_ - min_) * 0.1f;
            bool increase = e.moveDir == MoveDirection::Right || e.moveDir == MoveDirection::Up;
            if (reversed()) increase = !increase;
            SetValue(value_ + (increase ? step : -step));
            return;
        }
    }
    Selectable::OnMove(e);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Assigned directly, so bringing the value into range here raises no event.
    value_ = ClampValue(value_);
    UpdateVisuals();
}

}  // namespace engine
