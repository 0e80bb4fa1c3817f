/*
 * Gives the touch controls their deferred set-up and shared geometry. Awake only queues OnSetup
 * with TouchControlManager; the visuals that the hit test measures exist once the manager has run
 * it.
 */
#include "input/TouchControlBase.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectLayout.h"
#include "input/TouchControlManager.h"

using engine::RectLayout;
using engine::Vector2;

// ---- TouchControlBase

void TouchControlBase::Awake() {
    // The queued listener may outlive the control, so it tests this Ref before the call.
    engine::Ref<TouchControlBase> self(this);
    TouchControlManager::OnSetup.AddListener([self] {
        if (self) self->OnSetup();
    });
}

void TouchControlBase::OnSetup() {
    SetEnabled(true);
    CreateControl();
    ConfigureControl();
}

bool TouchControlBase::IsClickOnBoundary(float x, float y, float, float radius,
                                         engine::Canvas*) const {
    if (_boundType == BoundType::Rectangle) return true;
    Vector2 centre = RectLayout::PivotScreenPosition(*gameObject());
    // Squares are compared, so no root is needed, and the rim counts: offset (30, 40) gives 2500,
    // a hit for radius 50.
    return Pow2(x - centre.x) + Pow2(y - centre.y) <= Pow2(radius);
}

Vector2 TouchControlBase::GetCenterInCanvasPointUnit(engine::Canvas* canvas) const {
    Vector2 screen = RectLayout::PivotScreenPosition(*gameObject());
    Vector2 local;
    // Without a canvas, or when the conversion fails, the result stays in screen pixels.
    if (canvas &&
        RectLayout::ScreenPointToLocalPointInRectangle(*canvas->gameObject(), screen, local))
        return local;
    return screen;
}

engine::Canvas* TouchControlBase::ParentCanvas() const {
    return gameObject()->GetComponentInParent<engine::Canvas>();
}

bool TouchControlBase::RefuseMissing(const engine::PointerEventData* eventData) {
    if (eventData) return false;
    engine::Log::Error("ArgumentNullException: Value cannot be null. Parameter name: eventData");
    return true;
}
