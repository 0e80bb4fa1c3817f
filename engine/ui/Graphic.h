#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/gfx/Material.h"

namespace engine {

class Canvas;

// Per-graphic draw state apart from the graphic's own colour: an alpha that fades (and
// that callers set directly) and a tint that selection transitions set.
class CanvasRenderer {
public:
    void SetAlpha(float a) { alpha_ = Clamp01(a); }
    float GetAlpha() const { return alpha_; }
    void SetColor(Color c) { tint_ = c; }
    Color GetColor() const { return tint_; }
    bool cull = false;  // skipped when drawing

private:
    float alpha_ = 1;
    Color tint_ = Color::white();
};

// Something a canvas draws: a coloured rectangle at the object's rect. What reaches the
// screen is color x tint, with alpha x renderer alpha x the canvas groups' alpha.
class Graphic : public Component {
public:
    Color color = Color::white();
    // Whether pointer hits stop at this graphic (the hit-test flag).
    bool raycastTarget = true;
    // Null draws with the default UI material.
    std::shared_ptr<Material> material;

    CanvasRenderer& canvasRenderer() { return renderer_; }
    const CanvasRenderer& canvasRenderer() const { return renderer_; }

    // Moves the renderer alpha to `alpha` over `duration` seconds of game time, or of real
    // time with ignoreTimeScale. A new fade replaces a running one; on an inactive object
    // (or for no duration) the alpha is set at once.
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    // The same for the tint (useAlpha: the tint's alpha moves too).
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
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
    RoutineId alphaTween_ = 0;
    RoutineId colorTween_ = 0;
};

}  // namespace engine
