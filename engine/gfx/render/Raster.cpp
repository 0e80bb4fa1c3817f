/*
 * Draws rectangles, quads, triangles, fans and glyph bitmaps into an RGBA pixel buffer on the CPU.
 * The drawing calls clip to a half-open pixel box and, when the box is not empty, announce it
 * through Target::Touch before they write, so that DeferredFills can bring the tiles underneath up
 * to date. Fills of the whole target are queued there instead of written, which makes FlushAll
 * necessary before the pixels are read. Colours become bytes early or per pixel, and blending is
 * integer arithmetic that divides by 255 with rounding. Textured rects precompute their per-column
 * and per-row lookups; the other shapes test pixel centres one by one.
 */
#include "engine/gfx/render/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/gfx/Material.h"
#include "engine/gfx/ScreenShaders.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture2D.h"

namespace engine::raster {

// Boxes that do not overlap give an inverted result (x1 <= x0 or y1 <= y0), which empty() reports;
// callers must check that before using the box for sizes or addresses.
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

// Start and end use the same rounding, so two rects that share an edge neither overlap nor leave a
// gap: an edge at 2.6 ends one at pixel 3, exclusive, and starts the next at 3.
IRect PixelsOf(const Rect& r) {
    return {SpanStart(r.x), SpanStart(r.y), SpanStart(r.xMax()), SpanStart(r.yMax())};
}

namespace {

// The alpha lane uses 255 as its colour, so an opaque destination stays opaque. The largest sum is
// 255 x 255 + 128 = 65153.
DeferredFills::Layer LayerOf(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    // 16-bit lanes: premultiplied colour + destination x (255 - a) + 128 stays below 65536.
    return {{static_cast<uint16_t>(r * a + 128), static_cast<uint16_t>(g * a + 128),
             static_cast<uint16_t>(b * a + 128), static_cast<uint16_t>(255 * a + 128)},
            static_cast<uint16_t>(255 - a)};
}

// The rounding 128 is already inside pre, so this matches Div255 without adding it again. Colour
// 200 at alpha 128 over 100: 25728 + 100 x 127 = 38428, which gives 150.
inline uint8_t BlendChannel(const DeferredFills::Layer& l, int c, uint8_t d) {
    const uint32_t v = l.pre[c] + d * uint32_t{l.ia};
    return static_cast<uint8_t>((v + (v >> 8)) >> 8);
}

// Blends the layers, in order, over `pixels` RGBA pixels at d: each channel becomes
// Div255(colour x a + channel x (255 - a)), layer after layer, in one pass over memory.
void BlendLayers(uint8_t* d, size_t pixels, const DeferredFills::Layer* layers, size_t count) {
    size_t i = 0;
#if defined(__SSE2__)
    // The register arrays hold eight layers. Bring passes at most eight at a time and FillRect
    // passes one; a longer list would take the scalar loop below for all pixels.
    if (count <= 8) {
        __m128i pre[8], ia[8];
        for (size_t l = 0; l < count; ++l) {
            const auto& L = layers[l];
            // The four lanes are repeated because each unpacked half register holds two RGBA
            // pixels.
            pre[l] = _mm_setr_epi16(static_cast<short>(L.pre[0]), static_cast<short>(L.pre[1]),
                                    static_cast<short>(L.pre[2]), static_cast<short>(L.pre[3]),
                                    static_cast<short>(L.pre[0]), static_cast<short>(L.pre[1]),
                                    static_cast<short>(L.pre[2]), static_cast<short>(L.pre[3]));
            ia[l] = _mm_set1_epi16(static_cast<short>(L.ia));
        }
        const __m128i zero = _mm_setzero_si128();
        // Each group of four pixels stays in registers while all layers are applied, so memory is
        // read and written once per call. Since i is kept, the scalar loop finishes the zero to
        // three pixels left over.
        for (; i + 4 <= pixels; i += 4) {
            uint8_t* p = d + i * 4;
            __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            __m128i lo = _mm_unpacklo_epi8(px, zero), hi = _mm_unpackhi_epi8(px, zero);
            for (size_t l = 0; l < count; ++l) {
                __m128i vl = _mm_add_epi16(_mm_mullo_epi16(lo, ia[l]), pre[l]);
                __m128i vh = _mm_add_epi16(_mm_mullo_epi16(hi, ia[l]), pre[l]);
                // Even the largest lane, 65153 + 254, fits in 16 bits, and the shifts are logical,
                // so lanes above 32767 are still handled as unsigned.
                lo = _mm_srli_epi16(_mm_add_epi16(vl, _mm_srli_epi16(vl, 8)), 8);
                hi = _mm_srli_epi16(_mm_add_epi16(vh, _mm_srli_epi16(vh, 8)), 8);
            }
            // Lanes are at most 255 by now, so the saturating pack passes them through unchanged.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(lo, hi));
        }
    }
#endif
    for (; i < pixels; ++i) {
        uint8_t* p = d + i * 4;
        for (size_t l = 0; l < count; ++l)
            for (int c = 0; c < 4; ++c) p[c] = BlendChannel(layers[l], c, p[c]);
    }
}

// Does no clipping: the box must already lie inside the target.
void FillPixels(const Target& t, const IRect& box, uint32_t v) {
    for (int y = box.y0; y < box.y1; ++y) {
        auto* p = reinterpret_cast<uint32_t*>(t.at(box.x0, y));
        std::fill(p, p + (box.x1 - box.x0), v);
    }
}

// Copying the bytes keeps R, G, B, A in memory order whatever the machine's byte order, so the
// value can be stored as a whole pixel.
uint32_t Pack(const uint8_t px[4]) {
    uint32_t v;
    std::memcpy(&v, px, 4);
    return v;
}

}  // namespace

// Touches no pixels. Tile counts round up, so a width of 130 gives 3 columns, the last 2 pixels
// wide. Queued dims are dropped because the new colour hides them, and each tile restarts as flat
// with no dims taken.
void DeferredFills::Reset(int width, int height, Color clear) {
    cols_ = (std::max(0, width) + kTile - 1) / kTile;
    rows_ = (std::max(0, height) + kTile - 1) / kTile;
    clear_[0] = ToByte(clear.r);
    clear_[1] = ToByte(clear.g);
    clear_[2] = ToByte(clear.b);
    clear_[3] = 255;
    layers_.clear();
    tiles_.assign(static_cast<size_t>(cols_) * rows_, Tile{});
    // A target without tiles has nothing to write, so it stays idle.
    idle_ = tiles_.empty();
}

// Only the list grows here. Each tile remembers how many dims it has taken, so a longer list is
// what marks every tile as behind. Clearing idle_ makes Target::Touch forward to this object
// again.
void DeferredFills::AddDim(Color c) {
    layers_.push_back(LayerOf(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)));
    idle_ = tiles_.empty();
}

// Works out the colour once for a whole run of flat tiles, with the same rounding as blending
// pixel by pixel. A white clear under a black dim of alpha 128 gives 255 x 127 + 128 = 32513, so
// 127.
uint32_t DeferredFills::FlatColour(uint32_t layers) const {
    uint8_t px[4] = {clear_[0], clear_[1], clear_[2], clear_[3]};
    for (size_t l = layers; l < layers_.size(); ++l)
        for (int c = 0; c < 4; ++c) px[c] = BlendChannel(layers_[l], c, px[c]);
    return Pack(px);
}

// Leaves each tile in the range marked as written with all dims taken. The list of dims is not
// shortened here, since tiles outside the range may still need its entries.
void DeferredFills::Bring(const Target& t, int tx0, int tx1, int ty0, int ty1, const IRect* skip) {
    const uint32_t all = static_cast<uint32_t>(layers_.size());
    // Band by band and row by row, so that memory is walked in order.
    for (int ty = ty0; ty < ty1; ++ty) {
        Tile* row = tiles_.data() + static_cast<size_t>(ty) * cols_;
        const int y0 = ty * kTile, y1 = std::min(t.height, y0 + kTile);
        for (int tx = tx0; tx < tx1;) {
            Tile& first = row[tx];
            const int x0 = tx * kTile;
            const IRect tile{x0, y0, std::min(t.width, x0 + kTile), y1};
            // The intersection equals the tile exactly when the tile lies wholly inside skip. Its
            // pixels stay stale though it is marked as current, so the caller must then write
            // every one of them opaque.
            if (skip && tile.Intersect(*skip) == tile) {
                first = {false, all};  // about to be overwritten: nothing to write first
                ++tx;
                continue;
            }
            // Already written and no dim added since: nothing to do.
            if (!first.flat && first.layers >= all) {
                ++tx;
                continue;
            }
            // A run of tiles in the same state goes together.
            int end = tx + 1;
            // Equal state means the same colour or the same missing dims, so one fill or blend
            // serves the run. A tile wholly inside skip ends it, as it must not be written.
            while (end < tx1 && row[end].flat == first.flat && row[end].layers == first.layers) {
                const IRect next{end * kTile, y0, std::min(t.width, (end + 1) * kTile), y1};
                if (skip && next.Intersect(*skip) == next) break;
                ++end;
            }
            const IRect run{x0, y0, std::min(t.width, end * kTile), y1};
            if (first.flat) {
                FillPixels(t, run, FlatColour(first.layers));
            } else {
                // The tile has taken the first `from` dims, so only the later ones are blended.
                // With 3 taken out of 13, the passes apply 8 and then 2, in the order they were
                // laid.
                const size_t from = first.layers, count = all - from;
                for (size_t l = 0; l < count; l += 8)  // eight layers a pass
                    for (int y = y0; y < y1; ++y)
                        BlendLayers(t.at(run.x0, y), static_cast<size_t>(run.x1 - run.x0),
                                    layers_.data() + from + l, std::min<size_t>(8, count - l));
            }
            // Done after the run is written, because `first` refers to row[tx] and its old state
            // is still needed above.
            for (int k = tx; k < end; ++k) row[k] = {false, all};
            tx = end;
        }
    }
}

// The target must have the size given to Reset, since tile indices are derived from its
// coordinates. A box from x = 60 to 130 covers tiles 60 / 64 = 0 up to 129 / 64 = 2, passed on as
// [0, 3). The empty check comes first because x1 - 1 is meaningful only for a box with pixels.
void DeferredFills::Touch(const Target& t, const IRect& boxIn, bool covers) {
    const IRect box = boxIn.Intersect(Whole(t));
    if (box.empty() || idle_) return;
    Bring(t, box.x0 / kTile, (box.x1 - 1) / kTile + 1, box.y0 / kTile, (box.y1 - 1) / kTile + 1,
          covers ? &box : nullptr);
}

// Once idle, later Touch calls return at once until Reset or AddDim queues something new.
void DeferredFills::FlushAll(const Target& t) {
    if (idle_) return;
    Bring(t, 0, cols_, 0, rows_, nullptr);
    idle_ = true;
}

// The alpha of c is ignored, as the frame is opaque. With fills attached, the pixels keep their
// old content until a tile is touched or flushed.
void Clear(Target& t, Color c) {
    if (t.fills) {
        t.fills->Reset(t.width, t.height, c);
        return;
    }
    uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), 255};
    FillPixels(t, Whole(t), Pack(px));
}

void FillRect(Target& t, const IRect& boxIn, Color c) {
    IRect box = boxIn.Intersect(Whole(t));
    if (box.empty()) return;
    uint32_t a = ToByte(c.a);
    if (a == 0) return;
    uint32_t r = ToByte(c.r), g = ToByte(c.g), b = ToByte(c.b);
    // An opaque fill of the whole target hides all that came before, so it restarts the tiles and
    // discards waiting dims. A translucent one joins the queue.
    if (t.fills && box == Whole(t)) {
        if (a < 255)
            t.fills->AddDim(c);  // a dim: blended with the others in one pass
        else
            t.fills->Reset(t.width, t.height, c);
        return;
    }
    // Must come before the writes: a tile brought up to date afterwards would paint its old flat
    // colour or dims over the new pixels.
    t.Touch(box, a == 255);
    if (a == 255) {
        uint8_t px[4] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                         255};
        FillPixels(t, box, Pack(px));
        return;
    }
    const DeferredFills::Layer layer = LayerOf(r, g, b, a);
    for (int y = box.y0; y < box.y1; ++y)
        BlendLayers(t.at(box.x0, y), static_cast<size_t>(box.x1 - box.x0), &layer, 1);
}

// ---------------------------------------------------------------- textured rects

namespace {

// Outside clamp mode the index repeats. The remainder of a negative number is negative in C++, so
// -1 with size 4 gives -1 and is moved to 3.
inline int WrapIndex(int v, int size, bool clamp) {
    if (clamp) return std::clamp(v, 0, size - 1);
    int m = v % size;
    return m < 0 ? m + size : m;
}

// Rounds down for negative values too, where a plain cast would round towards zero and make texel
// 0 twice as wide.
inline int FloorToInt(float f) {
    return static_cast<int>(std::floor(std::clamp(f, -1.0e8f, 1.0e8f)));
}

// Tint as bytes; `white` means all four are 255, so multiplying would change nothing and can be
// skipped.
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
    // The factor is fixed point with 256 as 1, so 192 turns 200 into 150. Alpha is left alone: the
    // row gets darker, not more transparent.
    if (rowFactor != 256) {
        r = (r * rowFactor) >> 8;
        g = (g * rowFactor) >> 8;
        b = (b * rowFactor) >> 8;
    }
    BlendPixel(d, r, g, b, a);
}

// Point sampling with lookups made beforehand: col holds byte offsets into a texture row, rows one
// source pointer per destination row, and factors its shading. BPP is a template parameter so that
// the test for an alpha byte is settled at compile time.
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
        // Only rows without tint or shading can be stored directly or copied from the row before.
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
                // With three bytes per texel the first test decides, so s[3], which would belong
                // to the next texel, is not read.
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
            // A row with any blended pixel depends on what lay beneath it, so it cannot be
            // repeated by copying. A null prevSrc makes the next row work its pixels out.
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
    // Weights are in 256ths and ix + fx is 256. Texels 100 and 200 with fx = 64 give (19200 +
    // 12800 + 128) >> 8 = 125.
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
    // Two texture rows interpolated across, kept while destination rows still use them.
    std::vector<uint8_t> buf[2] = {std::vector<uint8_t>(static_cast<size_t>(n) * 4),
                                   std::vector<uint8_t>(static_cast<size_t>(n) * 4)};
    std::vector<uint8_t> mixed(static_cast<size_t>(n) * 4);
    // Texture row held in each slot; -1 matches no row, so the first request fills one.
    int have[2] = {-1, -1};
    // The row `index`, interpolated; a new one goes into the slot that does not hold `keep`
    // (the row the other operand of this destination row uses, which may be the same one).
    auto row = [&](int index, int keep) -> const uint8_t* {
        for (int s = 0; s < 2; ++s)
            if (have[s] == index) return buf[s].data();
        // Slot 0 is reused unless it holds the row to keep.
        const int s = have[0] == keep ? 1 : 0;
        HorizontalPass<BPP>(data + static_cast<size_t>(index) * pitch, col0, col1, wx,
                            buf[s].data());
        have[s] = index;
        return buf[s].data();
    };
    for (int y = box.y0; y < box.y1; ++y) {
        const int j = y - box.y0;
        // Each call names the other row as the one to keep, so fetching b cannot overwrite the
        // buffer a points to. When both indices are equal, as at a clamped edge, the second call
        // finds the first one's slot.
        const uint8_t* a = row(rowIndex0[j], rowIndex1[j]);
        const uint8_t* b = row(rowIndex1[j], rowIndex0[j]);
        const uint16_t fy = static_cast<uint16_t>(wy[j]), iy = static_cast<uint16_t>(256 - fy);
        const uint32_t f = factors[j];
        uint8_t* d = t.at(box.x0, y);
        // Opaque texels without tint or shading need no blend, so the mix goes straight into the
        // target. Other rows go through `mixed`, because Shade still needs the destination's old
        // pixels.
        const bool direct = BPP == 3 && tint.white && f == 256;
        uint8_t* out = direct ? d : mixed.data();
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
    // Written as a negated test so that NaN sizes are rejected along with zero and negative ones.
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
    // Leaving before Touch spares the waiting tiles from being written for a draw that shows
    // nothing.
    if (tint.a == 0) return;
    // Opaque texels under an opaque tint write every pixel of the box.
    t.Touch(box, bpp == 3 && tint.a == 255);

    const int n = box.x1 - box.x0, m = box.y1 - box.y0;
    std::vector<uint32_t> factors(m, 256);
    std::vector<float> vs(m);
    for (int j = 0; j < m; ++j) {
        // Measured from the unclipped dst, so clipping cuts the picture without shifting or
        // scaling it. With dst.x = 10 and width 4, the column loop below maps pixel 11 to (11.5 -
        // 10) / 4 = 0.375.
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
        // The wrapped texel index is turned into a byte offset: u = 0.375 on a texture 8 wide is
        // texel 3, offset 9 at three bytes per texel.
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
        // Texel centres lie at half positions, hence the shift. With u = 0.375 and W = 4, fx is
        // 1.0: texel 1 with weight 0 for its neighbour, so it is sampled unmixed.
        float fx = us[k] * W - 0.5f;
        int x0 = FloorToInt(fx);
        // Rounding can give a full 256, which takes the second texel alone; the passes allow for
        // weights from 0 to 256.
        wx[k] = static_cast<uint32_t>(std::lround((fx - x0) * 256));
        col0[k] = WrapIndex(x0, W, clampWrap) * bpp;
        // The neighbour is wrapped on its own: past the last column it is column 0 when repeating
        // and the last column again when clamping.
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
    // The determinant is the signed area of the parallelogram. Near zero it has no usable inverse,
    // and the negated test drops NaN as well.
    const float det = q.ex.x * q.ey.y - q.ex.y * q.ey.x;
    if (!(std::fabs(det) > 1e-6f)) return;
    // A destroyed texture draws nothing, while a quad that never had one is shaded with white
    // texels.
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
    // Not announced as covering: the mask, the slanted edges and the shader's alpha may all leave
    // old pixels visible.
    t.Touch(box);
    // For an unrotated quad s and t separate into one division each. The determinant test has
    // already ruled out a zero ex.x or ey.y in that case.
    const bool axis = q.ex.y == 0 && q.ey.x == 0;

    ShadeInput in;
    in.tint = q.tint;
    in.material = q.material;
    in.texture = tex;
    in.targetSize = {static_cast<float>(t.width), static_cast<float>(t.height)};
    float lx = std::sqrt(q.ex.x * q.ex.x + q.ex.y * q.ex.y);
    float ly = std::sqrt(q.ey.x * q.ey.x + q.ey.y * q.ey.y);
    // How far uv moves per screen pixel along each edge: a uv width of 1 over an edge 200 pixels
    // long is 0.005.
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
                // Solves d = s * ex + t * ey by Cramer's rule. With ex = (2, 2), ey = (-2, 2) and
                // d = (0, 2), det is 8 and s = t = 4 / 8 = 0.5.
                s = (dx * q.ey.y - dy * q.ey.x) / det;
                tt = (q.ex.x * dy - q.ex.y * dx) / det;
            }
            // The upper ends are excluded so that a pixel centre on an edge shared by two abutting
            // quads belongs to the one that starts there.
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

namespace {

// Twice the signed area of o, p, q: positive when q is left of the line from o to p with y up,
// zero when it is on that line.
float Cross(Vector2 o, Vector2 p, Vector2 q) {
    return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
}

// A triangle made counter-clockwise (y up), with what the per-pixel test needs.
struct TriangleSetup {
    Vector2 a, b, c;
    Color ca, cb, cc;
    // Twice the triangle's area, on the same scale as the edge values, so their ratio is a colour
    // weight. The flags below belong to the edge opposite the corner they are named after.
    float area;
    bool tlA, tlB, tlC;
};

// Returns false for triangles too thin to divide by their area, leaving s unset. Clockwise input
// is turned round by swapping b and c; their colours must move with them.
bool SetUp(Vector2 a, Vector2 b, Vector2 c, Color ca, Color cb, Color cc, TriangleSetup& s) {
    float area = Cross(a, b, c);
    if (!(std::fabs(area) > 1e-9f)) return false;
    if (area < 0) {
        std::swap(b, c);
        std::swap(cb, cc);
        area = -area;
    }
    // Counter-clockwise with y up: the inside is left of each edge. Pixels exactly on an edge
    // belong to left and top edges only, so neighbouring triangles never draw them twice.
    auto topLeft = [](Vector2 from, Vector2 to) {
        float dx = to.x - from.x, dy = to.y - from.y;
        // In this winding an edge going down has the inside to its right, so it is a left edge; a
        // level edge running left has the inside below, so it is a top edge.
        return dy < 0 || (dy == 0 && dx < 0);
    };
    s = {a, b, c, ca, cb, cc, area, topLeft(b, c), topLeft(c, a), topLeft(a, b)};
    return true;
}

// Blends the colour at pixel centre p when it lies inside; whether it does.
inline bool ShadeIfInside(const TriangleSetup& s, Vector2 p, uint8_t* d) {
    // Each value measures p against the edge opposite one corner. Inside, all three are positive,
    // and divided by the area they add up to 1 and weight that corner's colour.
    float wa = Cross(s.b, s.c, p), wb = Cross(s.c, s.a, p), wc = Cross(s.a, s.b, p);
    if (wa < 0 || wb < 0 || wc < 0) return false;
    if ((wa == 0 && !s.tlA) || (wb == 0 && !s.tlB) || (wc == 0 && !s.tlC)) return false;
    wa /= s.area;
    wb /= s.area;
    wc /= s.area;
    const Color &ca = s.ca, &cb = s.cb, &cc = s.cc;
    Color o{ca.r * wa + cb.r * wb + cc.r * wc, ca.g * wa + cb.g * wb + cc.g * wc,
            ca.b * wa + cb.b * wb + cc.b * wc, ca.a * wa + cb.a * wb + cc.a * wc};
    BlendPixel(d, ToByte(o.r), ToByte(o.g), ToByte(o.b), ToByte(o.a));
    return true;
}

// Needs at least one point, as the first one seeds the bounds.
IRect BoundsOf(const Vector2* p, int n) {
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (int i = 1; i < n; ++i) {
        x0 = std::min(x0, p[i].x);
        x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y);
        y1 = std::max(y1, p[i].y);
    }
    return PixelsOf({x0, y0, x1 - x0, y1 - y0});
}

}  // namespace

void DrawTriangle(Target& t, Vector2 a, Vector2 b, Vector2 c, Color ca, Color cb, Color cc,
                  const IRect& clip) {
    TriangleSetup s;
    if (!SetUp(a, b, c, ca, cb, cc, s)) return;
    const Vector2 corners[3] = {a, b, c};
    IRect box = BoundsOf(corners, 3).Intersect(clip).Intersect(Whole(t));
    if (box.empty()) return;
    t.Touch(box);
    // Taken from the setup, not from the arguments, because the test of ey below relies on the
    // counter-clockwise order.
    const Vector2 edges[3][2] = {{s.b, s.c}, {s.c, s.a}, {s.a, s.b}};
    for (int y = box.y0; y < box.y1; ++y) {
        // The row's run of pixel centres inside all three edges, widened by a few pixels
        // against rounding; each pixel in it still takes the exact test.
        const float py = y + 0.5f;
        float lo = static_cast<float>(box.x0), hi = static_cast<float>(box.x1);
        bool empty = false;
        for (const auto& e : edges) {
            const Vector2 u = e[0], v = e[1];
            const float ex = v.x - u.x, ey = v.y - u.y;
            if (ey == 0) {
                // A level edge never crosses the row, so the whole row is on one side of it and
                // testing a single pixel centre decides.
                empty = empty || Cross(u, v, {box.x0 + 0.5f, py}) < 0;
                continue;
            }
            const float at = u.x + ex * (py - u.y) / ey;  // where the edge crosses the row
            // With the inside on the left of each edge, a rising edge limits the row on the right
            // and a falling one on the left. An edge from (0, 0) to (4, 8) meets py = 2.5 at 1.25
            // and lowers hi to that.
            if (ey > 0)
                hi = std::min(hi, at);
            else
                lo = std::max(lo, at);
        }
        // The slack keeps rows where rounding makes lo and hi cross slightly near a corner. It
        // also keeps hi close to the box, so the casts below stay in range.
        if (empty || !(lo <= hi + 4)) continue;
        const int x0 = std::max(box.x0, static_cast<int>(std::floor(lo - 0.5f)) - 2);
        const int x1 = std::min(box.x1, static_cast<int>(std::ceil(hi - 0.5f)) + 3);
        uint8_t* d = t.at(x0, y);
        for (int x = x0; x < x1; ++x, d += 4) ShadeIfInside(s, {x + 0.5f, py}, d);
    }
}

// ---------------------------------------------------------------- circular fans

void DrawFan(Target& t, Vector2 centre, float radius, const std::vector<Vector2>& rim,
             const std::vector<FanTriangle>& tris, Color fill, const IRect& clip) {
    const size_t n = tris.size();
    // A fan of n triangles needs n + 1 rim points, even for a full circle, where the last meets
    // the first.
    if (n == 0 || rim.size() != n + 1 || !(radius > 0)) return;
    std::vector<TriangleSetup> setup(n);
    std::vector<bool> drawn(n);
    for (size_t k = 0; k < n; ++k) {
        const FanTriangle& f = tris[k];
        // Degenerate triangles are only marked, so index k still matches rim[k] and angles[k].
        drawn[k] = SetUp(f.a, f.b, f.c, f.ca, f.cb, f.cc, setup[k]);
    }
    // The rim's directions as angles from the first, rising counter-clockwise.
    constexpr float kTurn = 2 * 3.14159265358979f;
    const Vector2 start = rim[0] - centre;
    auto angleOf = [&](Vector2 d) {
        // atan2 of cross and dot product gives the signed angle from the first rim direction;
        // negative ones move up by a full turn, so a quarter turn clockwise becomes three
        // quarters.
        float a = std::atan2(start.x * d.y - start.y * d.x, start.x * d.x + start.y * d.y);
        return a < 0 ? a + kTurn : a;
    };
    std::vector<float> angles(n + 1, 0);
    for (size_t k = 1; k <= n; ++k) {
        // The list must not decrease, because upper_bound searches it. An inner angle that falls
        // below its predecessor through rounding repeats that predecessor.
        const float a = angleOf(rim[k] - centre);
        // A full turn ends where it began: at 2 pi, not 0.
        angles[k] = a >= angles[k - 1] ? a : k == n ? kTurn : angles[k - 1];
    }
    const float sweep = angles[n];

    std::vector<Vector2> bounds(rim);
    bounds.push_back(centre);
    // The corners of the circle's square are added because an arc can reach beyond the rim points
    // and the centre.
    for (float dx : {-radius, radius})
        for (float dy : {-radius, radius}) bounds.push_back(centre + Vector2{dx, dy});
    IRect box = BoundsOf(bounds.data(), static_cast<int>(bounds.size()))
                    .Intersect(clip)
                    .Intersect(Whole(t));
    if (box.empty()) return;
    t.Touch(box);
    const uint32_t fr = ToByte(fill.r), fg = ToByte(fill.g), fb = ToByte(fill.b),
                   fa = ToByte(fill.a);
    const float r2 = radius * radius;
    for (int y = box.y0; y < box.y1; ++y) {
        const float py = y + 0.5f, dy = py - centre.y;
        // The circle's run on this row, a pixel wider each side for the chords' corners.
        if (dy * dy > r2 + 2 * radius + 1) continue;
        // Those outer rows have a negative difference, which is raised to zero before the root.
        const float half = std::sqrt(std::max(0.0f, r2 - dy * dy));
        const int x0 = std::max(box.x0, static_cast<int>(std::floor(centre.x - half - 0.5f)) - 1);
        const int x1 = std::min(box.x1, static_cast<int>(std::ceil(centre.x + half - 0.5f)) + 2);
        uint8_t* d = t.at(std::max(x0, box.x0), y);
        for (int x = x0; x < x1; ++x, d += 4) {
            const Vector2 p{x + 0.5f, py};
            const Vector2 rel = p - centre;
            const float a = angleOf(rel);
            // The triangle whose wedge holds the direction, and its neighbours against rounding.
            size_t k = static_cast<size_t>(std::upper_bound(angles.begin(), angles.end(), a) -
                                           angles.begin());
            // The search finds the first angle greater than a, and the wedge starts one before it.
            // With angles 0, 0.5, 1.0 and a = 0.6 the index is 2, so k = 1. Directions past the
            // sweep end up at the last triangle.
            k = k == 0 ? 0 : std::min(k - 1, n - 1);
            bool inside = false;
            // For k = 0, k - 1 wraps to a huge value that j < n rejects. The first and last
            // triangles are tried as well because a direction near the start may round to either 0
            // or a full turn. Stopping at the first hit blends the pixel once.
            for (size_t j : {k, k + 1, k - 1, size_t{0}, n - 1})
                if (j < n && drawn[j] && ShadeIfInside(setup[j], p, d)) {
                    inside = true;
                    break;
                }
            if (inside) continue;
            // Between a chord and the arc: inside the sector itself.
            if (a <= sweep && rel.x * rel.x + rel.y * rel.y <= r2) BlendPixel(d, fr, fg, fb, fa);
        }
    }
}

// ---------------------------------------------------------------- glyph coverage

void DrawCoverage(Target& t, const uint8_t* coverage, int width, int height, int pitch, int x,
                  int yTop, Color color, const IRect& clipIn) {
    // The bitmap's rows go down while the target's go up, so row 0 lands on yTop and later rows
    // below it.
    IRect clip = clipIn.Intersect(Whole(t));
    uint32_t ca = ToByte(color.a);
    if (ca == 0) return;
    uint32_t r = ToByte(color.r), g = ToByte(color.g), b = ToByte(color.b);
    int cx0 = std::max(x, clip.x0), cx1 = std::min(x + width, clip.x1);
    if (cx0 >= cx1) return;
    // Both ends are shifted by one to make the box half-open: height 10 with yTop 20 covers rows
    // 11 to 20, so y runs from 11 to 21.
    const IRect box{cx0, std::max(clip.y0, yTop - height + 1), cx1, std::min(clip.y1, yTop + 1)};
    if (box.empty()) return;
    t.Touch(box);
    for (int row = 0; row < height; ++row) {
        int y = yTop - row;
        if (y < clip.y0 || y >= clip.y1) continue;
        // Steps over the columns cut off on the left, so coverage and target start at the same
        // pixel.
        const uint8_t* src = coverage + static_cast<size_t>(row) * pitch + (cx0 - x);
        uint8_t* d = t.at(cx0, y);
        // Coverage scales the colour's alpha: 128 under an alpha of 128 blends at 64. Zero
        // coverage leaves the pixel as it was.
        for (int px = cx0; px < cx1; ++px, ++src, d += 4)
            if (*src) BlendPixel(d, r, g, b, Div255(*src * ca));
    }
}

}  // namespace engine::raster
