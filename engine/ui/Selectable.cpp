/*
 * Turns pointer, selection and interactability changes into one visual state, and moves the
 * selection between widgets. Pointer and selection handlers record flags and ask for an
 * evaluation, which ranks the flags and starts a tint fade when the result differs from what is
 * shown. Enabled selectables stand in one shared list, which the directional search scans.
 * Selection goes through the event system: Select asks for it, and hasSelection_ follows in
 * OnSelect and OnDeselect.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectLayout.h"

namespace engine {

namespace {
// OnEnable adds to the list and OnDisable removes, so it stays in enabling order; the pointers are
// not owned. A function-local static is built at first use, whatever the initialization order
// between source files.
std::vector<Selectable*>& Registry() {
    static std::vector<Selectable*> all;
    return all;
}
}  // namespace

const std::vector<Selectable*>& Selectable::allSelectables() {
    return Registry();
}

void Selectable::SetInteractable(bool value) {
    if (interactable_ == value) return;
    interactable_ = value;
    if (!value) {
        // A selectable that stops being interactable gives up the selection.
        if (auto* es = EventSystem::current();
            es && es->currentSelectedGameObject() == gameObject())
            es->SetSelectedGameObject(nullptr);
        // Without this, a press held now would show again once interaction returns. pointerInside_
        // is kept, so the highlight can come back.
        pointerDown_ = false;
    }
    EvaluateAndTransitionToSelectionState();
}

bool Selectable::IsInteractable() const {
    return interactable_ && gameObject() && CanvasGroup::AllowsInteraction(*gameObject());
}

void Selectable::Select() {
    auto* es = EventSystem::current();
    if (!es || es->alreadySelecting() || !IsActive()) return;
    es->SetSelectedGameObject(gameObject());
}

// The order of the checks is the priority: a pressed widget that is also selected and hovered
// shows as Pressed, and one that can't be interacted with shows as Disabled whatever its flags.
SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    if (transition != Transition::ColorTint) return;
    Graphic* g = targetGraphic.get();
    if (!g) return;
    Color c = colors.normalColor;
    switch (state) {
        case SelectionState::Normal:
            c = colors.normalColor;
            break;
        case SelectionState::Highlighted:
            c = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            c = colors.pressedColor;
            break;
        case SelectionState::Selected:
            c = colors.selectedColor;
            break;
        case SelectionState::Disabled:
            c = colors.disabledColor;
            break;
    }
    float m = colors.colorMultiplier;
    g->CrossFadeColor({c.r * m, c.g * m, c.b * m, c.a * m}, instant ? 0 : colors.fadeDuration, true,
                      true);
}

void Selectable::EvaluateAndTransitionToSelectionState(bool instant) {
    if (!IsActive()) return;
    SelectionState s = currentSelectionState();
    // LateUpdate comes here each frame, so an unchanged state must not restart the fade.
    // shownOnce_ tells a Normal that was really shown from the initial value of shown_; instant
    // forces a repaint.
    if (shownOnce_ && s == shown_ && !instant) return;
    shown_ = s;
    shownOnce_ = true;
    DoStateTransition(s, instant);
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    Registry().push_back(this);
    // OnDisable clears hasSelection_, so an object that is still the selected one gets the flag
    // back here.
    if (auto* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
        hasSelection_ = true;
    EvaluateAndTransitionToSelectionState(true);
}

void Selectable::OnDisable() {
    std::erase(Registry(), this);
    pointerDown_ = pointerInside_ = hasSelection_ = false;
    shownOnce_ = false;
    // Called directly, since evaluation shows nothing for an inactive component.
    DoStateTransition(SelectionState::Normal, true);
}

void Selectable::LateUpdate() {
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    if (IsInteractable() && navigation.mode != Navigation::Mode::None) Select();
    pointerDown_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    pointerDown_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnSelect(BaseEventData&) {
    hasSelection_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnDeselect(BaseEventData&) {
    hasSelection_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::Navigate(Selectable* target) {
    if (target && target->IsActive()) target->Select();
}

void Selectable::OnMove(AxisEventData& e) {
    switch (e.moveDir) {
        case MoveDirection::Left:
            Navigate(FindSelectableOnLeft());
            break;
        case MoveDirection::Right:
            Navigate(FindSelectableOnRight());
            break;
        case MoveDirection::Up:
            Navigate(FindSelectableOnUp());
            break;
        case MoveDirection::Down:
            Navigate(FindSelectableOnDown());
            break;
        case MoveDirection::None:
            break;
    }
}

// Scores the candidates ahead by dot / distance squared, which is the cosine of the angle off the
// direction divided by the distance, so near and well aligned ones win. A zero direction finds
// nothing.
Selectable* Selectable::FindSelectable(Vector2 dir) const {
    float len = dir.magnitude();
    if (len <= 0 || !gameObject()) return nullptr;
    dir = dir / len;
    Rect me = RectLayout::ScreenRect(*gameObject());
    // Start from the point of this rect's edge in the direction.
    float k = std::max(std::fabs(dir.x), std::fabs(dir.y));
    // Dividing by the larger component stretches the direction to the rect's border: (1, 0) gives
    // the middle of the right edge, an even diagonal a corner.
    Vector2 from = me.center() + Vector2{me.width * dir.x / k * 0.5f, me.height * dir.y / k * 0.5f};
    float best = -std::numeric_limits<float>::infinity();
    Selectable* found = nullptr;
    for (Selectable* s : Registry()) {
        if (s == this || !s->IsInteractable() || s->navigation.mode == Navigation::Mode::None ||
            !s->IsActive())
            continue;
        Vector2 v = RectLayout::ScreenRect(*s->gameObject()).center() - from;
        float dot = dir.x * v.x + dir.y * v.y;
        // Drops what lies behind or exactly sideways, and also a centre on the start point, which
        // would divide by zero below.
        if (dot <= 0) continue;
        // Going right, a centre at (100, 0) scores 100 / 10000 = 0.01 and one at (50, 50) scores
        // 50 / 5000 = 0.01; on such a tie the one enabled first stays.
        float score = dot / (v.x * v.x + v.y * v.y);
        if (score > best) {
            best = score;
            found = s;
        }
    }
    return found;
}

namespace {
// The callers deal with Explicit before this; None matches neither axis, so no search is made.
bool Along(Navigation::Mode m, bool horizontalAxis) {
    if (m == Navigation::Mode::Automatic) return true;
    return horizontalAxis ? m == Navigation::Mode::Horizontal : m == Navigation::Mode::Vertical;
}
}  // namespace

// An explicit link is returned as set, even when null, with no search in its place; Navigate
// checks later that the target is active.
Selectable* Selectable::FindSelectableOnUp() const {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnUp.get();
    return Along(navigation.mode, false) ? FindSelectable({0, 1}) : nullptr;
}
Selectable* Selectable::FindSelectableOnDown() const {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnDown.get();
    return Along(navigation.mode, false) ? FindSelectable({0, -1}) : nullptr;
}
Selectable* Selectable::FindSelectableOnLeft() const {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnLeft.get();
    return Along(navigation.mode, true) ? FindSelectable({-1, 0}) : nullptr;
}
Selectable* Selectable::FindSelectableOnRight() const {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnRight.get();
    return Along(navigation.mode, true) ? FindSelectable({1, 0}) : nullptr;
}

}  // namespace engine
