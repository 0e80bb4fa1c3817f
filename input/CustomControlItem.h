#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/EventData.h"

// An older draggable layout item (no screen uses it): a panel inside a canvas rectangle whose
// place is kept as ratios of that rectangle, measured from the item's anchor corner.
class CustomControlItem : public engine::Component, public engine::IDragHandler {
public:
    enum class ItemAnchor : int32_t { BottomLeft = 0, BottomRight = 1 };

    ItemAnchor anchor = ItemAnchor::BottomLeft;
    // The dragged panel (default: this object) and the rectangle it lives in (its parent).
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::GameObject> canvasRect;

    // (x ratio, y ratio) of the panel's local place in the rectangle.
    engine::Vector2 CalculateRatio() const;
    // Keeps the current ratios as the defaults, then moves the panel to the given ratios
    // unless both are positive infinity.
    void InitPosition(float xRatio, float yRatio);
    engine::Vector2 GetDefaultRatio() const { return defaultRatio_; }

    void OnDrag(engine::PointerEventData& e) override;

private:
    engine::GameObject* Panel() const;
    engine::GameObject* Area() const;
    engine::Vector2 defaultRatio_{0, 0};
};
