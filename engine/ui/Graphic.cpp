/*
 * Fades a graphic's renderer colour over time and answers where the graphic is on screen. Both
 * fades end up in CrossFadeColor, which runs a single coroutine whose id is kept in tween_; the
 * position queries go through the owning object.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectLayout.h"

namespace engine {

// The black RGB is a placeholder that is ignored, because useRGB is false.
void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    CrossFadeColor({0, 0, 0, Clamp01(alpha)}, duration, ignoreTimeScale, true, false);
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha,
                             bool useRGB) {
    if (!useAlpha && !useRGB) return;
    if (tween_) StopCoroutine(tween_);
    tween_ = 0;
    // Read after the old fade stops, so a replacement continues from the colour reached so far.
    const Color start = renderer_.GetColor();
    // Channels that should not move get their start value as target. The fade still writes all
    // four channels every frame, overwriting changes made to them meanwhile.
    if (!useRGB) target = {start.r, start.g, start.b, target.a};
    if (!useAlpha) target.a = start.a;
    if (duration <= 0 || start == target || !gameObject() || !gameObject()->activeInHierarchy()) {
        renderer_.SetColor(target);
        return;
    }
    tween_ = StartCoroutine([this, start, target, duration, ignoreTimeScale]() -> Routine {
        double elapsed = 0;
        // The small margin avoids an extra frame when summed frame times fall just short of the
        // duration.
        while (elapsed < duration - 1e-6) {
            co_await NextFrame();
            elapsed += ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
            float t = static_cast<float>(elapsed / duration);
            renderer_.SetColor({Lerp(start.r, target.r, t), Lerp(start.g, target.g, t),
                                Lerp(start.b, target.b, t), Lerp(start.a, target.a, t)});
        }
        // Lands exactly on the target, whatever the last step's overshoot.
        renderer_.SetColor(target);
        tween_ = 0;
    });
}

// The id alone is not enough: it may outlast a routine that was stopped elsewhere.
bool Graphic::isFading() const {
    return tween_ && IsRoutineRunning(tween_);
}

Canvas* Graphic::canvas() const {
    return gameObject() ? gameObject()->GetComponentInParent<Canvas>() : nullptr;
}

Rect Graphic::screenRect() const {
    return gameObject() ? RectLayout::ScreenRect(*gameObject()) : Rect{};
}

bool Graphic::Raycast(Vector2 screenPoint) const {
    return screenRect().Contains(screenPoint);
}

}  // namespace engine
