// The renderer's fast paths against what they stand for: triangles walked by spans, the circle
// sector of a fan mesh, dims held back and blended together, clamped bilinear edges of round
// sprites, and the frame's fingerprint.

#include <cmath>
#include <numbers>
#include <random>

#include "engine/gfx/Camera.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Transform.h"
#include "engine/gfx/render/Fonts.h"
#include "engine/gfx/render/Raster.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ImmediateGui.h"
#include "tests/engine/render/RenderFixture.h"

namespace vh::test {
namespace {

using namespace engine;
namespace r = engine::raster;

// An RGBA image of its own, filled with one grey and made opaque. Two of the same size start out
// identical, so a later byte comparison shows just what was drawn.
struct Pixels {
    int w, h;
    std::vector<uint8_t> px;
    Pixels(int w_, int h_, uint8_t fill = 40) : w(w_), h(h_), px(size_t(w_) * h_ * 4, fill) {
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    }
    // The target points into px, so this object must outlive it. With no deferred fills given,
    // drawing goes straight to the pixels.
    r::Target target(r::DeferredFills* fills = nullptr) { return {px.data(), w, h, fills}; }
};

// Every pixel centre of the triangle's box through the same inside test and colour as the
// span walk, one pixel at a time.
void ReferenceTriangle(r::Target& t, Vector2 a, Vector2 b, Vector2 c, Color ca, Color cb,
                       Color cc) {
    // Twice the signed area of the triangle o, p, q: positive when they turn counter-clockwise
    // with y up.
    auto cross = [](Vector2 o, Vector2 p, Vector2 q) {
        return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    };
    float area = cross(a, b, c);
    // Written as a negated comparison so that a NaN area is turned away along with the flat
    // triangles.
    if (!(std::fabs(area) > 1e-9f)) return;
    // Makes the winding counter-clockwise, so inside always means three weights of zero or more.
    // The colours are swapped along with their corners, or the gradient would be mirrored.
    if (area < 0) {
        std::swap(b, c);
        std::swap(cb, cc);
        area = -area;
    }
    // A pixel centre exactly on an edge belongs to the triangle if that edge runs down, or is
    // level and runs left. The neighbour walks a shared edge the other way and fails this test, so
    // the pixel is drawn once and not twice or never.
    auto topLeft = [](Vector2 from, Vector2 to) {
        float dx = to.x - from.x, dy = to.y - from.y;
        return dy < 0 || (dy == 0 && dx < 0);
    };
    // Each flag is named after the corner opposite its edge, to match the weights below: wa is
    // measured against the edge from b to c.
    const bool tlA = topLeft(b, c), tlB = topLeft(c, a), tlC = topLeft(a, b);
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            Vector2 p{x + 0.5f, y + 0.5f};
            float wa = cross(b, c, p), wb = cross(c, a, p), wc = cross(a, b, p);
            if (wa < 0 || wb < 0 || wc < 0) continue;
            if ((wa == 0 && !tlA) || (wb == 0 && !tlB) || (wc == 0 && !tlC)) continue;
            // The three weights add up to the area, so after the division they add up to 1 and can
            // mix the corner colours. The edge tests come first because they need the undivided
            // signs and zeros.
            wa /= area;
            wb /= area;
            wc /= area;
            Color o{ca.r * wa + cb.r * wb + cc.r * wc, ca.g * wa + cb.g * wb + cc.g * wc,
                    ca.b * wa + cb.b * wb + cc.b * wc, ca.a * wa + cb.a * wb + cc.a * wc};
            r::BlendPixel(t.at(x, y), r::ToByte(o.r), r::ToByte(o.g), r::ToByte(o.b),
                          r::ToByte(o.a));
        }
}

TEST(RasterTest, TrianglesWalkedBySpansDrawExactlyThePixelsOfTheFullTest) {
    // A fixed seed gives the same 400 triangles in every run, so the number in a failure message
    // can be looked up again.
    std::mt19937 rng(7);
    // Positions reach 20 pixels past each side of the 128 pixel target, which brings clipping into
    // the comparison.
    std::uniform_real_distribution<float> pos(-20, 148), unit(0, 1);
    for (int i = 0; i < 400; ++i) {
        Vector2 a{pos(rng), pos(rng)}, b{pos(rng), pos(rng)}, c{pos(rng), pos(rng)};
        // Every fourth triangle, from number 0, stays as drawn from the generator; the other three
        // kinds are bent into shapes where rounding and edge ties matter.
        if (i % 4 == 1) b = {a.x + unit(rng) * 0.3f, b.y};              // slivers
        if (i % 4 == 2) c.y = a.y;                                      // a level edge
        if (i % 4 == 3) a = {std::round(a.x) + 0.5f, std::round(a.y)};  // on pixel centres
        // One corner has a random alpha, one is half transparent and one opaque, so alpha is
        // interpolated as well as colour.
        const Color ca{unit(rng), unit(rng), unit(rng), unit(rng)}, cb{1, 0, 0, 0.5f},
            cc{0, 1, 1, 1};
        Pixels spans(128, 128), full(128, 128);
        r::Target ts = spans.target(), tf = full.target();
        r::DrawTriangle(ts, a, b, c, ca, cb, cc, r::Whole(ts));
        ReferenceTriangle(tf, a, b, c, ca, cb, cc);
        // Compared byte for byte with no tolerance: the span walk has to make the same edge
        // decisions and the same rounding as the reference.
        ASSERT_EQ(spans.px, full.px) << "triangle " << i;
    }
}

// A DialogRewind-like ring: a fan of 1-degree triangles from the top, as a mesh the camera
// draws, beside the same triangles drawn one by one.
class SectorTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        SetScreen(320, 240);
        auto* camObj = GameObject::Create("Main Camera");
        camObj->SetTag("MainCamera");
        camObj->rect().positionZ = -10;
        cam = camObj->AddComponent<Camera>();
        cam->orthographicSize = 1.2f;  // 100 pixels a unit
        cam->backgroundColor = {0.3f, 0.35f, 0.8f, 1};
    }
    // Builds a fan with the given number of 1-degree triangles around vertex 0, starting at the
    // top and turning counter-clockwise. Each pass uses the two newest vertices and then adds one,
    // so the final vertex belongs to no triangle: 2 degrees give indices 0,2,1 and 0,3,2 out of
    // five vertices.
    MeshRenderer* Ring(int degrees, float radius, Color color) {
        auto* obj = GameObject::Create("Ring");
        obj->rect().SetLocalPosition({0.13f, -0.07f, 0});
        auto mesh = Mesh::Create();
        const Quaternion step = Quaternion::AngleAxis(1, {0, 0, 1});
        std::vector<Vector3> v{{0, 0, 0}, {0, radius, 0}, step * Vector3{0, radius, 0}};
        std::vector<int> tris;
        for (int i = 0; i < degrees; ++i) {
            const int last = static_cast<int>(v.size()) - 1;
            tris.insert(tris.end(), {0, last, last - 1});
            // Each rim point is the previous one turned by a degree, so tiny rounding errors add
            // up along the arc and the points lie only nearly on a circle.
            v.push_back(step * v.back());
        }
        mesh->SetVertices(v);
        mesh->SetTriangles(tris);
        obj->AddComponent<MeshFilter>()->mesh = mesh;
        auto* mr = obj->AddComponent<MeshRenderer>();
        mr->color = color;
        return mr;
    }
    // The same mesh's triangles one by one into a frame of the camera's background.
    std::vector<uint8_t> TriangleByTriangle(const MeshRenderer& mr) {
        // The size has to match the screen set in SetUp, because the result is compared with the
        // rendered frame by index.
        Pixels p(320, 240);
        r::Target t = p.target();
        r::Clear(t, cam->backgroundColor);
        const Mesh& mesh = *mr.GetComponent<MeshFilter>()->mesh;
        std::vector<Vector2> s;
        // Takes each vertex from the mesh's space to the world and then to screen pixels, keeping
        // the order so that the triangle indices still fit.
        for (auto& v : mesh.vertices())
            s.push_back(cam->WorldToScreenPoint(TransformPoint(*mr.gameObject(), v)).xy());
        const auto& tri = mesh.triangles();
        for (size_t i = 0; i + 2 < tri.size(); i += 3)
            r::DrawTriangle(t, s[tri[i]], s[tri[i + 1]], s[tri[i + 2]], mr.color, mr.color,
                            mr.color, r::Whole(t));
        return p.px;
    }
    // Counter-clockwise from the top, as the ring's fan turns, in 0 to 2 pi.
    static float Turn(Vector2 d) {
        const float a = std::atan2(-d.x, d.y);
        return a < 0 ? a + 2 * std::numbers::pi_v<float> : a;
    }
    // One degree in radians, the angle between two neighbouring seams of the fan.
    static constexpr float kStep = std::numbers::pi_v<float> / 180;
    Camera* cam = nullptr;
};

TEST_F(SectorTest, ARingIsDrawnAsItsSectorInOnePassAndDiffersOnlyAtTheArcAndSeams) {
    struct Case {
        int degrees;
        float radius;
        Color color;
    };
    // Runs from a nearly closed ring to a sliver of two triangles, with both opaque and
    // translucent colours.
    for (const Case& c :
         {Case{359, 0.6f, {0.05f, 0.05f, 0.1f, 0.7f}}, Case{200, 0.9f, {1, 0.5f, 0.25f, 1}},
          Case{45, 0.75f, {0, 1, 0, 0.5f}}, Case{2, 1.0f, {1, 1, 1, 1}}}) {
        SCOPED_TRACE(c.degrees);
        // The ring of the case before has to be gone, and the step lets the destruction take
        // effect; left in place it would add to the sector count and to the picture.
        for (auto* o : world().FindObjectsOfType<MeshRenderer>()) world().Destroy(o->gameObject());
        Step();
        MeshRenderer* ring = Ring(c.degrees, c.radius, c.color);
        const auto& drawn = Render().GetRawTextureData();
        EXPECT_EQ(renderer_.stats().sectors, 1);
        const auto reference = TriangleByTriangle(*ring);
        // Where they differ, the pixel lies on the arc or on one of the fan's radial edges
        // (its two straight ones, or a seam between two triangles that both drew it or
        // neither did): never well inside a triangle.
        const Vector2 o = cam->WorldToScreenPoint(WorldPosition(*ring->gameObject())).xy();
        // The camera shows 100 pixels a unit, so this is the radius in pixels, like the distances
        // below.
        const float R = c.radius * 100;
        const float sweep = c.degrees * std::numbers::pi_v<float> / 180;
        int differing = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const size_t i = (static_cast<size_t>(y) * 320 + x) * 4;
                if (std::equal(&drawn[i], &drawn[i] + 4, &reference[i])) continue;
                ++differing;
                const Vector2 d{x + 0.5f - o.x, y + 0.5f - o.y};
                const float dist = d.magnitude(), a = Turn(d);
                const float toEdge = std::fabs(a - std::round(a / kStep) * kStep);
                EXPECT_TRUE(std::fabs(dist - R) < 1.5f || dist * toEdge < 1.2f || dist < 1.5f)
                    << x << "," << y << " at " << dist;
            }
        // The allowance grows with the outline and not with the area: for R = 60 it is 240 + 384 =
        // 624 pixels, while the 359-degree ring covers about 11,300.
        EXPECT_LT(differing, static_cast<int>(4 * R + 2 * 3.2f * R)) << "only the outline";
        // Inside the exact sector, away from its outline, every pixel is drawn.
        Color32 bg = Color32::From(cam->backgroundColor);
        int inside = 0, missed = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const Vector2 d{x + 0.5f - o.x, y + 0.5f - o.y};
                const float dist = d.magnitude(), a = Turn(d);
                // Leaves out everything beyond the rim, the crowded centre, and angles outside the
                // sweep or within 0.02 radians of its ends.
                if (dist > R - 0.01f || dist < 2 || a < 0.02f || a > sweep - 0.02f) continue;
                // Distance times angle is roughly the gap in pixels to a straight edge, so pixels
                // within 1.5 of either one are left out too.
                if (dist * a < 1.5f || dist * (sweep - a) < 1.5f) continue;
                ++inside;
                // A pixel still equal to the background was never drawn; a translucent ring would
                // have changed it as well.
                missed += Px(x, y) == bg;
            }
        // The 2-degree sector sweeps 0.035 radians, less than the two margins of 0.02 together, so
        // no pixel of it is counted and a minimum would be wrong there.
        if (c.degrees > 10) {
            EXPECT_GT(inside, 100);
        }
        EXPECT_EQ(missed, 0);
    }
}

TEST_F(SectorTest, AFanThatIsNoCircleIsDrawnTriangleByTriangle) {
    auto* obj = GameObject::Create("Square fan");
    auto mesh = Mesh::Create();
    // The rim points lie at 0.5 and about 0.707 from the centre in turn, so they fit no single
    // circle although the indices form a fan.
    mesh->SetVertices({{0, 0, 0}, {0.5f, 0, 0}, {0.5f, 0.5f, 0}, {0, 0.5f, 0}, {-0.5f, 0.5f, 0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3, 0, 3, 4});
    obj->AddComponent<MeshFilter>()->mesh = mesh;
    auto* mr = obj->AddComponent<MeshRenderer>();
    mr->color = {1, 0.2f, 0.2f, 0.8f};
    const auto& drawn = Render().GetRawTextureData();
    EXPECT_EQ(renderer_.stats().sectors, 0);
    // With no sector in play the frame must equal the reference exactly. The colour is
    // translucent, so a seam drawn twice would show.
    EXPECT_EQ(drawn, TriangleByTriangle(*mr));
}

TEST(RasterTest, DimsHeldBackBlendAsIfEachWentOnAtOnce) {
    // Dims with panels, glyphs and textured rects between and over them, as stacked dialogs
    // with their own dims draw: held back per tile, and drawn straight away.
    auto draw = [](r::Target& t) {
        r::Clear(t, {0.1f, 0.2f, 0.3f, 1});
        r::FillRect(t, {10, 10, 90, 60}, {0.9f, 0.5f, 0.1f, 1});
        auto tex = Texture2D::Create(8, 8, TextureFormat::RGB24);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                tex->SetPixel32(x, y, {uint8_t(x * 30), uint8_t(y * 30), 90});
        r::TexturedRect q{{120, 40, 70.3f, 50}, {0, 0, 1, 1}, tex.get(), Color::white()};
        r::DrawTexturedRect(t, q, r::Whole(t));  // covers its box opaque
        // The dims get stronger from layer to layer, with alpha going from 0.3 to 0.8. The panels
        // move on by 12 and 9 pixels each time, so parts of the older ones stay visible under
        // several dims.
        for (int layer = 0; layer < 11; ++layer) {
            r::FillRect(t, r::Whole(t), {0, 0, 0.05f * layer, 0.3f + 0.05f * layer});
            // Odd layers are opaque and hide what is beneath them, even ones let it through, so
            // held dims are met by both kinds of drawing.
            r::FillRect(t, {30 + layer * 12, 20 + layer * 9, 140 + layer * 12, 90 + layer * 9},
                        {0.2f, 0.8f, 0.4f, layer % 2 ? 1.0f : 0.6f});
            std::vector<uint8_t> glyph(9 * 7);
            // The product wraps at 256, as in 7 * 37 = 259, which becomes 3; this spreads the
            // coverage values from faint to strong.
            for (size_t i = 0; i < glyph.size(); ++i) glyph[i] = uint8_t(i * 37);
            r::DrawCoverage(t, glyph.data(), 9, 7, 9, 70 + layer * 20, 150, {1, 1, 1, 1},
                            r::Whole(t));
        }
        // Nothing is drawn over this last dim, so it may still be waiting when the scene is
        // finished.
        r::FillRect(t, r::Whole(t), {1, 1, 1, 0.25f});
    };
    Pixels held(300, 200), atOnce(300, 200);
    r::DeferredFills fills;
    r::Target th = held.target(&fills), ta = atOnce.target();
    draw(th);
    // Anything still held back is not in the pixels yet, so it must be flushed before the
    // comparison.
    fills.FlushAll(th);
    draw(ta);
    EXPECT_EQ(held.px, atOnce.px);
}

// Round sprites are anti-aliased discs on a transparent ground, sampled bilinear and clamped.
std::shared_ptr<Sprite> Disc(int size) {
    auto tex = Texture2D::Create(size, size);
    // Clamping keeps bilinear samples at the border from blending in texels of the opposite side.
    tex->wrapMode = TextureWrapMode::Clamp;
    const float c = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
            // Alpha falls from 1 to 0 across one texel at the rim. For size 16 the centre is 8: a
            // distance of 7.5 gives 1, 8 gives 0.5 and 8.5 gives 0.
            tex->SetPixel(x, y, {1, 1, 1, std::clamp(c - d + 0.5f, 0.0f, 1.0f)});
        }
    tex->Apply();
    return Sprite::Create(tex, {0, 0, float(size), float(size)});
}

TEST_F(RenderTest, RoundSpritesAreRoundAtTheirTopAndBottomEdges) {
    SetScreen(160, 120);
    auto* canvas = Canvas("Canvas");
    Fill("Bg", canvas)->AddComponent<Image>()->color = {0.1f, 0.1f, 0.2f, 1};
    for (int i = 0; i < 2; ++i) {
        // The boxes are centred at x 40 and 120 on the 160-pixel screen, and at half its height.
        auto* im = Box("Disc", canvas, {48, 48}, {-40.0f + 80 * i, 0})->AddComponent<Image>();
        im->sprite = Disc(i == 0 ? 16 : 40);  // drawn larger, and smaller, than the texture
        im->color = {0.3f, 0.6f, 1, 1};
    }
    const Texture2D& frame = Render();
    EXPECT_TRUE(MatchesGolden(frame, "round_sprites"));
    // The disc is as round at its top as at its bottom: its rows mirror each other.
    for (int disc = 0; disc < 2; ++disc) {
        // Half of 48 off each centre puts the left edges at 16 and 96, and (120 - 48) / 2 puts the
        // bottom at 36.
        const int x0 = 16 + 80 * disc, y0 = 36;  // the 48 x 48 box
        // Half the rows are enough, as each is paired with its mirror: row 0 with 47, down to row
        // 23 with 24. The tolerance of 2 leaves room for rounding in the blending.
        for (int row = 0; row < 24; ++row)
            for (int x = x0; x < x0 + 48; ++x)
                ASSERT_TRUE(Near(Px(x, y0 + row), Px(x, y0 + 47 - row), 2))
                    << "disc " << disc << " rows " << row << " and " << 47 - row << " at " << x;
    }
}

class FingerprintTest : public RenderTest {
protected:
    // Steps the world first, so a change made by the test is taken in, and then asks for the
    // fingerprint.
    uint64_t Print() {
        Step();
        return renderer_.Fingerprint();
    }
    // Renders without stepping, so the picture belongs to the same state as the last fingerprint.
    // The pixels are returned as a copy, which stays valid when the next frame is rendered.
    std::vector<uint8_t> Frame() { return renderer_.Render().GetRawTextureData(); }
};

TEST_F(FingerprintTest, EachVisibleChangeGivesANewFingerprintAndNothingElseDoes) {
    auto* camObj = GameObject::Create("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->rect().positionZ = -10;
    auto* cam = camObj->AddComponent<Camera>();
    auto* canvas = Canvas("Canvas");
    auto* panel = ColorBox(canvas, {300, 200}, {-100, 50}, {0.2f, 0.4f, 0.8f, 1});
    auto* group = canvas->AddComponent<CanvasGroup>();
    auto* label = Label(canvas, {400, 60}, {0, -200}, "Paused", 32);
    auto tex = Texture2D::Create(4, 4);
    tex->Apply();
    auto* raw = Box("Raw", canvas, {64, 64}, {300, 100})->AddComponent<RawImage>();
    raw->texture = tex;
    auto white = Texture2D::Create(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) white->SetPixel32(x, y, {255, 255, 255, 255});
    white->Apply();
    auto* spriteObj = GameObject::Create("Sprite");
    auto* sr = spriteObj->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Create(white, {0, 0, 4, 4});
    auto* meshObj = GameObject::Create("Mesh");
    auto mesh = Mesh::Create();
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh->SetTriangles({0, 1, 2});
    meshObj->AddComponent<MeshFilter>()->mesh = mesh;
    meshObj->AddComponent<MeshRenderer>();

    Color guiColor{0, 0.6f, 0, 1};
    std::string guiText = "GUI";
    // The callback holds guiColor and guiText by reference, so the changes below alter what it
    // draws without registering it again.
    ImmediateGui::Add(*sr, [&] {
        GUI::DrawRect({10, 10, 80, 30}, guiColor);
        GUI::DrawText({10, 50, 200, 30}, guiText, 16, Color::white(), TextAnchor::UpperLeft, false);
    });

    uint64_t last = Print();
    auto frame = Frame();
    // Print steps the world once more, so this also shows that time passing does not by itself
    // alter the fingerprint.
    EXPECT_EQ(Print(), last) << "a frame with nothing new";
    EXPECT_EQ(Frame(), frame);

    // The changes pile up and are not undone, so their order matters: those that alter the panel
    // come before the one that hides it, or they would change nothing on screen.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"image colour", [&] { panel->color.g = 0.5f; }},
        {"moved", [&] { panel->gameObject()->rect().anchoredPosition.x += 3; }},
        {"fading", [&] { panel->canvasRenderer().SetAlpha(0.5f); }},
        {"group alpha", [&] { group->alpha = 0.8f; }},
        {"hidden", [&] { panel->gameObject()->SetActive(false); }},
        {"text", [&] { label->text = "Resume"; }},
        {"texture pixels",
         [&] {
             // The texture object stays the same and just its contents change, so a fingerprint
             // built from the pointer alone would miss this.
             tex->SetPixel32(1, 1, {255, 0, 0, 255});
             tex->Apply();
         }},
        {"uv", [&] { raw->uvRect.x = 0.25f; }},
        {"sprite colour",
         [&] {
             sr->color = {1, 0, 0, 1};
         }},
        {"sprite moved", [&] { spriteObj->rect().anchoredPosition.y += 0.5f; }},
        {"gui colour", [&] { guiColor.r = 0.5f; }},
        {"gui text", [&] { guiText = "Immediate"; }},
        {"mesh",
         [&] {
             // Likewise the mesh is the same object with one corner moved.
             mesh->SetVertices({{0, 0, 0}, {1.5f, 0, 0}, {0, 1, 0}});
         }},
        {"camera moved", [&] { camObj->rect().anchoredPosition.x += 0.25f; }},
        {"camera size", [&] { cam->orthographicSize = 4; }},
        {"background",
         [&] {
             cam->backgroundColor = {0.5f, 0, 0, 1};
         }},
        {"screen size", [&] { SetScreen(1024, 600); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        // The fingerprint is taken before the frame is drawn, as it has to tell whether drawing is
        // needed at all.
        const uint64_t now = Print();
        EXPECT_NE(now, last) << what;
        const auto drawn = Frame();
        // Guards the list itself: a change that left the picture alone would make the new
        // fingerprint above meaningless.
        EXPECT_NE(drawn, frame) << what << " draws something else too";
        // Another step without a change must give the same value, so a change counts once and not
        // on every frame after it.
        EXPECT_EQ(Print(), now) << what << ": stable once done";
        // Each change is measured against the state just before it, not against the first frame.
        last = now;
        frame = drawn;
    }
}

}  // namespace
}  // namespace vh::test
