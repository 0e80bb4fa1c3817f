#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Math.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"

namespace draw_test {

// A point of a rectangle as fractions of it (and of a sprite's rect), with a name.
struct Uv {
    float u, v;
    const char* where;
};
inline constexpr Uv kCentre{0.5f, 0.5f, "centre"};
// Near each edge's middle.
inline constexpr Uv kEdges[] = {
    {0.1f, 0.5f, "left"}, {0.9f, 0.5f, "right"}, {0.5f, 0.1f, "bottom"}, {0.5f, 0.9f, "top"}};

// Whether `frame` shows `sprite` stretched over the screen rectangle `rect` at the point `uv`
// of both: the frame's pixel lies within the colours of the picture's texels around that point,
// blended with straight alpha over a backdrop that is black, or anything when `anyBackdrop`.
// The picture must be mostly opaque there, so that a missing drawing cannot pass.
inline ::testing::AssertionResult Shows(const engine::Texture2D& frame, engine::Rect rect,
                                        const engine::Sprite& sprite, Uv uv,
                                        bool anyBackdrop = false) {
    const engine::Texture2D& tex = *sprite.texture();
    const engine::Rect sr = sprite.rect();
    const int tx = static_cast<int>(sr.x + uv.u * sr.width);
    const int ty = static_cast<int>(sr.y + uv.v * sr.height);
    if (tex.GetPixel32(tx, ty).a < 200)
        return ::testing::AssertionFailure()
               << sprite.name << " is see-through at the " << uv.where << " sample";
    const int fx = static_cast<int>(rect.x + uv.u * rect.width);
    const int fy = static_cast<int>(rect.y + uv.v * rect.height);
    if (fx < 0 || fy < 0 || fx >= frame.width() || fy >= frame.height())
        return ::testing::AssertionFailure() << uv.where << " sample is off the frame";
    const engine::Color32 got = frame.GetPixel32(fx, fy);
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const int x = std::clamp(tx + dx, 0, tex.width() - 1);
            const int y = std::clamp(ty + dy, 0, tex.height() - 1);
            const engine::Color32 c = tex.GetPixel32(x, y);
            const int rest = anyBackdrop ? 255 - c.a : 0;
            const int rgb[3] = {c.r * c.a / 255, c.g * c.a / 255, c.b * c.a / 255};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], rgb[k]);
                hi[k] = std::max(hi[k], rgb[k] + rest);
            }
        }
    const int g[3] = {got.r, got.g, got.b};
    for (int k = 0; k < 3; ++k) {
        if (g[k] >= lo[k] - 6 && g[k] <= hi[k] + 6) continue;
        return ::testing::AssertionFailure()
               << sprite.name << " not drawn at the " << uv.where << " (" << fx << ", " << fy
               << "): frame " << g[0] << "," << g[1] << "," << g[2] << ", picture " << lo[0] << ".."
               << hi[0] << "," << lo[1] << ".." << hi[1] << "," << lo[2] << ".." << hi[2];
    }
    return ::testing::AssertionSuccess();
}

// The centre (unless something is drawn over it) and the four edge samples.
inline void ExpectCovers(const engine::Texture2D& frame, engine::Rect rect,
                         const engine::Sprite& sprite, const std::string& what, bool centre = true,
                         bool anyBackdrop = false) {
    if (centre) {
        EXPECT_TRUE(Shows(frame, rect, sprite, kCentre, anyBackdrop)) << what;
    }
    for (const Uv& uv : kEdges) EXPECT_TRUE(Shows(frame, rect, sprite, uv, anyBackdrop)) << what;
}

}  // namespace draw_test
