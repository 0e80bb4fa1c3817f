#include "engine/gfx/render/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gfx/Material.h"
#include "engine/gfx/ScreenShaders.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture2D.h"

namespace engine::raster {

IRect IRect::Intersect(const IRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

IRect Whole(const Target& t) {
    return {0, 0, t.width, t.height};
}

namespace {
int SpanStart(float a) {
    float v = std::ceil(a - 0.5f);
    return static_cast<int>(std::clamp(v, -1.0e8f, 1.0e8f));
}
}  // namespace

IRect PixelsOf(const Rect& r) {
    return {SpanStart(r.x), SpanStart(r.y), SpanStart(r.xMax()), SpanStart(r.yMax())};
}

void Clear(Target& t, Color c) {
    uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), 255};
    uint32_t v;
    std::memcpy(&v, px, 4);
    auto* p = reinterpret_cast<uint32_t*>(t.pixels);
    std::fill(p, p + static_cast<size_t>(t.width) * t.height, v);
}

void FillRect(Target& t, const IRect& boxIn, Color c) {
    IRect box = boxIn.Intersect(Whole(t));
    if (box.empty()) return;
    uint32_t a = ToByte(c.a);
    if (a == 0) return;
    uint32_t r = ToByte(c.r), g = ToByte(c.g), b = ToByte(c.b);
    if (a == 255) {
        uint8_t px[4] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                         255};
        uint32_t v;
        std::memcpy(&v, px, 4);
        for (int y = box.y0; y < box.y1; ++y) {
            auto* p = reinterpret_cast<uint32_t*>(t.at(box.x0, y));
            std::fill(p, p + (box.x1 - box.x0), v);
        }
        return;
    }
    // 16-bit lanes: premultiplied colour + destination x (255 - a) stays below 65536.
    const uint16_t ia = static_cast<uint16_t>(255 - a);
    const uint16_t pre[4] = {static_cast<uint16_t>(r * a), static_cast<uint16_t>(g * a),
                             static_cast<uint16_t>(b * a), static_cast<uint16_t>(255 * a)};
    const int n = (box.x1 - box.x0) * 4;
    for (int y = box.y0; y < box.y1; ++y) {
        uint8_t* d = t.at(box.x0, y);
        for (int i = 0; i < n; i += 4)
            for (int c = 0; c < 4; ++c) {
                uint16_t v = static_cast<uint16_t>(pre[c] + d[i + c] * ia + 128);
                d[i + c] = static_cast<uint8_t>((v + (v >> 8)) >> 8);
            }
    }
}

// ---------------------------------------------------------------- textured rects

namespace {

inline int WrapIndex(int v, int size, bool clamp) {
    if (clamp) return std::clamp(v, 0, size - 1);
    int m = v % size;
    return m < 0 ? m + size : m;
}

inline int FloorToInt(float f) {
    return static_cast<int>(std::floor(std::clamp(f, -1.0e8f, 1.0e8f)));
}

struct Tint {
    uint32_t r, g, b, a;
    bool white;
};

inline void Shade(uint8_t* d, uint32_t r, uint32_t g, uint32_t b, uint32_t a, const Tint& tint,
                  uint32_t rowFactor) {
    if (!tint.white) {
        r = Div255(r * tint.r);
        g = Div255(g * tint.g);
        b = Div255(b * tint.b);
        a = Div255(a * tint.a);
    }
    if (rowFactor != 256) {
        r = (r * rowFactor) >> 8;
        g = (g * rowFactor) >> 8;
        b = (b * rowFactor) >> 8;
    }
    BlendPixel(d, r, g, b, a);
}

template <int BPP>
void PointRows(Target& t, const IRect& box, const std::vector<int>& col,
               const std::vector<const uint8_t*>& rows, const std::vector<uint32_t>& factors,
               const Tint& tint) {
    const int n = box.x1 - box.x0;
    const uint8_t* prevSrc = nullptr;  // source row of the previous destination row, when
    uint8_t* prevDst = nullptr;        // that row was stored without blending
    for (int y = box.y0; y < box.y1; ++y) {
        const uint8_t* src = rows[y - box.y0];
        const uint32_t f = factors[y - box.y0];
        uint8_t* d = t.at(box.x0, y);
        if (tint.white && f == 256) {
            // An upscaled picture repeats rows: the same texels give the same pixels.
            if (src == prevSrc) {
                std::memcpy(d, prevDst, static_cast<size_t>(n) * 4);
                continue;
            }
            bool stored = true;
            uint8_t* row = d;
            for (int k = 0; k < n; ++k, d += 4) {
                const uint8_t* s = src + col[k];
                if (BPP == 3 || s[3] == 255) {
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                    d[3] = 255;
                } else {
                    BlendPixel(d, s[0], s[1], s[2], s[3]);
                    stored = false;
                }
            }
            prevSrc = stored ? src : nullptr;
            prevDst = row;
        } else {
            prevSrc = nullptr;
            for (int k = 0; k < n; ++k, d += 4) {
                const uint8_t* s = src + col[k];
                Shade(d, s[0], s[1], s[2], BPP == 4 ? s[3] : 255, tint, f);
            }
        }
    }
}

// Horizontal pass of one texture row: RGBA per destination column.
template <int BPP>
void HorizontalPass(const uint8_t* src, const std::vector<int>& col0, const std::vector<int>& col1,
                    const std::vector<uint32_t>& wx, uint8_t* out) {
    const size_t n = col0.size();
    for (size_t k = 0; k < n; ++k) {
        const uint8_t* p0 = src + col0[k];
        const uint8_t* p1 = src + col1[k];
        const uint32_t fx = wx[k], ix = 256 - fx;
        uint8_t* o = out + k * 4;
        o[0] = static_cast<uint8_t>((p0[0] * ix + p1[0] * fx + 128) >> 8);
        o[1] = static_cast<uint8_t>((p0[1] * ix + p1[1] * fx + 128) >> 8);
        o[2] = static_cast<uint8_t>((p0[2] * ix + p1[2] * fx + 128) >> 8);
        o[3] = BPP == 4 ? static_cast<uint8_t>((p0[3] * ix + p1[3] * fx + 128) >> 8) : 255;
    }
}

// Bilinear sampling as two passes: each texture row is interpolated across once and kept
// while destination rows still use it (an upscaled picture reuses it for several rows).
template <int BPP>
void BilinearRows(Target& t, const IRect& box, const std::vector<int>& col0,
                  const std::vector<int>& col1, const std::vector<uint32_t>& wx,
                  const std::vector<int>& rowIndex0, const std::vector<int>& rowIndex1,
                  const std::vector<uint32_t>& wy, const std::vector<uint32_t>& factors,
                  const Tint& tint, const uint8_t* data, size_t pitch) {
    const int n = box.x1 - box.x0;
    std::vector<uint8_t> bufA(static_cast<size_t>(n) * 4), bufB(static_cast<size_t>(n) * 4);
    std::vector<uint8_t> mixed(static_cast<size_t>(n) * 4);
    uint8_t* rowA = bufA.data();
    uint8_t* rowB = bufB.data();
    int haveA = -1, haveB = -1;
    auto fetch = [&](int index, uint8_t*& slot, int& have, uint8_t*& other, int& otherHave) {
        if (have == index) return;
        if (otherHave == index) {
            std::swap(slot, other);
            std::swap(have, otherHave);
            return;
        }
        HorizontalPass<BPP>(data + static_cast<size_t>(index) * pitch, col0, col1, wx, slot);
        have = index;
    };
    for (int y = box.y0; y < box.y1; ++y) {
        const int j = y - box.y0;
        fetch(rowIndex0[j], rowA, haveA, rowB, haveB);
        fetch(rowIndex1[j], rowB, haveB, rowA, haveA);
        const uint16_t fy = static_cast<uint16_t>(wy[j]), iy = static_cast<uint16_t>(256 - fy);
        const uint32_t f = factors[j];
        uint8_t* d = t.at(box.x0, y);
        const bool direct = BPP == 3 && tint.white && f == 256;
        uint8_t* out = direct ? d : mixed.data();
        const uint8_t* a = rowA;
        const uint8_t* b = rowB;
        // 16-bit lanes: the weights add up to 256, so a * iy + b * fy stays below 65536.
        for (int i = 0; i < n * 4; ++i)
            out[i] = static_cast<uint8_t>(static_cast<uint16_t>(a[i] * iy + b[i] * fy + 128) >> 8);
        if (direct) continue;  // opaque texels written as they are
        const uint8_t* m = mixed.data();
        for (int k = 0; k < n; ++k, d += 4, m += 4) Shade(d, m[0], m[1], m[2], m[3], tint, f);
    }
}

}  // namespace

void DrawTexturedRect(Target& t, const TexturedRect& q, const IRect& clip) {
    if (!(q.dst.width > 0) || !(q.dst.height > 0)) return;
    IRect box = PixelsOf(q.dst).Intersect(clip).Intersect(Whole(t));
    if (box.empty()) return;
    const Texture2D* tex = q.texture;
    if (tex && tex->destroyed()) return;  // reads as transparent
    if (!tex) {
        FillRect(t, box, q.tint);
        return;
    }
    const int W = tex->width(), H = tex->height(), bpp = tex->bytesPerPixel();
    const bool clampWrap = tex->wrapMode == TextureWrapMode::Clamp;
    const bool bilinear = tex->filterMode != FilterMode::Point;
    const uint8_t* data = tex->GetRawTextureData().data();
    const size_t pitch = static_cast<size_t>(W) * bpp;

    Tint tint{ToByte(q.tint.r), ToByte(q.tint.g), ToByte(q.tint.b), ToByte(q.tint.a), false};
    tint.white = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
    if (tint.a == 0) return;

    const int n = box.x1 - box.x0, m = box.y1 - box.y0;
    std::vector<uint32_t> factors(m, 256);
    std::vector<float> vs(m);
    for (int j = 0; j < m; ++j) {
        float ty = (box.y0 + j + 0.5f - q.dst.y) / q.dst.height;
        vs[j] = q.uv.y + ty * q.uv.height;
        if (q.rows == RowMode::Scanlines)
            factors[j] =
                static_cast<uint32_t>(std::lround(ScreenShaders::ScanlineFactor(vs[j], H) * 256));
    }
    std::vector<float> us(n);
    for (int k = 0; k < n; ++k) {
        float sx = (box.x0 + k + 0.5f - q.dst.x) / q.dst.width;
        us[k] = q.uv.x + sx * q.uv.width;
    }

    if (!bilinear) {
        std::vector<int> col(n);
        for (int k = 0; k < n; ++k) col[k] = WrapIndex(FloorToInt(us[k] * W), W, clampWrap) * bpp;
        std::vector<const uint8_t*> rows(m);
        for (int j = 0; j < m; ++j)
            rows[j] = data + WrapIndex(FloorToInt(vs[j] * H), H, clampWrap) * pitch;
        if (bpp == 4)
            PointRows<4>(t, box, col, rows, factors, tint);
        else
            PointRows<3>(t, box, col, rows, factors, tint);
        return;
    }
    std::vector<int> col0(n), col1(n);
    std::vector<uint32_t> wx(n), wy(m);
    for (int k = 0; k < n; ++k) {
        float fx = us[k] * W - 0.5f;
        int x0 = FloorToInt(fx);
        wx[k] = static_cast<uint32_t>(std::lround((fx - x0) * 256));
        col0[k] = WrapIndex(x0, W, clampWrap) * bpp;
        col1[k] = WrapIndex(x0 + 1, W, clampWrap) * bpp;
    }
    std::vector<int> rows0(m), rows1(m);
    for (int j = 0; j < m; ++j) {
        float fy = vs[j] * H - 0.5f;
        int y0 = FloorToInt(fy);
        wy[j] = static_cast<uint32_t>(std::lround((fy - y0) * 256));
        rows0[j] = WrapIndex(y0, H, clampWrap);
        rows1[j] = WrapIndex(y0 + 1, H, clampWrap);
    }
    if (bpp == 4)
        BilinearRows<4>(t, box, col0, col1, wx, rows0, rows1, wy, factors, tint, data, pitch);
    else
        BilinearRows<3>(t, box, col0, col1, wx, rows0, rows1, wy, factors, tint, data, pitch);
}

// ---------------------------------------------------------------- shaded quads

void DrawShadedQuad(Target& t, const ShadedQuad& q, const IRect& clip) {
    const float det = q.ex.x * q.ey.y - q.ex.y * q.ey.x;
    if (!(std::fabs(det) > 1e-6f)) return;
    const Texture2D* tex = q.texture && !q.texture->destroyed() ? q.texture : nullptr;
    if (q.texture && !tex) return;
    Vector2 c[4] = {q.p0, q.p0 + q.ex, q.p0 + q.ey, q.p0 + q.ex + q.ey};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    IRect box = PixelsOf({x0, y0, x1 - x0, y1 - y0}).Intersect(clip).Intersect(Whole(t));
    if (box.empty()) return;
    const bool axis = q.ex.y == 0 && q.ey.x == 0;

    ShadeInput in;
    in.tint = q.tint;
    in.material = q.material;
    in.texture = tex;
    in.targetSize = {static_cast<float>(t.width), static_cast<float>(t.height)};
    float lx = std::sqrt(q.ex.x * q.ex.x + q.ex.y * q.ex.y);
    float ly = std::sqrt(q.ey.x * q.ey.x + q.ey.y * q.ey.y);
    in.uvPerPixel = {lx > 0 ? std::fabs(q.uv.width) / lx : 0,
                     ly > 0 ? std::fabs(q.uv.height) / ly : 0};
    in.drawRect = {x0, y0, x1 - x0, y1 - y0};
    for (int y = box.y0; y < box.y1; ++y) {
        uint8_t* d = t.at(box.x0, y);
        for (int x = box.x0; x < box.x1; ++x, d += 4) {
            float dx = x + 0.5f - q.p0.x, dy = y + 0.5f - q.p0.y;
            float s, tt;
            if (axis) {
                s = dx / q.ex.x;
                tt = dy / q.ey.y;
            } else {
                s = (dx * q.ey.y - dy * q.ey.x) / det;
                tt = (q.ex.x * dy - q.ex.y * dx) / det;
            }
            if (s < 0 || s >= 1 || tt < 0 || tt >= 1) continue;
            if (q.mask && !q.mask(s, tt)) continue;
            in.uv = {q.uv.x + s * q.uv.width, q.uv.y + tt * q.uv.height};
            in.texel = tex ? tex->Sample(in.uv.x, in.uv.y) : Color::white();
            in.pixel = {static_cast<float>(x), static_cast<float>(y)};
            Color o = q.shader ? q.shader->Shade(in)
                               : Color{in.texel.r * in.tint.r, in.texel.g * in.tint.g,
                                       in.texel.b * in.tint.b, in.texel.a * in.tint.a};
            BlendPixel(d, ToByte(o.r), ToByte(o.g), ToByte(o.b), ToByte(o.a));
        }
    }
}

// ---------------------------------------------------------------- triangles

void DrawTriangle(Target& t, Vector2 a, Vector2 b, Vector2 c, Color ca, Color cb, Color cc,
                  const IRect& clip) {
    auto cross = [](Vector2 o, Vector2 p, Vector2 q) {
        return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    };
    float area = cross(a, b, c);
    if (!(std::fabs(area) > 1e-9f)) return;
    if (area < 0) {
        std::swap(b, c);
        std::swap(cb, cc);
        area = -area;
    }
    float x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
    float y0 = std::min({a.y, b.y, c.y}), y1 = std::max({a.y, b.y, c.y});
    IRect box = PixelsOf({x0, y0, x1 - x0, y1 - y0}).Intersect(clip).Intersect(Whole(t));
    if (box.empty()) return;
    // Counter-clockwise with y up: the inside is left of each edge. Pixels exactly on an edge
    // belong to left and top edges only, so neighbouring triangles never draw them twice.
    auto topLeft = [](Vector2 from, Vector2 to) {
        float dx = to.x - from.x, dy = to.y - from.y;
        return dy < 0 || (dy == 0 && dx < 0);
    };
    const bool tlA = topLeft(b, c), tlB = topLeft(c, a), tlC = topLeft(a, b);
    for (int y = box.y0; y < box.y1; ++y) {
        uint8_t* d = t.at(box.x0, y);
        for (int x = box.x0; x < box.x1; ++x, d += 4) {
            Vector2 p{x + 0.5f, y + 0.5f};
            float wa = cross(b, c, p), wb = cross(c, a, p), wc = cross(a, b, p);
            if (wa < 0 || wb < 0 || wc < 0) continue;
            if ((wa == 0 && !tlA) || (wb == 0 && !tlB) || (wc == 0 && !tlC)) continue;
            wa /= area;
            wb /= area;
            wc /= area;
            Color o{ca.r * wa + cb.r * wb + cc.r * wc, ca.g * wa + cb.g * wb + cc.g * wc,
                    ca.b * wa + cb.b * wb + cc.b * wc, ca.a * wa + cb.a * wb + cc.a * wc};
            BlendPixel(d, ToByte(o.r), ToByte(o.g), ToByte(o.b), ToByte(o.a));
        }
    }
}

// ---------------------------------------------------------------- glyph coverage

void DrawCoverage(Target& t, const uint8_t* coverage, int width, int height, int pitch, int x,
                  int yTop, Color color, const IRect& clipIn) {
    IRect clip = clipIn.Intersect(Whole(t));
    uint32_t ca = ToByte(color.a);
    if (ca == 0) return;
    uint32_t r = ToByte(color.r), g = ToByte(color.g), b = ToByte(color.b);
    int cx0 = std::max(x, clip.x0), cx1 = std::min(x + width, clip.x1);
    if (cx0 >= cx1) return;
    for (int row = 0; row < height; ++row) {
        int y = yTop - row;
        if (y < clip.y0 || y >= clip.y1) continue;
        const uint8_t* src = coverage + static_cast<size_t>(row) * pitch + (cx0 - x);
        uint8_t* d = t.at(cx0, y);
        for (int px = cx0; px < cx1; ++px, ++src, d += 4)
            if (*src) BlendPixel(d, r, g, b, Div255(*src * ca));
    }
}

}  // namespace engine::raster
