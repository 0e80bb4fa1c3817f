#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectLayout.h"

namespace engine {

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    if (alphaTween_) StopCoroutine(alphaTween_);
    alphaTween_ = 0;
    const float start = renderer_.GetAlpha();
    const float target = Clamp01(alpha);
    if (duration <= 0 || start == target || !gameObject() || !gameObject()->activeInHierarchy()) {
        renderer_.SetAlpha(target);
        return;
    }
    alphaTween_ = StartCoroutine([this, start, target, duration, ignoreTimeScale]() -> Routine {
        double elapsed = 0;
        while (elapsed < duration - 1e-6) {
            co_await NextFrame();
            elapsed += ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
            renderer_.SetAlpha(Lerp(start, target, static_cast<float>(elapsed / duration)));
        }
        renderer_.SetAlpha(target);
        alphaTween_ = 0;
    });
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
    if (colorTween_) StopCoroutine(colorTween_);
    colorTween_ = 0;
    const Color start = renderer_.GetColor();
    if (!useAlpha) target.a = start.a;
    if (duration <= 0 || start == target || !gameObject() || !gameObject()->activeInHierarchy()) {
        renderer_.SetColor(target);
        return;
    }
    colorTween_ = StartCoroutine([this, start, target, duration, ignoreTimeScale]() -> Routine {
        double elapsed = 0;
        while (elapsed < duration - 1e-6) {
            co_await NextFrame();
            elapsed += ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
            float t = static_cast<float>(elapsed / duration);
            renderer_.SetColor({Lerp(start.r, target.r, t), Lerp(start.g, target.g, t),
                                Lerp(start.b, target.b, t), Lerp(start.a, target.a, t)});
        }
        renderer_.SetColor(target);
        colorTween_ = 0;
    });
}

bool Graphic::isFading() const {
    return (alphaTween_ && IsRoutineRunning(alphaTween_)) ||
           (colorTween_ && IsRoutineRunning(colorTween_));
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
