#pragma once

#include <memory>

#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A sprite (or, without one, a plain colour) over the object's rect.
class Image : public Graphic {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod {
        Horizontal = 0,
        Vertical = 1,
        Radial90 = 2,
        Radial180 = 3,
        Radial360 = 4
    };
    // fillOrigin values per method.
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };
    enum class Origin90 { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };
    enum class Origin180 { Bottom = 0, Left = 1, Top = 2, Right = 3 };
    enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    // Share shown of a filled image, 0..1.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float v) { fillAmount_ = Clamp01(v); }

    std::shared_ptr<Texture2D> mainTexture() const { return sprite ? sprite->texture() : nullptr; }
    // The sprite's pixel size scaled to the canvas's reference pixels per unit; anchors
    // collapse to anchorMin as the size then is the whole rect. Nothing without a sprite.
    void SetNativeSize() override;
    // The screen rectangle the sprite covers: the rect, or with preserveAspect the largest
    // part of it with the sprite's aspect, placed by the pivot.
    Rect DrawingRect() const;

private:
    float fillAmount_ = 1;
};

// A texture, or the part of it the UV rectangle selects, over the object's rect.
class RawImage : public Graphic {
public:
    std::shared_ptr<Texture2D> texture;
    Rect uvRect{0, 0, 1, 1};

    // The texture's pixel size times the UV rectangle's size.
    void SetNativeSize() override;
};

}  // namespace engine
