#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/gfx/Material.h"

namespace engine {

class Canvas;

// Per-graphic draw colour apart from the graphic's own: fades move its alpha, selection
// transitions its tint. Setting the alpha changes only the colour's alpha.
class CanvasRenderer {
public:
    void SetAlpha(float a) { color_.a = Clamp01(a); }
    float GetAlpha() const { return color_.a; }
    void SetColor(Color c) { color_ = c; }
    Color GetColor() const { return color_; }
    bool cull = false;  // skipped when drawing

private:
    Color color_ = Color::white();
};

// Something a canvas draws: a coloured rectangle at the object's rect. What reaches the
// screen is color x the renderer's colour, alpha also x the canvas groups' alpha.
class Graphic : public Component {
public:
    Color color = Color::white();
    // Whether pointer hits stop at this graphic (the hit-test flag).
    bool raycastTarget = true;
    // Null draws with the default UI material.
    std::shared_ptr<Material> material;

    CanvasRenderer& canvasRenderer() { return renderer_; }
    const CanvasRenderer& canvasRenderer() const { return renderer_; }

    // Moves the renderer's alpha to `alpha` over `duration` seconds of game time, or of real
    // time with ignoreTimeScale. A new fade (of alpha or colour) replaces a running one; on an
    // inactive object (or for no duration) the value is set at once.
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    // The same for the renderer's colour; useAlpha and useRGB choose what moves.
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha,
                        bool useRGB = true);
    bool isFading() const;

    // The nearest canvas at or above this object.
    Canvas* canvas() const;
    Rect screenRect() const;
    // Whether a pointer at this screen point hits the graphic (its rectangle by default).
    virtual bool Raycast(Vector2 screenPoint) const;
    // Sizes the rect to the content's own size (images); nothing by default.
    virtual void SetNativeSize() {}

private:
    CanvasRenderer renderer_;
    RoutineId tween_ = 0;
};

}  // namespace engine
