#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/input/OnScreenControl.h"
#include "engine/ui/EventData.h"
#include "input/SpritesRender.h"

namespace engine {
class Canvas;
}

// Hit-test kind of an on-screen control.
enum class BoundType : int32_t {
    Circle = 0,     // a touch counts only inside the visual's radius
    Rectangle = 1,  // every touch that reaches the control counts
};

// Base of the on-screen controls. Each drives one control of the virtual pad that the input
// system keeps for on-screen controls (not a native device), so play reads it like any pad.
// A control registers its set-up with TouchControlManager when it wakes; the set-up enables it
// (adding its control to the virtual pad) and creates its visuals.
//
// Positions: the UI lays canvases out in screen space, so the hit test and the d-pad work in
// screen pixels and the canvas's local units.
class TouchControlBase : public engine::OnScreenControl,
                         public engine::IPointerDownHandler,
                         public engine::IPointerUpHandler {
public:
    BoundType _boundType = BoundType::Circle;

    bool isPressed() const { return _isPressed; }
    engine::Vector2 touchDownPos() const { return _touchDownPos; }

    void Awake() override;
    void OnSetup();

    void OnPointerDown(engine::PointerEventData& e) override { OnTouchDown(&e); }
    void OnPointerUp(engine::PointerEventData& e) override { OnTouchUp(&e); }

    virtual void CreateControl() = 0;
    virtual void ConfigureControl() = 0;
    // A missing event is refused with an error naming "eventData".
    virtual void OnTouchDown(const engine::PointerEventData* eventData) = 0;
    virtual void OnTouchUp(const engine::PointerEventData* eventData) = 0;

    // Whether a touch at the screen point lies on the control: always for Rectangle, within
    // `radius` of the control's centre for Circle (x and y only).
    bool IsClickOnBoundary(float x, float y, float z, float radius, engine::Canvas* canvas) const;
    // The control's centre in the canvas rectangle's local units.
    engine::Vector2 GetCenterInCanvasPointUnit(engine::Canvas* canvas) const;
    static float Pow2(float value) { return value * value; }

protected:
    engine::Canvas* ParentCanvas() const;
    static bool RefuseMissing(const engine::PointerEventData* eventData);

    engine::Vector2 _touchDownPos;
    bool _isPressed = false;
};
