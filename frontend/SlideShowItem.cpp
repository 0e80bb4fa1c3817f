/*
 * Funnels the pointer callbacks into OnPointerEvent, which keeps a touch id from press to release
 * and passes the event on to itemClicked. Update reports pressure while that id is not negative.
 */
#include "frontend/SlideShowItem.h"

#include "frontend/TouchPressureHelper.h"

void SlideShowItem::OnPointerDown(engine::PointerEventData& e) {
    OnPointerEvent(PointerEvent::DOWN, e);
}
void SlideShowItem::OnPointerUp(engine::PointerEventData& e) {
    OnPointerEvent(PointerEvent::UP, e);
}
void SlideShowItem::OnPointerEnter(engine::PointerEventData& e) {
    OnPointerEvent(PointerEvent::ENTER, e);
}
void SlideShowItem::OnPointerExit(engine::PointerEventData& e) {
    OnPointerEvent(PointerEvent::EXIT, e);
}
void SlideShowItem::OnPointerClick(engine::PointerEventData& e) {
    OnPointerEvent(PointerEvent::CLICK, e);
}

void SlideShowItem::OnPointerEvent(PointerEvent kind, engine::PointerEventData& e) {
    if (kind == PointerEvent::UP) {
        // The id is handed out before it is reset, since the receiver needs to know which touch
        // ended.
        if (onDeepTouchReleased) onDeepTouchReleased(this, current3DTouchID);
        current3DTouchID = -1;
    } else if (kind == PointerEvent::DOWN) {
        auto* helper = TouchPressureHelper::Instance();
        current3DTouchID = helper ? helper->getTouchID(e.pointerId) : -1;
    }
    if (itemClicked) itemClicked(this, kind, e);
}

void SlideShowItem::Update() {
    if (current3DTouchID < 0) return;
    auto* helper = TouchPressureHelper::Instance();
    if (!helper || !helper->touchPressureSupported()) return;
    if (!onDeepTouch) return;
    const float maximum = helper->getMaximumPossiblePressure(current3DTouchID);
    const float pressure = helper->getPressure(current3DTouchID);
    // Pressure 2 with a maximum of 4 reports 0.5. A maximum of 0 or less reports 1 instead of
    // dividing by it.
    onDeepTouch(this, current3DTouchID, maximum > 0 ? pressure / maximum : 1.0f);
}
