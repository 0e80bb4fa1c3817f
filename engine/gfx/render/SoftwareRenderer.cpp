#include "engine/gfx/render/SoftwareRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/ImageConversion.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/ScreenShaders.h"
#include "engine/gfx/Transform.h"
#include "engine/gfx/render/Fonts.h"
#include "engine/gfx/render/Raster.h"
#include "engine/gfx/render/TextLayout.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"

namespace engine {

namespace {

Color Mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Color MaterialTint(const Material* m) {
    return m ? m->color() : Color::white();
}

// Signed sweep of p from the start direction, in [0, 2 pi), clockwise or not (y up).
float Sweep(Vector2 start, Vector2 p, bool clockwise) {
    float cross = start.x * p.y - start.y * p.x;
    float dot = start.x * p.x + start.y * p.y;
    float a = std::atan2(cross, dot);  // counter-clockwise positive
    if (clockwise) a = -a;
    if (a < 0) a += 2 * std::numbers::pi_v<float>;
    return a;
}

// Which part of a filled image's rect (s, t in 0..1) shows, for the radial methods.
std::function<bool(float, float)> RadialMask(const Image& im) {
    const float amount = im.fillAmount();
    const bool cw = im.fillClockwise;
    const float pi = std::numbers::pi_v<float>;
    Vector2 centre, inward;
    float span = 2 * pi;
    Vector2 start;
    switch (im.fillMethod) {
        case Image::FillMethod::Radial90: {
            static const Vector2 kCorners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            centre = kCorners[((im.fillOrigin % 4) + 4) % 4];
            inward = Vector2{0.5f, 0.5f} - centre;
            span = pi / 2;
            // A quarter turn: start 45 degrees before the inward diagonal.
            float c = std::cos(pi / 4), s = std::sin(pi / 4);
            start = cw ? Vector2{inward.x * c - inward.y * s, inward.x * s + inward.y * c}
                       : Vector2{inward.x * c + inward.y * s, -inward.x * s + inward.y * c};
            break;
        }
        case Image::FillMethod::Radial180: {
            static const Vector2 kEdges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            centre = kEdges[((im.fillOrigin % 4) + 4) % 4];
            inward = Vector2{0.5f, 0.5f} - centre;
            span = pi;
            start = cw ? Vector2{-inward.y, inward.x} : Vector2{inward.y, -inward.x};
            break;
        }
        default: {
            static const Vector2 kDirs[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
            centre = {0.5f, 0.5f};
            start = kDirs[((im.fillOrigin % 4) + 4) % 4];
            break;
        }
    }
    const float limit = amount * span;
    return [=](float s, float t) {
        Vector2 p{s - centre.x, t - centre.y};
        if (p.x == 0 && p.y == 0) return true;
        return Sweep(start, p, cw) <= limit;
    };
}

}  // namespace

namespace paint {

// What a frame would show, folded into 64 bits: the drawing calls' inputs as the painter
// resolves them (rects, texture coordinates, colours, textures by serial and revision,
// materials by content, text by its runs and box).
class FrameHash {
public:
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (; n >= 8; n -= 8, b += 8) {
            uint64_t w;
            std::memcpy(&w, b, 8);
            Mix(w);
        }
        uint64_t tail = n;
        for (size_t i = 0; i < n; ++i) tail = (tail << 8) | b[i];
        Mix(tail);
    }
    template <class T>
    void Pod(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&v, sizeof v);
    }
    void Str(const std::string& s) { Bytes(s.data(), s.size()); }
    void Texture(const Texture2D* t) {
        if (!t) {
            Pod(uint64_t{0});
            return;
        }
        Pod(t->serial());
        Pod(t->revision());
        Pod(t->width());
        Pod(t->height());
        Pod(static_cast<int>(t->format()) * 16 + static_cast<int>(t->filterMode) * 4 +
            static_cast<int>(t->wrapMode) + (t->destroyed() ? 1024 : 0));
    }
    void Mat(const Material* m) {
        if (!m) {
            Pod(uint64_t{0});
            return;
        }
        Pod(m->shader);
        for (const auto& [k, v] : m->floats()) {
            Str(k);
            Pod(v);
        }
        for (const auto& [k, v] : m->colors()) {
            Str(k);
            Pod(v);
        }
        for (const auto& [k, v] : m->textures()) {
            Str(k);
            Texture(v.get());
        }
    }
    uint64_t value() const { return h_; }

private:
    void Mix(uint64_t w) {
        h_ ^= w + 0x9e3779b97f4a7c15ull + (h_ << 6) + (h_ >> 2);
        h_ *= 0xff51afd7ed558ccdull;
        h_ ^= h_ >> 33;
    }
    uint64_t h_ = 0xcbf29ce484222325ull;
};

// Draws the resolved items into the target; with a FrameHash, folds them into it instead and
// draws nothing.
class Painter {
public:
    Painter(raster::Target& target, const SoftwareRenderer::Options& options,
            SoftwareRenderer::Stats& stats, FrameHash* hash = nullptr)
        : t_(target), options_(options), stats_(stats), hash_(hash) {}

    void DrawUi(const UiDrawItem& item) {
        Graphic* g = item.graphic;
        if (!g) return;
        raster::IRect clip = raster::Whole(t_);
        if (item.hasClip) clip = clip.Intersect(raster::PixelsOf(item.clip));
        if (clip.empty()) return;
        ++stats_.uiItems;
        if (auto* text = dynamic_cast<Text*>(g)) {
            DrawText(*text, item, clip);
            return;
        }
        const Material* mat = g->material.get();
        const Shader* shader = mat ? mat->shader : nullptr;
        Color tint = Mul(item.color, MaterialTint(mat));
        if (tint.a <= 0) return;
        const Texture2D* matTex = mat ? mat->mainTexture().get() : nullptr;
        if (auto* raw = dynamic_cast<RawImage*>(g)) {
            const Texture2D* tex = raw->texture ? raw->texture.get() : matTex;
            DrawRect(item.screenRect, raw->uvRect, tex, tint, clip, shader, mat, nullptr);
            return;
        }
        if (auto* im = dynamic_cast<Image*>(g)) {
            DrawImage(*im, item, tint, clip, shader, mat, matTex);
            return;
        }
        DrawRect(item.screenRect, {0, 0, 1, 1}, matTex, tint, clip, shader, mat, nullptr);
    }

    void DrawSprite(const SpriteRenderer& sr, const Camera& cam) {
        const Sprite* sprite = sr.sprite.get();
        const GameObject* obj = sr.gameObject();
        if (!sprite || !obj || !sprite->texture()) return;
        ++stats_.worldItems;
        Bounds b = sprite->bounds();
        if (sr.flipX) b.center.x = -b.center.x;
        if (sr.flipY) b.center.y = -b.center.y;
        Vector3 lo = b.min(), hi = b.max();
        auto screen = [&](float x, float y) {
            return cam.WorldToScreenPoint(TransformPoint(*obj, {x, y, 0})).xy();
        };
        Vector2 p0 = screen(lo.x, lo.y), px = screen(hi.x, lo.y), py = screen(lo.x, hi.y);
        Rect uv = sprite->uvRect();
        if (sr.flipX) uv = {uv.x + uv.width, uv.y, -uv.width, uv.height};
        if (sr.flipY) uv = {uv.x, uv.y + uv.height, uv.width, -uv.height};
        const Material* mat = sr.material.get();
        DrawQuad(p0, px - p0, py - p0, uv, sprite->texture().get(),
                 Mul(sr.color, MaterialTint(mat)), raster::Whole(t_), mat ? mat->shader : nullptr,
                 mat);
    }

    void DrawMesh(const MeshRenderer& mr, const Camera& cam) {
        const GameObject* obj = mr.gameObject();
        auto* filter = obj ? mr.GetComponent<MeshFilter>() : nullptr;
        const Mesh* mesh = filter ? filter->mesh.get() : nullptr;
        if (!mesh || mesh->triangleCount() == 0) return;
        ++stats_.worldItems;
        const auto& verts = mesh->vertices();
        const auto& colors = mesh->colors();
        const bool perVertex = colors.size() == verts.size();
        const Color tint = Mul(mr.color, MaterialTint(mr.material.get()));
        std::vector<Vector2> screen(verts.size());
        for (size_t i = 0; i < verts.size(); ++i)
            screen[i] = cam.WorldToScreenPoint(TransformPoint(*obj, verts[i])).xy();
        const auto& tris = mesh->triangles();
        if (hash_) {
            hash_->Pod('M');
            hash_->Bytes(screen.data(), screen.size() * sizeof(Vector2));
            hash_->Bytes(tris.data(), tris.size() * sizeof(int));
            if (perVertex) hash_->Bytes(colors.data(), colors.size() * sizeof(Color));
            hash_->Pod(tint);
            return;
        }
        if (DrawAsSector(screen, tris, perVertex ? &colors : nullptr, tint)) return;
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            int a = tris[i], b = tris[i + 1], c = tris[i + 2];
            Color ca = perVertex ? Mul(colors[a], tint) : tint;
            Color cb = perVertex ? Mul(colors[b], tint) : tint;
            Color cc = perVertex ? Mul(colors[c], tint) : tint;
            raster::DrawTriangle(t_, screen[a], screen[b], screen[c], ca, cb, cc,
                                 raster::Whole(t_));
        }
    }

    // Native views and the immediate-mode GUI, over every canvas.
    void DrawGui(const GuiDrawCommand& c) {
        raster::IRect clip = raster::Whole(t_);
        if (c.hasClip) clip = clip.Intersect(raster::PixelsOf(c.clip));
        if (clip.empty()) return;
        if (hash_) {
            hash_->Pod('G');
            hash_->Pod(c.rect);
            hash_->Texture(c.texture.get());
            hash_->Pod(c.color);
            hash_->Str(c.text);
            hash_->Pod(c.fontSize * 2 + (c.bold ? 1 : 0));
            hash_->Pod(c.textColor);
            hash_->Pod(static_cast<int>(c.alignment) * 2 + (c.wrap ? 1 : 0));
            hash_->Pod(c.padding);
            hash_->Pod(clip);
            return;
        }
        ++stats_.uiItems;
        if (c.color.a > 0)
            DrawRect(c.rect, {0, 0, 1, 1}, c.texture.get(), c.color, clip, nullptr, nullptr,
                     nullptr);
        if (c.text.empty() || c.textColor.a <= 0) return;
        Fonts& fonts = Fonts::Instance();
        if (!fonts.available()) return;
        TextBox box;
        // Padding is given top-down; the screen's y runs up.
        box.rect = {c.rect.x + c.padding.left, c.rect.y + c.padding.bottom,
                    c.rect.width - c.padding.horizontal(), c.rect.height - c.padding.vertical()};
        box.alignment = c.alignment;
        box.wrap = c.wrap;
        TextLayoutResult layout =
            LayoutText({TextRun{c.text, c.textColor, c.fontSize, c.bold, false}}, box, fonts);
        if (layout.glyphs.empty()) return;
        ++stats_.texts;
        for (auto& g : layout.glyphs)
            raster::DrawCoverage(t_, g.glyph->coverage.data(), g.glyph->width, g.glyph->height,
                                 g.glyph->width, g.x, g.yTop, g.color, clip);
        stats_.glyphs += static_cast<int>(layout.glyphs.size());
    }

private:
    // A mesh that is a fan of triangles around one vertex, its rim on a circle and its colour
    // one (as a round cooldown's ring is), drawn as the sector in one pass. False, drawing
    // nothing, for any other mesh.
    bool DrawAsSector(const std::vector<Vector2>& screen, const std::vector<int>& tris,
                      const std::vector<Color>* colors, Color tint) {
        const size_t n = tris.size() / 3;
        if (n < 2) return false;
        auto has = [&](size_t k, int v) {
            return tris[3 * k] == v || tris[3 * k + 1] == v || tris[3 * k + 2] == v;
        };
        int centre = -1;
        for (int i = 0; i < 3 && centre < 0; ++i) {
            const int v = tris[i];
            bool everywhere = true;
            for (size_t k = 1; k < n && everywhere; ++k) everywhere = has(k, v);
            if (everywhere) centre = v;
        }
        if (centre < 0) return false;
        // The two rim vertices of triangle k, in the triangle's own order after the centre.
        auto rimOf = [&](size_t k, int& u, int& v) {
            const int* t = &tris[3 * k];
            const int at = t[0] == centre ? 0 : t[1] == centre ? 1 : 2;
            u = t[(at + 1) % 3];
            v = t[(at + 2) % 3];
            return u != centre && v != centre && u != v;
        };
        // The rim in fan order: each triangle shares one rim vertex with the one before.
        std::vector<int> rim;
        int u = 0, v = 0, u1 = 0, v1 = 0;
        if (!rimOf(0, u, v) || !rimOf(1, u1, v1)) return false;
        if (v == u1 || v == v1)
            rim = {u, v};
        else if (u == u1 || u == v1)
            rim = {v, u};
        else
            return false;
        for (size_t k = 1; k < n; ++k) {
            if (!rimOf(k, u, v)) return false;
            const int next = u == rim.back() ? v : v == rim.back() ? u : -1;
            if (next < 0 || next == rim[rim.size() - 2]) return false;
            rim.push_back(next);
        }
        // One colour, one circle, steps turning one way by less than half a turn, at most a
        // full turn in all.
        const Color c0 = colors ? (*colors)[centre] : Color::white();
        for (int i : rim)
            if (colors && !((*colors)[i] == c0)) return false;
        const Vector2 o = screen[centre];
        float radius = 0;
        for (int i : rim) radius += (screen[i] - o).magnitude();
        radius /= static_cast<float>(rim.size());
        if (!(radius > 0.5f)) return false;
        const float tolerance = std::max(0.05f, radius * 1e-3f);
        for (int i : rim)
            if (std::fabs((screen[i] - o).magnitude() - radius) > tolerance) return false;
        float sweep = 0, turn = 0;
        for (size_t k = 0; k < n; ++k) {
            const Vector2 a = screen[rim[k]] - o, b = screen[rim[k + 1]] - o;
            const float cross = a.x * b.y - a.y * b.x, dot = a.x * b.x + a.y * b.y;
            if (cross == 0 || (turn != 0 && (cross > 0) != (turn > 0))) return false;
            turn = cross;
            sweep += std::atan2(std::fabs(cross), dot);
        }
        if (sweep > 2 * std::numbers::pi_v<float> + 1e-3f) return false;

        std::vector<Vector2> points(rim.size());
        for (size_t i = 0; i < rim.size(); ++i) points[i] = screen[rim[i]];
        std::vector<raster::FanTriangle> fan(n);
        for (size_t k = 0; k < n; ++k) {
            const int* t = &tris[3 * k];
            Color c[3];
            for (int j = 0; j < 3; ++j) c[j] = colors ? Mul((*colors)[t[j]], tint) : tint;
            fan[k] = {screen[t[0]], screen[t[1]], screen[t[2]], c[0], c[1], c[2]};
        }
        if (turn < 0) {  // clockwise: the same triangles, counter-clockwise
            std::reverse(points.begin(), points.end());
            std::reverse(fan.begin(), fan.end());
        }
        ++stats_.sectors;
        raster::DrawFan(t_, o, radius, points, fan, colors ? Mul(c0, tint) : tint,
                        raster::Whole(t_));
        return true;
    }

    void DrawImage(const Image& im, const UiDrawItem& item, Color tint, const raster::IRect& clip,
                   const Shader* shader, const Material* mat, const Texture2D* matTex) {
        const Sprite* sprite = im.sprite.get();
        const Texture2D* tex = sprite ? sprite->texture().get() : matTex;
        Rect uv = sprite ? sprite->uvRect() : Rect{0, 0, 1, 1};
        Rect dst = item.screenRect;
        if (im.preserveAspect && sprite && dst.width > 0 && dst.height > 0 &&
            sprite->rect().height > 0) {
            const Vector2 pivot = im.gameObject()->rect().pivot;
            float spriteRatio = sprite->rect().width / sprite->rect().height;
            if (spriteRatio > dst.width / dst.height) {
                float old = dst.height;
                dst.height = dst.width / spriteRatio;
                dst.y += (old - dst.height) * pivot.y;
            } else {
                float old = dst.width;
                dst.width = dst.height * spriteRatio;
                dst.x += (old - dst.width) * pivot.x;
            }
        }
        std::function<bool(float, float)> mask;
        uint64_t maskKey = 0;
        if (im.type == Image::Type::Filled) {
            const float a = im.fillAmount();
            if (a <= 0) return;
            if (a < 1) {
                switch (im.fillMethod) {
                    case Image::FillMethod::Horizontal:
                        if (im.fillOrigin == 1) {
                            dst.x += dst.width * (1 - a);
                            uv.x += uv.width * (1 - a);
                        }
                        dst.width *= a;
                        uv.width *= a;
                        break;
                    case Image::FillMethod::Vertical:
                        if (im.fillOrigin == 1) {
                            dst.y += dst.height * (1 - a);
                            uv.y += uv.height * (1 - a);
                        }
                        dst.height *= a;
                        uv.height *= a;
                        break;
                    default:
                        mask = RadialMask(im);
                        maskKey = (static_cast<uint64_t>(im.fillMethod) << 40) |
                                  (static_cast<uint64_t>(im.fillOrigin & 0xff) << 33) |
                                  (uint64_t{im.fillClockwise} << 32) |
                                  std::bit_cast<uint32_t>(im.fillAmount());
                        break;
                }
            }
        }
        DrawRect(dst, uv, tex, tint, clip, shader, mat, std::move(mask), maskKey);
    }

    void DrawText(const Text& text, const UiDrawItem& item, const raster::IRect& clip) {
        Fonts& fonts = Fonts::Instance();
        if (!fonts.available()) return;
        std::vector<TextRun> runs = text.Runs();
        if (runs.empty()) return;
        const Color rc = text.canvasRenderer().GetColor();
        const float alpha = rc.a * item.groupAlpha;
        if (alpha <= 0) return;
        for (auto& r : runs)
            r.color = {r.color.r * rc.r, r.color.g * rc.g, r.color.b * rc.b, r.color.a * alpha};
        TextBox box;
        box.rect = item.screenRect;
        box.scale = std::fabs(item.placement.scale.y);
        box.alignment = text.alignment;
        box.wrap = text.horizontalOverflow == HorizontalWrapMode::Wrap;
        box.truncate = text.verticalOverflow == VerticalWrapMode::Truncate;
        box.lineSpacing = text.lineSpacing;
        const auto* outline = text.GetComponent<Outline>();
        if (outline && !outline->enabled()) outline = nullptr;
        if (hash_) {
            hash_->Pod('T');
            for (const auto& r : runs) {
                hash_->Str(r.text);
                hash_->Pod(r.color);
                hash_->Pod(r.size * 4 + (r.bold ? 1 : 0) + (r.italic ? 2 : 0));
            }
            hash_->Pod(box.rect);
            hash_->Pod(box.scale);
            hash_->Pod(static_cast<int>(box.alignment) * 4 + (box.wrap ? 1 : 0) +
                       (box.truncate ? 2 : 0));
            hash_->Pod(box.lineSpacing);
            hash_->Pod(clip);
            if (outline) {
                hash_->Pod(outline->effectColor);
                hash_->Pod(outline->effectDistance);
                hash_->Pod(outline->useGraphicAlpha);
                hash_->Pod(text.color.a * alpha);
                hash_->Pod(item.placement.scale.x);
            }
            return;
        }
        TextLayoutResult layout = LayoutText(runs, box, fonts);
        if (layout.glyphs.empty()) return;
        ++stats_.texts;
        if (outline) {
            Color oc = outline->effectColor;
            if (outline->useGraphicAlpha) oc.a *= text.color.a * alpha;
            int dx =
                static_cast<int>(std::lround(outline->effectDistance.x * item.placement.scale.x));
            int dy =
                static_cast<int>(std::lround(outline->effectDistance.y * item.placement.scale.y));
            const int offsets[4][2] = {{dx, dy}, {dx, -dy}, {-dx, dy}, {-dx, -dy}};
            for (auto& o : offsets)
                for (auto& g : layout.glyphs)
                    raster::DrawCoverage(t_, g.glyph->coverage.data(), g.glyph->width,
                                         g.glyph->height, g.glyph->width, g.x + o[0], g.yTop + o[1],
                                         oc, clip);
        }
        for (auto& g : layout.glyphs)
            raster::DrawCoverage(t_, g.glyph->coverage.data(), g.glyph->width, g.glyph->height,
                                 g.glyph->width, g.x, g.yTop, g.color, clip);
        stats_.glyphs += static_cast<int>(layout.glyphs.size());
    }

    // An axis-aligned rect through the shader.
    void DrawRect(Rect dst, Rect uv, const Texture2D* tex, Color tint, const raster::IRect& clip,
                  const Shader* shader, const Material* mat, std::function<bool(float, float)> mask,
                  uint64_t maskKey = 0) {
        if (ScreenShaders::SnapsToPixels(shader)) {
            float x0 = std::round(dst.x), y0 = std::round(dst.y);
            float x1 = std::round(dst.xMax()), y1 = std::round(dst.yMax());
            dst = {x0, y0, x1 - x0, y1 - y0};
        }
        if (!(dst.width > 0) || !(dst.height > 0)) return;
        if (hash_) {
            hash_->Pod('R');
            hash_->Pod(dst);
            hash_->Pod(uv);
            hash_->Texture(tex);
            hash_->Pod(tint);
            hash_->Pod(clip);
            hash_->Mat(mat);
            hash_->Pod(shader);
            hash_->Pod(maskKey);
            return;
        }
        raster::RowMode rows = raster::RowMode::None;
        if (!mask && Kernel(shader, rows)) {
            raster::TexturedRect q{dst, uv, tex, tint, tex ? rows : raster::RowMode::None};
            raster::DrawTexturedRect(t_, q, clip);
            return;
        }
        raster::ShadedQuad q;
        q.p0 = {dst.x, dst.y};
        q.ex = {dst.width, 0};
        q.ey = {0, dst.height};
        q.uv = uv;
        q.texture = tex;
        q.tint = tint;
        q.shader = shader && shader->hasProgram() ? shader : nullptr;
        q.material = mat;
        q.mask = std::move(mask);
        raster::DrawShadedQuad(t_, q, clip);
    }

    // A parallelogram: axis-aligned ones take the rect path.
    void DrawQuad(Vector2 p0, Vector2 ex, Vector2 ey, Rect uv, const Texture2D* tex, Color tint,
                  const raster::IRect& clip, const Shader* shader, const Material* mat) {
        if (tint.a <= 0) return;
        if (std::fabs(ex.y) < 1e-4f && std::fabs(ey.x) < 1e-4f) {
            Rect dst{p0.x, p0.y, ex.x, ey.y};
            if (dst.width < 0) {
                dst.x += dst.width;
                dst.width = -dst.width;
                uv = {uv.x + uv.width, uv.y, -uv.width, uv.height};
            }
            if (dst.height < 0) {
                dst.y += dst.height;
                dst.height = -dst.height;
                uv = {uv.x, uv.y + uv.height, uv.width, -uv.height};
            }
            DrawRect(dst, uv, tex, tint, clip, shader, mat, nullptr);
            return;
        }
        if (hash_) {
            hash_->Pod('Q');
            hash_->Pod(p0);
            hash_->Pod(ex);
            hash_->Pod(ey);
            hash_->Pod(uv);
            hash_->Texture(tex);
            hash_->Pod(tint);
            hash_->Pod(clip);
            hash_->Mat(mat);
            hash_->Pod(shader);
            return;
        }
        raster::ShadedQuad q;
        q.p0 = p0;
        q.ex = ex;
        q.ey = ey;
        q.uv = uv;
        q.texture = tex;
        q.tint = tint;
        q.shader = shader && shader->hasProgram() ? shader : nullptr;
        q.material = mat;
        raster::DrawShadedQuad(t_, q, clip);
    }

    // Whether a kernel draws exactly what the shader's program would.
    bool Kernel(const Shader* shader, raster::RowMode& rows) const {
        if (!options_.fastPaths) return false;
        rows = raster::RowMode::None;
        if (!shader || !shader->hasProgram()) return true;
        if (ScreenShaders::Runs(shader, ScreenShaders::NormalProgram())) return true;
        if (ScreenShaders::Runs(shader, ScreenShaders::ScanlinesProgram())) {
            rows = raster::RowMode::Scanlines;
            return true;
        }
        return false;
    }

    raster::Target& t_;
    const SoftwareRenderer::Options& options_;
    SoftwareRenderer::Stats& stats_;
    FrameHash* hash_;
};

}  // namespace paint

namespace {

Camera* ViewCamera() {
    if (Camera* c = Camera::main()) return c;
    auto all = Camera::allCameras();
    return all.empty() ? nullptr : all.front();
}

// Copies src over dst (same size: raw; otherwise nearest pixels).
void CopyInto(const Texture2D& src, Texture2D& dst) {
    if (src.destroyed()) return;
    if (src.width() == dst.width() && src.height() == dst.height() &&
        src.format() == dst.format()) {
        dst.rawData() = src.GetRawTextureData();
        return;
    }
    for (int y = 0; y < dst.height(); ++y)
        for (int x = 0; x < dst.width(); ++x) {
            Color32 c =
                src.GetPixel32(x * src.width() / dst.width(), y * src.height() / dst.height());
            c.a = 255;
            dst.SetPixel32(x, y, c);
        }
}

}  // namespace

SoftwareRenderer::SoftwareRenderer() : SoftwareRenderer(Options{}) {}
SoftwareRenderer::SoftwareRenderer(Options options) : options_(options) {}
SoftwareRenderer::~SoftwareRenderer() = default;

void SoftwareRenderer::DrawWorld(raster::Target& target, paint::Painter& painter,
                                 paint::FrameHash* hash) {
    Camera* cam = World::Current() ? ViewCamera() : nullptr;
    const Color background = cam ? cam->backgroundColor : Color::black();
    if (hash) {
        hash->Pod(target.width);
        hash->Pod(target.height);
        hash->Pod(background);
    } else {
        raster::Clear(target, background);
    }

    std::vector<UiDrawItem> list =
        World::Current() ? UiTree::DrawList() : std::vector<UiDrawItem>{};
    std::vector<bool> throughCamera(list.size(), false);

    if (cam) {
        // Renderers and camera canvases, sorted together.
        struct Entry {
            int order;
            float distance;
            Renderer* renderer;
            size_t begin, end;  // draw-list range of a canvas batch
        };
        std::vector<Entry> entries;
        const float camZ = WorldPosition(*cam->gameObject()).z;
        for (Renderer* r : Renderer::visibleRenderers()) {
            const GameObject* obj = r->gameObject();
            if (!obj || (obj->scene() && obj->scene()->hidden())) continue;
            if (!dynamic_cast<SpriteRenderer*>(r) && !dynamic_cast<MeshRenderer*>(r)) continue;
            entries.push_back({r->sortingOrder, WorldPosition(*obj).z - camZ, r, 0, 0});
        }
        for (size_t i = 0; i < list.size();) {
            size_t j = i + 1;
            while (j < list.size() && list[j].canvas == list[i].canvas &&
                   list[j].sortingOrder == list[i].sortingOrder)
                ++j;
            Canvas* root = list[i].canvas ? list[i].canvas->rootCanvas() : nullptr;
            if (root && root->renderMode != RenderMode::ScreenSpaceOverlay &&
                root->worldCamera.get() == cam) {
                entries.push_back({list[i].sortingOrder, root->planeDistance, nullptr, i, j});
                for (size_t k = i; k < j; ++k) throughCamera[k] = true;
            }
            i = j;
        }
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            if (a.order != b.order) return a.order < b.order;
            return a.distance > b.distance;
        });
        for (const Entry& e : entries) {
            if (!e.renderer) {
                for (size_t k = e.begin; k < e.end; ++k) painter.DrawUi(list[k]);
            } else if (auto* sr = dynamic_cast<SpriteRenderer*>(e.renderer)) {
                painter.DrawSprite(*sr, *cam);
            } else if (auto* mr = dynamic_cast<MeshRenderer*>(e.renderer)) {
                painter.DrawMesh(*mr, *cam);
            }
        }
        if (cam->hasImageEffects()) {
            if (hash) {
                hash->Pod(++effectFrames_);  // an effect's look is its own: always new
            } else {
                fills_.FlushAll(target);
                stats_.imageEffects = true;
                frame_.Apply();
                const int w = target.width, h = target.height;
                if (effectOut_.width() != w || effectOut_.height() != h)
                    effectOut_.Reinitialize(w, h);
                cam->RenderImageEffects(frame_, effectOut_);
                CopyInto(effectOut_, frame_);
                target.pixels = frame_.rawData().data();
            }
        }
    }
    for (size_t k = 0; k < list.size(); ++k)
        if (!throughCamera[k]) painter.DrawUi(list[k]);
    if (World::Current())
        for (const GuiDrawCommand& c : ImmediateGui::drawList()) painter.DrawGui(c);
}

const Texture2D& SoftwareRenderer::Render() {
    const int w = std::clamp(Screen::width(), 1, Texture2D::kMaxSize);
    const int h = std::clamp(Screen::height(), 1, Texture2D::kMaxSize);
    if (frame_.width() != w || frame_.height() != h) frame_.Reinitialize(w, h);
    stats_ = {};
    Fonts::Instance().Trim();

    raster::Target target{frame_.rawData().data(), w, h, &fills_};
    paint::Painter painter(target, options_, stats_);
    DrawWorld(target, painter, nullptr);
    fills_.FlushAll(target);
    frame_.Apply();
    return frame_;
}

uint64_t SoftwareRenderer::Fingerprint() {
    const int w = std::clamp(Screen::width(), 1, Texture2D::kMaxSize);
    const int h = std::clamp(Screen::height(), 1, Texture2D::kMaxSize);
    raster::Target target{nullptr, w, h, nullptr};
    Stats scratch;
    paint::FrameHash hash;
    paint::Painter painter(target, options_, scratch, &hash);
    DrawWorld(target, painter, &hash);
    return hash.value();
}

std::vector<uint8_t> SoftwareRenderer::EncodePNG() const {
    return ImageConversion::EncodeToPNG(frame_);
}

bool SoftwareRenderer::WritePNG(const std::string& path, std::string* error) const {
    std::vector<uint8_t> png = EncodePNG();
    if (png.empty()) {
        if (error) *error = "the frame could not be encoded";
        return false;
    }
    if (!Files::WriteAtomic(path, png)) {
        if (error) *error = "could not write " + path;
        return false;
    }
    return true;
}

}  // namespace engine
