/*
 * Makes sprites as checked rectangles of a shared texture and converts them to local units and
 * texture coordinates. FromTexture and Load both end in Create, so its checks hold for them too.
 */
#include "engine/gfx/Sprite.h"

#include "engine/core/Log.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
    if (!texture || texture->destroyed()) return nullptr;
    // The 1e-3 slack allows for float rounding at the far edges; the negated test also refuses a
    // NaN scale.
    if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 ||
        rect.xMax() > texture->width() + 1e-3f || rect.yMax() > texture->height() + 1e-3f ||
        !(pixelsPerUnit > 0)) {
        Log::Error("Sprite::Create: rect outside texture '" + texture->name + "'");
        return nullptr;
    }
    auto s = std::make_shared<Sprite>();
    s->texture_ = std::move(texture);
    s->rect_ = rect;
    s->pivot_ = pivot;
    s->pixelsPerUnit_ = pixelsPerUnit;
    s->name = s->texture_->name;
    return s;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture2D> texture) {
    if (!texture) return nullptr;
    // Measured before the texture pointer is moved into Create.
    Rect r{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return Create(std::move(texture), r);
}

std::shared_ptr<Sprite> Sprite::Load(const std::string& resourceName) {
    auto s = FromTexture(Texture2D::Load(resourceName));
    if (s) s->name = s->texture()->name;
    return s;
}

Bounds Sprite::bounds() const {
    float w = rect_.width / pixelsPerUnit_, h = rect_.height / pixelsPerUnit_;
    // A 200 x 100 rect at 100 pixels a unit with pivot (0, 0) is 2 x 1 units: centre (1, 0.5),
    // half size (1, 0.5).
    return {{(0.5f - pivot_.x) * w, (0.5f - pivot_.y) * h, 0}, {w / 2, h / 2, 0}};
}

Rect Sprite::uvRect() const {
    if (!texture_) return {};
    float tw = static_cast<float>(texture_->width()), th = static_cast<float>(texture_->height());
    return {rect_.x / tw, rect_.y / th, rect_.width / tw, rect_.height / th};
}

}  // namespace engine
