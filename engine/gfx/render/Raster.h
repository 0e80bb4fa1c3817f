#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Material;
class Shader;
class Texture2D;

namespace raster {

// Half-open pixel box.
struct IRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool operator==(const IRect&) const = default;
    IRect Intersect(const IRect& o) const;
};

struct Target;

// Whole-target fills held back per tile of the target and written when something is about to
// be drawn there, or at the end:
//   - a clear or an opaque flat fill of the whole target leaves every tile one flat colour,
//     written only where it shows;
//   - dims (translucent flat fills of the whole target) wait, and a tile takes all those laid
//     since it was last drawn in one pass, however many there are (a flat tile just changes
//     its colour);
//   - a tile that an opaque drawing covers entirely is not filled first at all.
// Drawing calls announce the box they are about to write (Target::Touch), so the picture is
// exactly that of filling and blending at once.
class DeferredFills {
public:
    // A target of this size whose tiles are all `clear` (opaque).
    void Reset(int width, int height, Color clear);
    void AddDim(Color c);
    // Before drawing into box; `covers` when every pixel of box is written opaque.
    void Touch(const Target& t, const IRect& box, bool covers);
    // Writes every tile out.
    void FlushAll(const Target& t);
    bool idle() const { return idle_; }

    // A straight-alpha colour as the blend takes it: premultiplied (plus rounding) and the
    // destination's weight.
    struct Layer {
        uint16_t pre[4];
        uint16_t ia;
    };

private:
    static constexpr int kTile = 64;
    struct Tile {
        bool flat = true;     // all one colour, not written yet
        uint32_t layers = 0;  // dims taken
    };
    // Brings tiles [tx0, tx1) x [ty0, ty1) up to date; tiles wholly inside `skip` are only
    // marked (they are about to be overwritten).
    void Bring(const Target& t, int tx0, int tx1, int ty0, int ty1, const IRect* skip);
    uint32_t FlatColour(uint32_t layers) const;
    int cols_ = 0, rows_ = 0;
    uint8_t clear_[4] = {0, 0, 0, 255};
    std::vector<Layer> layers_;
    std::vector<Tile> tiles_;
    bool idle_ = true;  // every tile written and up to date
};

// Pixel rows from the bottom up, RGBA, as Texture2D keeps them; screen pixel (x, y) is
// pixel (x, y) here. The frame is opaque: sources blend over it with straight alpha. With
// `fills`, fills of the whole target wait there (see DeferredFills).
struct Target {
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    DeferredFills* fills = nullptr;
    uint8_t* at(int x, int y) const { return pixels + (static_cast<size_t>(y) * width + x) * 4; }
    // Before drawing into box (`covers`: every pixel of it written opaque).
    void Touch(const IRect& box, bool covers = false) const {
        if (fills && !fills->idle()) fills->Touch(*this, box, covers);
    }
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

// One triangle, colours interpolated across it; shared edges are drawn once. Each row walks
// only the run of pixels between the triangle's edges.
void DrawTriangle(Target& t, Vector2 a, Vector2 b, Vector2 c, Color ca, Color cb, Color cc,
                  const IRect& clip);

// One triangle of a fan, as DrawTriangle takes it.
struct FanTriangle {
    Vector2 a, b, c;
    Color ca, cb, cc;
};
// A triangle fan around `centre` whose rim points lie on a circle of `radius`, drawn as the
// circle sector it stands for, in one pass over the sector's pixels. rim[k] to rim[k + 1] run
// counter-clockwise (y up) and tris[k] is the triangle between them. A pixel inside a triangle
// takes the colour DrawTriangle gives it; one between a triangle's chord and the arc takes
// `fill`.
void DrawFan(Target& t, Vector2 centre, float radius, const std::vector<Vector2>& rim,
             const std::vector<FanTriangle>& tris, Color fill, const IRect& clip);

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
