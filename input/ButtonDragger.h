#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics2d/Collider2D.h"

class AdvancedControlEditor;
class ButtonOverlay;

// One control copy in the touch layout editor (a sprite with a circular collider): dragged by
// relative motion inside its half of the screen, tapped to cycle its size, mirrored, reset and
// saved as the layout keys of that control.
class ButtonDragger : public engine::Component, public engine::MouseHandler2D {
public:
    enum class Side : int32_t { LEFT = 0, RIGHT = 1 };

    // A press shorter than this many 100 ns ticks (0.15 s) is a tap.
    static constexpr int64_t CLICK_THRESHOLD = 1500000;
    static constexpr float OVERLAP_LIMIT = 0.85f;
    static constexpr const char* kTag = "acs_button";

    bool IsDraggable = true;
    Side side = Side::LEFT;
    // The half of the default layout (template value).
    Side origin = Side::LEFT;
    // The control's layout key ("dpad", "btn_a" ... "btn_c3").
    std::string keyName;
    // World units at factor 1, and at the current factor.
    float radius = 1;
    float scaledRadius = 1;
    engine::Vector3 originalPosition;
    engine::Vector3 originalScale{1, 1, 1};
    engine::Ref<AdvancedControlEditor> advancedControlEditor;
    engine::Ref<ButtonOverlay> overlay;
    // The drag area of the copy's centre, world units.
    float upperBound = 0, lowerBound = 0, leftBound = 0, rightBound = 0;
    engine::Vector3 lastMousePosition, currentMousePosition;
    bool mousePressed = false;
    int64_t lastPressedTime = 0;
    std::array<float, 4> scaleRatios{1.0f, 1.2f, 1.5f, 0.8f};
    int currentRatioIndex = 0;
    bool canVibrate = true;

    float CurrentScaleRatio() const;
    engine::Vector3 scaledSize() const;

    // A negative factor means the current one. Index 0 gives exactly originalScale. Re-places
    // the label and recomputes the drag area.
    void Scale(float factor);
    void SwitchToNextSize();
    void CalculateBoundaries();
    // Mirrors the copy to the other half.
    void SwitchSide();
    // Back to the default half, place and size.
    void ResetPosition();
    // Stores "<key>_offset_x", "<key>_offset_y", "<key>_scale" and "<key>_side".
    void SavePosition();
    // The copy's screen point as fractions: x from its side's edge, y from the bottom.
    engine::Vector2 GetOffSetVectorFromClosestAnchor() const;
    void AddOverlay(ButtonOverlay* label);
    void ScaleOverlay();
    void SetOrigin(engine::Vector3 position) { originalPosition = position; }
    // Whether the two copies' centres are closer than 0.85 × the sum of their current radii.
    bool OverlapsTooMuch(const ButtonDragger& other) const;

    engine::Vector3 position() const;
    void SetPosition(engine::Vector3 p);

    // UTC ticks of 100 ns from the engine's clock source.
    static int64_t UtcTicks();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnMouseDown(const engine::PointerEvent2D& e) override;
    void OnMouseDrag(const engine::PointerEvent2D& e) override;
    void OnMouseUp(const engine::PointerEvent2D& e) override;

private:
    void Clamp();
};
