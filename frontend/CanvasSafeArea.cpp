#include "frontend/CanvasSafeArea.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "frontend/MainMenuScene.h"

namespace {

// Moves a rectangle's right edge to `right` from its anchors' right, keeping its left edge.
void SetRightOffset(engine::RectTransform& r, float right) {
    const float current = r.anchoredPosition.x + r.sizeDelta.x * (1 - r.pivot.x);
    const float change = right - current;
    r.sizeDelta.x += change;
    r.anchoredPosition.x += change * (1 - r.pivot.x);
}

// Moves a rectangle's top edge to `top` from its anchors' top, keeping its bottom edge.
void SetTopOffset(engine::RectTransform& r, float top) {
    const float current = r.anchoredPosition.y + r.sizeDelta.y * (1 - r.pivot.y);
    const float change = top - current;
    r.sizeDelta.y += change;
    r.anchoredPosition.y += change * (1 - r.pivot.y);
}

}  // namespace

void CanvasSafeArea::Start() {
    lastOrientation = engine::Screen::orientation();
    ApplySafeArea();
}

void CanvasSafeArea::Update() {
    const auto orientation = engine::Screen::orientation();
    if (orientation == lastOrientation) return;
    lastOrientation = orientation;
    ApplySafeArea();
}

void CanvasSafeArea::ApplySafeArea() {
    const float width = static_cast<float>(engine::Screen::width());
    const engine::Rect safe = engine::Screen::safeArea();
    if (safe.width == width) {
        _marginRight = kDefaultMargin;
        return;
    }
    float p = 0;
    switch (engine::Screen::orientation()) {
        case engine::ScreenOrientation::LandscapeRight:
            p = kPanelWidth + (width - safe.width) * 0.5f - kNotchInset;
            break;
        case engine::ScreenOrientation::LandscapeLeft:
            p = kPanelWidth;
            break;
        default:
            break;
    }
    if (_panelRight) {
        // p wide at the right; its vertical offsets 0, so it spans its anchors' height (the
        // panel is anchored over the canvas's full height).
        auto& r = _panelRight->rect();
        r.sizeDelta = {p, 0};
        r.anchoredPosition = {-p / 2, 0};
    }
    if (_panelLeft) {
        auto& r = _panelLeft->rect();
        SetRightOffset(r, -p);
        SetTopOffset(r, 0);
    }
    _marginRight = static_cast<int32_t>(std::lround(p));
    if (_mainMenu) _mainMenu->OnOrientationChange();
}
