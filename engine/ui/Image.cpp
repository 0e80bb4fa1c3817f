/*
 * Sizes sprites and textures against their object's rect. The native-size methods write anchors
 * and sizeDelta, while the drawing rectangle is worked out from the current screen rect on each
 * call and stores nothing.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

void Image::SetNativeSize() {
    if (!sprite || !gameObject()) return;
    float reference = 100;
    if (Canvas* c = canvas()) reference = c->referencePixelsPerUnit;
    // With a reference of 100 and a sprite at 50 pixels per unit, k is 2, so a sprite 64 pixels
    // wide becomes 128 units wide.
    float k = reference / sprite->pixelsPerUnit();
    RectTransform& rt = gameObject()->rect();
    rt.anchorMax = rt.anchorMin;
    rt.sizeDelta = {sprite->rect().width * k, sprite->rect().height * k};
}

Rect Image::DrawingRect() const {
    Rect r = screenRect();
    if (!preserveAspect || !sprite || r.width <= 0 || r.height <= 0 || !gameObject()) return r;
    const Vector2 pivot = gameObject()->rect().pivot;
    float spriteRatio = sprite->rect().width / sprite->rect().height;
    float rectRatio = r.width / r.height;
    // The longer side decides: a 2:1 sprite in a 100 by 100 rect keeps its width and gets height
    // 50, and a pivot.y of 0.5 lifts it by 25.
    if (spriteRatio > rectRatio) {
        float old = r.height;
        r.height = r.width / spriteRatio;
        r.y += (old - r.height) * pivot.y;
    } else {
        float old = r.width;
        r.width = r.height * spriteRatio;
        r.x += (old - r.width) * pivot.x;
    }
    return r;
}

void RawImage::SetNativeSize() {
    if (!texture || !gameObject()) return;
    RectTransform& rt = gameObject()->rect();
    rt.anchorMax = rt.anchorMin;
    rt.sizeDelta = {std::round(texture->width() * uvRect.width),
                    std::round(texture->height() * uvRect.height)};
}

}  // namespace engine
