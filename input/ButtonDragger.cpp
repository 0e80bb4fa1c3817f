/*
 * Keeps one control copy's place, size and side in step while it is dragged, tapped, mirrored or
 * reset, and writes them to Prefs. The pointer handlers change the position or the size; Scale
 * turns a new size into scaledRadius, from which CalculateBoundaries derives the limits that
 * OnMouseDrag and the per-frame Clamp apply. currentRatioIndex is the shared size state, so it has
 * to be set before Scale runs.
 */
#include "input/ButtonDragger.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Transform.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "input/ButtonOverlay.h"
#include "input/HapticTouch.h"

using engine::Vector2;
using engine::Vector3;

int64_t ButtonDragger::UtcTicks() {
    // One millisecond is 10000 ticks, so CLICK_THRESHOLD corresponds to 150 ms.
    return engine::Time::UnixMs() * 10000;
}

float ButtonDragger::CurrentScaleRatio() const {
    // An index outside the table falls back to entry 0, the factor 1.0.
    const int i = currentRatioIndex >= 0 && currentRatioIndex < static_cast<int>(scaleRatios.size())
                      ? currentRatioIndex
                      : 0;
    return scaleRatios[static_cast<size_t>(i)];
}

Vector3 ButtonDragger::scaledSize() const {
    const float f = CurrentScaleRatio();
    return {f * originalScale.x, f * originalScale.y, 1};
}

Vector3 ButtonDragger::position() const {
    return engine::WorldPosition(*gameObject());
}

void ButtonDragger::SetPosition(Vector3 p) {
    engine::SetWorldPosition(*gameObject(), p);
}

void ButtonDragger::OnEnable() {
    const float stored = engine::Prefs::GetFloat(keyName + "_scale", 1);
    // Exact float equality is enough because SavePosition stores an entry of this table; a stored
    // value that is not in it leaves the index as it was.
    for (size_t i = 0; i < scaleRatios.size(); ++i)
        if (scaleRatios[i] == stored) {
            currentRatioIndex = static_cast<int>(i);
            break;
        }
    if (overlay) overlay->SetVisible(true);
}

void ButtonDragger::OnDisable() {
    if (overlay) overlay->SetVisible(false);
}

void ButtonDragger::Clamp() {
    Vector3 p = position();
    // When the copy is wider than its area, leftBound exceeds rightBound. The limits are put in
    // order first because std::clamp is undefined when the low limit is above the high one.
    const float x =
        std::clamp(p.x, std::min(leftBound, rightBound), std::max(leftBound, rightBound));
    const float y =
        std::clamp(p.y, std::min(lowerBound, upperBound), std::max(lowerBound, upperBound));
    if (x != p.x || y != p.y) SetPosition({x, y, p.z});
}

void ButtonDragger::Update() {
    Clamp();
}

void ButtonDragger::Scale(float factor) {
    if (factor < 0) factor = CurrentScaleRatio();
    auto& rt = gameObject()->rect();
    if (currentRatioIndex == 0)
        rt.localScale = originalScale;
    else
        rt.localScale = {factor * originalScale.x, factor * originalScale.y, 1};
    // Has to come before CalculateBoundaries, which insets the area by it: a radius of 2 at factor
    // 1.5 gives 3.
    scaledRadius = radius * factor;
    ScaleOverlay();
    CalculateBoundaries();
}

void ButtonDragger::SwitchToNextSize() {
    // Steps through 1.0, 1.2, 1.5 and 0.8, then back to 1.0.
    currentRatioIndex = (currentRatioIndex + 1) % static_cast<int>(scaleRatios.size());
    Scale(CurrentScaleRatio());
}

void ButtonDragger::CalculateBoundaries() {
    const float r = scaledRadius;
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    const Vector3 a = engine::ScreenToWorld({0, 0, 0});
    // The inner corner of the left half's area: pixel (450, 308.5) on a 1000 x 500 screen. The
    // radius is then taken off each edge, so the whole circle stays inside and not just its
    // centre.
    const Vector3 b = engine::ScreenToWorld({0.45f * w, 0.617f * h, 0});
    if (side == Side::LEFT) {
        leftBound = a.x + r;
        rightBound = b.x - r;
    } else {
        // The camera is centred on x = 0, so the right half mirrors the left.
        leftBound = -b.x + r;
        rightBound = -a.x - r;
    }
    lowerBound = a.y + r;
    upperBound = b.y - r;
}

void ButtonDragger::SwitchSide() {
    Vector3 p = position();
    SetPosition({-p.x, p.y, p.z});
    // Flipped before the limits are recomputed, since they depend on it; with the old limits the
    // next Clamp would pull the copy back across the screen.
    side = side == Side::LEFT ? Side::RIGHT : Side::LEFT;
    CalculateBoundaries();
}

void ButtonDragger::ResetPosition() {
    // Comes first so that the side and the limits belong to the default half; the mirrored place
    // is then overwritten.
    if (side != origin) SwitchSide();
    Vector3 p = position();
    SetPosition({originalPosition.x, originalPosition.y, p.z});
    gameObject()->rect().localScale = originalScale;
    currentRatioIndex = 0;
}

Vector2 ButtonDragger::GetOffSetVectorFromClosestAnchor() const {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    if (w <= 0 || h <= 0) return {0, 0};
    const Vector3 s = engine::WorldToScreen(position());
    // On a screen 1000 wide, a copy at x = 800 gives 0.2 on the right side and 0.8 on the left.
    return {side == Side::RIGHT ? (w - s.x) / w : s.x / w, s.y / h};
}

void ButtonDragger::SavePosition() {
    const Vector2 offset = GetOffSetVectorFromClosestAnchor();
    engine::Prefs::SetFloat(keyName + "_offset_x", offset.x);
    engine::Prefs::SetFloat(keyName + "_offset_y", offset.y);
    engine::Prefs::SetFloat(keyName + "_scale", CurrentScaleRatio());
    engine::Prefs::SetString(keyName + "_side", side == Side::RIGHT ? "R" : "L");
}

void ButtonDragger::AddOverlay(ButtonOverlay* label) {
    overlay = engine::Ref<ButtonOverlay>(label);
    if (label) label->target = engine::Ref<engine::GameObject>(gameObject());
    // Gives a new label its offset and text at once; a null label only detaches the old one.
    Scale(CurrentScaleRatio());
}

void ButtonDragger::ScaleOverlay() {
    if (overlay) overlay->ScaleOffsetWithRatio(CurrentScaleRatio());
}

bool ButtonDragger::OverlapsTooMuch(const ButtonDragger& other) const {
    const Vector3 a = position(), b = other.position();
    const float dx = a.x - b.x, dy = a.y - b.y;
    // Two copies of radius 1 count as overlapping below a distance of 1.7.
    return std::sqrt(dx * dx + dy * dy) < (scaledRadius + other.scaledRadius) * OVERLAP_LIMIT;
}

void ButtonDragger::OnMouseDown(const engine::PointerEvent2D& e) {
    // A further press while one is held keeps the first one's start time and drag origin.
    if (mousePressed) return;
    lastPressedTime = UtcTicks();
    lastMousePosition = currentMousePosition = e.worldPosition;
    mousePressed = true;
    if (canVibrate) {
        HapticTouch::Vibrate();
        canVibrate = false;
    }
}

void ButtonDragger::OnMouseDrag(const engine::PointerEvent2D& e) {
    if (!IsDraggable) return;
    currentMousePosition = e.worldPosition;
    const Vector3 p = position();
    const float x = std::clamp(currentMousePosition.x - lastMousePosition.x + p.x,
                               std::min(leftBound, rightBound), std::max(leftBound, rightBound));
    const float y = std::clamp(currentMousePosition.y - lastMousePosition.y + p.y,
                               std::min(lowerBound, upperBound), std::max(lowerBound, upperBound));
    SetPosition({x, y, p.z + (currentMousePosition.z - lastMousePosition.z)});
    // Updated even when the limits held the copy back, so it follows again as soon as the pointer
    // turns round.
    lastMousePosition = currentMousePosition;
}

void ButtonDragger::OnMouseUp(const engine::PointerEvent2D&) {
    // Time alone decides: 120 ms is 1200000 ticks and so a tap.
    if (UtcTicks() - lastPressedTime < CLICK_THRESHOLD) SwitchToNextSize();
    canVibrate = true;
    mousePressed = false;
}
