/*
 * Renders one frame of the world on the CPU. Render sizes and clears the frame, sorts sprites,
 * meshes and camera canvases into one back-to-front list, then lays image effects, the remaining
 * canvases and the immediate-mode commands over it. A Painter built for that frame turns items
 * into rectangles, parallelograms, triangles or glyph coverage for the raster functions.
 * Rectangles go to a row kernel when Kernel allows it, otherwise to a shaded quad. The stages
 * share one pixel buffer, so their order decides what covers what, and the PNG methods encode
 * whatever the last Render left there.
 */
#include "engine/gfx/render/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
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

// A missing material counts as white, so multiplying by the result leaves the item's own colour
// unchanged.
Color MaterialTint(const Material* m) {
    return m ? m->color() : Color::white();
}

// Signed sweep of p from the start direction, in [0, 2 pi), clockwise or not (y up).
float Sweep(Vector2 start, Vector2 p, bool clockwise) {
    // atan2 of cross and dot gives the angle between the vectors without normalising either. For
    // start (1, 0) and p (0, 1) it is pi/2; asked for clockwise, that becomes -pi/2 and wraps to 3
    // pi/2.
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
    // Each case sets the point the sweep turns about, the direction it starts from and, below a
    // full turn, the span that a fill amount of 1 covers.
    switch (im.fillMethod) {
        case Image::FillMethod::Radial90: {
            static const Vector2 kCorners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            // The double modulo maps any origin, negative ones included, onto 0..3: -1 becomes 3
            // and 5 becomes 1.
            centre = kCorners[((im.fillOrigin % 4) + 4) % 4];
            inward = Vector2{0.5f, 0.5f} - centre;
            span = pi / 2;
            // A quarter turn: start 45 degrees before the inward diagonal.
            float c = std::cos(pi / 4), s = std::sin(pi / 4);
            // Rotates the inward diagonal by 45 degrees against the direction of travel. For
            // corner (0, 0) clockwise, inward (0.5, 0.5) turns into (0, 0.707), so the sweep runs
            // from straight up to straight right and stays within the rect.
            start = cw ? Vector2{inward.x * c - inward.y * s, inward.x * s + inward.y * c}
                       : Vector2{inward.x * c + inward.y * s, -inward.x * s + inward.y * c};
            break;
        }
        case Image::FillMethod::Radial180: {
            static const Vector2 kEdges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            centre = kEdges[((im.fillOrigin % 4) + 4) % 4];
            inward = Vector2{0.5f, 0.5f} - centre;
            span = pi;
            // The start lies along the edge, at right angles to inward. For the bottom edge,
            // inward is (0, 0.5): clockwise starts at (-0.5, 0) and passes over the top to the
            // right, counter-clockwise starts at (0.5, 0).
            start = cw ? Vector2{-inward.y, inward.x} : Vector2{inward.y, -inward.x};
            break;
        }
        // The full turn about the middle; inward is not needed and span keeps its initial 2 pi.
        // Clockwise from origin 0, an amount of 0.25 sweeps from down to left and shows the lower
        // left quarter.
        default: {
            static const Vector2 kDirs[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
            centre = {0.5f, 0.5f};
            start = kDirs[((im.fillOrigin % 4) + 4) % 4];
            break;
        }
    }
    const float limit = amount * span;
    // Captures by value, so the mask does not depend on the image or on these locals after the
    // function returns. Angles are measured in the normalised rect, so a diagonal meets the
    // corners even when the rect is not square.
    return [=](float s, float t) {
        Vector2 p{s - centre.x, t - centre.y};
        // The centre has no direction to measure, so it counts as filled.
        if (p.x == 0 && p.y == 0) return true;
        return Sweep(start, p, cw) <= limit;
    };
}

// Draws the items of a single Render call. It keeps references to the target, options and
// statistics, so all three must outlive it, and a new pixel pointer put into the target takes
// effect for the next item.
class Painter {
public:
    Painter(raster::Target& target, const SoftwareRenderer::Options& options,
            SoftwareRenderer::Stats& stats)
        : t_(target), options_(options), stats_(stats) {}

    void DrawUi(const UiDrawItem& item) {
        Graphic* g = item.graphic;
        if (!g) return;
        raster::IRect clip = raster::Whole(t_);
        // The clip starts as the whole target and only shrinks, so it keeps writes inside the
        // pixel buffer even when the item's own clip reaches past it.
        if (item.hasClip) clip = clip.Intersect(raster::PixelsOf(item.clip));
        if (clip.empty()) return;
        // Counted once the clip is known to be non-empty but before the transparency test, so
        // fully transparent items are included.
        ++stats_.uiItems;
        // Text leaves before the material is looked at: its colour comes from its runs, the canvas
        // renderer and the group alpha instead.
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
            // A raw image's own texture wins over the material's main texture; with neither, the
            // rect is drawn without a texture.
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
        // Flipping mirrors about the object's origin, not the sprite's middle. A sprite with
        // centre x 2 and half width 1 moves from 1..3 to -3..-1; the UV swap further down then
        // mirrors the picture itself.
        if (sr.flipX) b.center.x = -b.center.x;
        if (sr.flipY) b.center.y = -b.center.y;
        Vector3 lo = b.min(), hi = b.max();
        auto screen = [&](float x, float y) {
            return cam.WorldToScreenPoint(TransformPoint(*obj, {x, y, 0})).xy();
        };
        // Three projected corners are enough: the quad is treated as a parallelogram, with its
        // fourth corner at px + py - p0.
        Vector2 p0 = screen(lo.x, lo.y), px = screen(hi.x, lo.y), py = screen(lo.x, hi.y);
        Rect uv = sprite->uvRect();
        // Starts at the far edge and walks back with a negative width: x 0.25, width 0.5 becomes x
        // 0.75, width -0.5, which covers the same texels in reverse.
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
        // Vertex colours are used only when there is one for each vertex; otherwise the whole mesh
        // takes the flat tint, and colors is never indexed.
        const bool perVertex = colors.size() == verts.size();
        const Color tint = Mul(mr.color, MaterialTint(mr.material.get()));
        // Vertices are projected once up front, so triangles that share a vertex reuse its screen
        // position.
        std::vector<Vector2> screen(verts.size());
        for (size_t i = 0; i < verts.size(); ++i)
            screen[i] = cam.WorldToScreenPoint(TransformPoint(*obj, verts[i])).xy();
        const auto& tris = mesh->triangles();
        // The i + 2 bound ignores one or two leftover indices that do not form a triangle.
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
        ++stats_.uiItems;
        // The background goes first so that the text lands on top of it. A transparent colour
        // skips the background, texture included, but the text is still drawn.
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
        // The command becomes a single run, so its text has one size, colour and weight
        // throughout.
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
    void DrawImage(const Image& im, const UiDrawItem& item, Color tint, const raster::IRect& clip,
                   const Shader* shader, const Material* mat, const Texture2D* matTex) {
        const Sprite* sprite = im.sprite.get();
        // A sprite brings its own texture and UV rect; without one, the image shows the material's
        // whole texture or a plain colour.
        const Texture2D* tex = sprite ? sprite->texture().get() : matTex;
        Rect uv = sprite ? sprite->uvRect() : Rect{0, 0, 1, 1};
        Rect dst = item.screenRect;
        // The extra checks keep the two divisions below from dividing by zero.
        if (im.preserveAspect && sprite && dst.width > 0 && dst.height > 0 &&
            sprite->rect().height > 0) {
            const Vector2 pivot = im.gameObject()->rect().pivot;
            float spriteRatio = sprite->rect().width / sprite->rect().height;
            // Shrinks only the side that is too long and shares out the freed space by the pivot.
            // A square sprite in a 200 by 100 rect gets width 100, and with pivot x 0.5 it moves
            // right by 50.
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
        if (im.type == Image::Type::Filled) {
            const float a = im.fillAmount();
            if (a <= 0) return;
            // A full image needs no cropping or mask, which leaves the row kernels open to it.
            if (a < 1) {
                switch (im.fillMethod) {
                    case Image::FillMethod::Horizontal:
                        // Origin 1 keeps the far end. The offset must be taken from the full
                        // width, before it is scaled: at width 100 and amount 0.25, x moves by 75
                        // and the width becomes 25. Cutting the UVs by the same share crops the
                        // picture instead of squeezing it.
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
                        // Radial shapes cannot be expressed by cropping, so the rect stays whole
                        // and the mask decides point by point.
                        mask = RadialMask(im);
                        break;
                }
            }
        }
        DrawRect(dst, uv, tex, tint, clip, shader, mat, std::move(mask));
    }

    void DrawText(const Text& text, const UiDrawItem& item, const raster::IRect& clip) {
        Fonts& fonts = Fonts::Instance();
        if (!fonts.available()) return;
        std::vector<TextRun> runs = text.Runs();
        if (runs.empty()) return;
        const Color rc = text.canvasRenderer().GetColor();
        const float alpha = rc.a * item.groupAlpha;
        if (alpha <= 0) return;
        // Must happen before layout, which copies each run's colour into its glyphs.
        for (auto& r : runs)
            r.color = {r.color.r * rc.r, r.color.g * rc.g, r.color.b * rc.b, r.color.a * alpha};
        TextBox box;
        box.rect = item.screenRect;
        // The size follows the vertical scale. The absolute value is needed because LayoutText
        // returns nothing for a scale that is not positive, as a mirrored item would have.
        box.scale = std::fabs(item.placement.scale.y);
        box.alignment = text.alignment;
        box.wrap = text.horizontalOverflow == HorizontalWrapMode::Wrap;
        box.truncate = text.verticalOverflow == VerticalWrapMode::Truncate;
        box.lineSpacing = text.lineSpacing;
        TextLayoutResult layout = LayoutText(runs, box, fonts);
        if (layout.glyphs.empty()) return;
        ++stats_.texts;
        if (auto* outline = text.GetComponent<Outline>(); outline && outline->enabled()) {
            Color oc = outline->effectColor;
            // The outline then fades with both the text's own alpha and the canvas alpha;
            // otherwise only effectColor decides.
            if (outline->useGraphicAlpha) oc.a *= text.color.a * alpha;
            int dx =
                static_cast<int>(std::lround(outline->effectDistance.x * item.placement.scale.x));
            int dy =
                static_cast<int>(std::lround(outline->effectDistance.y * item.placement.scale.y));
            // The outline is the same glyphs drawn at four diagonal offsets, before the text so
            // that the text covers their middle. All sign combinations are present, so a negative
            // scale gives the same outline.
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
                  const Shader* shader, const Material* mat,
                  std::function<bool(float, float)> mask) {
        if (ScreenShaders::SnapsToPixels(shader)) {
            // Rounds the edges, not the position and size, so rects that share an edge still meet.
            // A rect from 10.4 to 20.6 becomes 10 to 21, and a neighbour starting at 20.6 also
            // starts at 21.
            float x0 = std::round(dst.x), y0 = std::round(dst.y);
            float x1 = std::round(dst.xMax()), y1 = std::round(dst.yMax());
            dst = {x0, y0, x1 - x0, y1 - y0};
        }
        // Written as a negated comparison so that NaN sizes are rejected as well. Snapping can
        // bring a thin rect here: 10.1 to 10.4 rounds to zero width.
        if (!(dst.width > 0) || !(dst.height > 0)) return;
        raster::RowMode rows = raster::RowMode::None;
        // The kernels' rect has no place for a mask, so masked images take the shaded quad
        // whatever their shader. Row effects are asked for only when there is a texture.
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
        // A shader without a program is passed on as null, the same as having no shader at all.
        q.shader = shader && shader->hasProgram() ? shader : nullptr;
        q.material = mat;
        q.mask = std::move(mask);
        raster::DrawShadedQuad(t_, q, clip);
    }

    // A parallelogram: axis-aligned ones take the rect path.
    void DrawQuad(Vector2 p0, Vector2 ex, Vector2 ey, Rect uv, const Texture2D* tex, Color tint,
                  const raster::IRect& clip, const Shader* shader, const Material* mat) {
        if (tint.a <= 0) return;
        // Tests that the x edge is level and the y edge upright. A sprite turned by 90 degrees
        // fails this even though its sides line up with the pixels, and takes the shaded quad.
        if (std::fabs(ex.y) < 1e-4f && std::fabs(ey.x) < 1e-4f) {
            Rect dst{p0.x, p0.y, ex.x, ey.y};
            // DrawRect drops negative sizes, so a mirrored quad is rewritten with a positive one
            // and the mirroring moves into the UVs: x 100, width -40 becomes x 60, width 40 with
            // the U range reversed.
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
        // With fast paths off, every rect is refused here and goes through the shaded quad.
        if (!options_.fastPaths) return false;
        rows = raster::RowMode::None;
        if (!shader || !shader->hasProgram()) return true;
        if (ScreenShaders::Runs(shader, ScreenShaders::NormalProgram())) return true;
        // Scanlines needs its own row mode; the cases above are served by the plain one. Any other
        // program is refused and runs through the shaded quad.
        if (ScreenShaders::Runs(shader, ScreenShaders::ScanlinesProgram())) {
            rows = raster::RowMode::Scanlines;
            return true;
        }
        return false;
    }

    raster::Target& t_;
    const SoftwareRenderer::Options& options_;
    SoftwareRenderer::Stats& stats_;
};

// Falls back to the first listed camera when none is the main one, and returns null when there are
// no cameras. Render calls it only while a world exists.
Camera* ViewCamera() {
    if (Camera* c = Camera::main()) return c;
    auto all = Camera::allCameras();
    return all.empty() ? nullptr : all.front();
}

// Copies src over dst (same size: raw; otherwise nearest pixels).
void CopyInto(const Texture2D& src, Texture2D& dst) {
    // A destroyed source leaves dst as it was.
    if (src.destroyed()) return;
    if (src.width() == dst.width() && src.height() == dst.height() &&
        src.format() == dst.format()) {
        dst.rawData() = src.GetRawTextureData();
        return;
    }
    for (int y = 0; y < dst.height(); ++y)
        for (int x = 0; x < dst.width(); ++x) {
            // Integer scaling picks the source pixel: going from 4 to 8 pixels wide, x 0..7 reads
            // columns 0, 0, 1, 1, 2, 2, 3, 3. The index stays below the source size because x is
            // below dst's width.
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

const Texture2D& SoftwareRenderer::Render() {
    // The lower bound keeps the frame at least one pixel in size when the screen reports zero.
    const int w = std::clamp(Screen::width(), 1, Texture2D::kMaxSize);
    const int h = std::clamp(Screen::height(), 1, Texture2D::kMaxSize);
    if (frame_.width() != w || frame_.height() != h) frame_.Reinitialize(w, h);
    stats_ = {};
    // Done before any text of this frame is laid out, because layouts hold glyph pointers obtained
    // from Fonts while they are drawn.
    Fonts::Instance().Trim();

    raster::Target target{frame_.rawData().data(), w, h};
    Painter painter(target, options_, stats_);
    Camera* cam = World::Current() ? ViewCamera() : nullptr;
    raster::Clear(target, cam ? cam->backgroundColor : Color::black());

    std::vector<UiDrawItem> list =
        World::Current() ? UiTree::DrawList() : std::vector<UiDrawItem>{};
    // Marks the items drawn in the camera pass so that the later canvas pass does not draw them
    // again.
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
        // Distance here is the difference in world z alone; the camera's rotation plays no part in
        // the sorting.
        const float camZ = WorldPosition(*cam->gameObject()).z;
        for (Renderer* r : World::Current()->FindObjectsOfType<Renderer>()) {
            if (!r->isVisible()) continue;
            if (!dynamic_cast<SpriteRenderer*>(r) && !dynamic_cast<MeshRenderer*>(r)) continue;
            entries.push_back({r->sortingOrder, WorldPosition(*r->gameObject()).z - camZ, r, 0, 0});
        }
        // Groups neighbouring items with the same canvas and sorting order into one entry, so
        // sorting moves them as a block and their order inside the canvas is kept.
        for (size_t i = 0; i < list.size();) {
            size_t j = i + 1;
            while (j < list.size() && list[j].canvas == list[i].canvas &&
                   list[j].sortingOrder == list[i].sortingOrder)
                ++j;
            // A nested canvas follows the mode, camera and plane distance of its root, while the
            // sorting order is the item's own.
            Canvas* root = list[i].canvas ? list[i].canvas->rootCanvas() : nullptr;
            if (root && root->renderMode != RenderMode::ScreenSpaceOverlay &&
                root->worldCamera.get() == cam) {
                entries.push_back({list[i].sortingOrder, root->planeDistance, nullptr, i, j});
                for (size_t k = i; k < j; ++k) throughCamera[k] = true;
            }
            i = j;
        }
        // Order 0 at distance 10 comes before order 0 at distance 5, and order 1 at distance 50
        // after both. The sort must be stable: on a full tie renderers stay ahead of canvases,
        // since they were added first, and canvas batches keep their draw-list order.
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
            stats_.imageEffects = true;
            frame_.Apply();
            // The effects read one texture and write another, so the result needs a buffer of its
            // own at the frame's size before it is copied back.
            if (effectOut_.width() != w || effectOut_.height() != h) effectOut_.Reinitialize(w, h);
            cam->RenderImageEffects(frame_, effectOut_);
            CopyInto(effectOut_, frame_);
            // CopyInto may assign the frame's whole pixel storage, so its address is read again.
            // The painter refers to this target and would otherwise go on using the old pointer.
            target.pixels = frame_.rawData().data();
        }
    }
    // Also catches canvases bound to a different camera, and every canvas when there is no camera.
    for (size_t k = 0; k < list.size(); ++k)
        if (!throughCamera[k]) painter.DrawUi(list[k]);
    if (World::Current())
        for (const GuiDrawCommand& c : ImmediateGui::drawList()) painter.DrawGui(c);
    frame_.Apply();
    return frame_;
}

std::vector<uint8_t> SoftwareRenderer::EncodePNG() const {
    return ImageConversion::EncodeToPNG(frame_);
}

bool SoftwareRenderer::WritePNG(const std::string& path, std::string* error) const {
    // Encoding comes before any file access, so a failure here leaves an existing file at path
    // untouched.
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
