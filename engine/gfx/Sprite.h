#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/gfx/Texture2D.h"
#include "engine/gfx/Transform.h"

namespace engine {

// A rectangle of a texture with a pivot, as UI images and sprite renderers show it.
class Sprite {
public:
    // `rect` in texture pixels, `pivot` normalized within the rect. Null when the texture is
    // missing, the rect does not lie inside it or pixelsPerUnit is not positive.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.0f);
    // The whole texture, pivot centred, 100 pixels a unit.
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture2D> texture);
    // An image resource as a whole-texture sprite named after its last path segment, or null.
    static std::shared_ptr<Sprite> Load(const std::string& resourceName);

    std::string name;
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    // Pivot in pixels from the rect's lower-left corner.
    Vector2 pivot() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
    Vector2 normalizedPivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // Local bounds in world units around the pivot.
    Bounds bounds() const;
    // The rect as normalized texture coordinates.
    Rect uvRect() const;

private:
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_{0.5f, 0.5f};
    float pixelsPerUnit_ = 100;
};

}  // namespace engine
