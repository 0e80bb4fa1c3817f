#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/EventData.h"

namespace engine {

// A view onto a larger content. The normalized position (0..1 an axis; x: 0 left, 1 right;
// y: 0 bottom, 1 top) places the content so that the matching part of it shows in the
// viewport; it is kept as set and the content follows it (on the axes that scroll) when
// set, each LateUpdate and on UiTree::RebuildLayouts. Dragging and the wheel move it.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    Ref<GameObject> content;
    Ref<GameObject> viewport;  // null: the scroll view's own rect
    bool horizontal = true;
    bool vertical = true;
    float scrollSensitivity = 1;
    Event<Vector2> onValueChanged;

    Vector2 normalizedPosition() const { return position_; }
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() const { return position_.x; }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition({v, position_.y}); }
    float verticalNormalizedPosition() const { return position_.y; }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition({position_.x, v}); }
    void StopMovement() {}

    // Moves the content to the current position.
    void UpdatePlacement();
    // Content size minus viewport size in screen pixels (how far it can scroll).
    Vector2 hiddenSize() const;
    bool isDragging() const { return dragging_; }

    void LateUpdate() override { UpdatePlacement(); }
    void OnInitializePotentialDrag(PointerEventData&) override {}
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

private:
    void MoveBy(Vector2 screenDelta);
    Vector2 position_{0, 1};
    bool dragging_ = false;
};

}  // namespace engine
