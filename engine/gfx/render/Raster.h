#pragma once

#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/core/Math.h"

namespace engine {

class Material;
class Shader;
class Texture2D;

namespace raster {

// Pixel rows from the bottom up, RGBA, as Texture2D keeps them; screen pixel (x, y) is
// pixel (x, y) here. The frame is opaque: sources blend over it with straight alpha.
struct Target {
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    uint8_t* at(int x, int y) const { return pixels + (static_cast<size_t>(y) * width + x) * 4; }
};

// Half-open pixel box.
struct IRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    IRect Intersect(const IRect& o) const;
};
IRect Whole(const Target& t);
// Pixels whose centres lie inside the rect.
IRect PixelsOf(const Rect& r);

void Clear(Target& t, Color c);
void FillRect(Target& t, const IRect& box, Color c);

// How a textured quad's rows are shaded after the tint.
enum class RowMode { None, Scanlines };

// A texture (or white) over an axis-aligned screen rect, uv mapped linearly across it (a
// negative uv width or height mirrors). Sampling follows the texture's filter and wrap modes.
struct TexturedRect {
    Rect dst;
    Rect uv{0, 0, 1, 1};
    const Texture2D* texture = nullptr;
    Color tint = Color::white();
    RowMode rows = RowMode::None;
};
void DrawTexturedRect(Target& t, const TexturedRect& q, const IRect& clip);

// Anything else: a parallelogram p0 + s * ex + t * ey for s, t in [0, 1), shaded per pixel
// through the shader's program (texel x tint without one), optionally masked in (s, t).
struct ShadedQuad {
    Vector2 p0, ex, ey;
    Rect uv{0, 0, 1, 1};
    const Texture2D* texture = nullptr;
    Color tint = Color::white();
    const Shader* shader = nullptr;
    const Material* material = nullptr;
    std::function<bool(float s, float t)> mask;
};
void DrawShadedQuad(Target& t, const ShadedQuad& q, const IRect& clip);

// One triangle, colours interpolated across it; shared edges are drawn once.
void DrawTriangle(Target& t, Vector2 a, Vector2 b, Vector2 c, Color ca, Color cb, Color cc,
                  const IRect& clip);

// A coverage bitmap (rows top-down) whose top-left pixel lands at screen pixel (x, yTop).
void DrawCoverage(Target& t, const uint8_t* coverage, int width, int height, int pitch, int x,
                  int yTop, Color color, const IRect& clip);

// 0..255 arithmetic shared by the kernels.
inline uint32_t Div255(uint32_t v) {
    return (v + 128 + ((v + 128) >> 8)) >> 8;
}
inline uint8_t ToByte(float f) {
    return static_cast<uint8_t>(std::lround(Clamp01(f) * 255.0f));
}
inline void BlendPixel(uint8_t* d, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    if (a == 0) return;
    if (a >= 255) {
        d[0] = static_cast<uint8_t>(r);
        d[1] = static_cast<uint8_t>(g);
        d[2] = static_cast<uint8_t>(b);
        d[3] = 255;
        return;
    }
    uint32_t ia = 255 - a;
    d[0] = static_cast<uint8_t>(Div255(r * a + d[0] * ia));
    d[1] = static_cast<uint8_t>(Div255(g * a + d[1] * ia));
    d[2] = static_cast<uint8_t>(Div255(b * a + d[2] * ia));
    d[3] = static_cast<uint8_t>(Div255(255 * a + d[3] * ia));
}

}  // namespace raster
}  // namespace engine
