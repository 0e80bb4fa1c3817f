/*
 * Hands pointer events and touch pressure to whoever sets its callbacks. A callback may be left
 * empty, as it is tested before the call, and it receives the item, so one handler can serve
 * several items.
 */
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/ui/EventData.h"

// A pointer-event item: reports its pointer events, and while a pressure-reporting touch is on
// it, that touch's pressure relative to its maximum each frame.
class SlideShowItem : public engine::Component,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IPointerEnterHandler,
                      public engine::IPointerExitHandler,
                      public engine::IPointerClickHandler {
public:
    // The pointer handlers send DOWN to CLICK; none of them sends INFO.
    enum class PointerEvent { DOWN = 0, UP = 1, ENTER = 2, EXIT = 3, CLICK = 4, INFO = 5 };

    std::function<void(SlideShowItem*, PointerEvent, engine::PointerEventData&)> itemClicked;
    std::function<void(SlideShowItem*, int touchId, float relativePressure)> onDeepTouch;
    // Called on release before itemClicked gets UP; touchId is -1 when no touch was tracked.
    std::function<void(SlideShowItem*, int touchId)> onDeepTouchReleased;
    // Negative while no touch is tracked, which makes Update return at once.
    int current3DTouchID = -1;

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerEnter(engine::PointerEventData& e) override;
    void OnPointerExit(engine::PointerEventData& e) override;
    void OnPointerClick(engine::PointerEventData& e) override;
    void OnPointerEvent(PointerEvent kind, engine::PointerEventData& e);

    void Update() override;
};
