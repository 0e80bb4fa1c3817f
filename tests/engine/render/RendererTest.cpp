/*
 * Checks the software renderer by drawing small scenes and probing pixels whose colours can be
 * worked out by hand. They cover image shaders, blending, clipping, fills, UV wrapping, world
 * sprites and meshes, camera effects, missing fonts and PNG output. Most tests build objects, call
 * Render and read single pixels with Px, often changing the same objects and drawing again; one
 * draws each scene with two renderers and compares all bytes. Canvas positions count from the
 * screen's centre, while Px counts from the bottom-left corner, so expected pixels are the half
 * size plus the offset.
 */
#include <cmath>

#include "engine/core/Log.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/ScreenShaders.h"
#include "engine/gfx/Transform.h"
#include "engine/gfx/render/Fonts.h"
#include "engine/ui/Canvas.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/engine/render/RenderScenes.h"

namespace vh::test {
namespace {

using namespace engine;

// What a pixel holds when nothing was drawn there and no camera gave another background. The alpha
// is 255 because EXPECT_EQ is used with this colour.
constexpr Color32 kBlack{0, 0, 0, 255};

class RendererTest : public RenderTest {
protected:
    // A camera looking at the origin, 100 pixels a unit on a 720-pixel-high screen.
    Camera* MainCamera(Color background = Color::black()) {
        auto* go = GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        auto* cam = go->AddComponent<Camera>();
        // The orthographic size is half the visible height, so 7.2 units fill the screen: 720 /
        // 7.2 = 100 pixels a unit. On a screen 100 pixels high a unit is only about 14.
        cam->orthographicSize = 3.6f;
        cam->backgroundColor = background;
        // Moves the camera back from the plane z = 0, where the sprites and meshes of these tests
        // lie.
        go->rect().positionZ = -10;
        return cam;
    }
    // A sprite renderer with a one-colour sprite of size units at world position pos.
    SpriteRenderer* Square(Vector2 pos, float size, Color32 c, int order) {
        auto tex = Texture2D::Create(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) tex->SetPixel32(x, y, c);
        tex->Apply();
        auto* go = GameObject::Create("Square");
        go->rect().anchoredPosition = pos;
        auto* sr = go->AddComponent<SpriteRenderer>();
        // The last argument is pixels per unit: for size 2 it is 4 / 2 = 2, so the 4 texels span 2
        // units. The pivot in the middle makes pos the centre of the square. The size must not be
        // zero.
        sr->sprite = Sprite::Create(tex, {0, 0, 4, 4}, {0.5f, 0.5f}, 4 / size);
        sr->sortingOrder = order;
        return sr;
    }
    static std::shared_ptr<Texture2D> Stripes(int w, int h, TextureFormat f) {
        auto tex = Texture2D::Create(w, h, f);
        // Red rises with x and blue with y, so a shifted sample shows; green flips from texel to
        // texel, so wrong filtering shows. With alpha the columns cycle through 64, 144 and 224.
        // Both sizes must be at least 2, because the ramps divide by w - 1 and h - 1.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                tex->SetPixel32(
                    x, y,
                    {static_cast<uint8_t>(x * 255 / (w - 1)),
                     static_cast<uint8_t>((x + y) % 2 ? 220 : 30),
                     static_cast<uint8_t>(y * 255 / (h - 1)),
                     static_cast<uint8_t>(f == TextureFormat::RGBA32 ? 64 + (x % 3) * 80 : 255)});
        tex->Apply();
        return tex;
    }
};

// The row kernels draw the screen shaders (and shaders without a program) exactly as the
// per-pixel programs do, for both samplings, both formats, a tint, wrapping UVs and a
// rectangle off the pixel grid.
TEST_F(RendererTest, KernelsAgreeWithThePixelPrograms) {
    SetScreen(400, 300);
    const char* shaders[] = {ScreenShaders::kNormal, ScreenShaders::kNormalPixelPerfect,
                             ScreenShaders::kScanlines, ScreenShaders::kScanlinesPixelPerfect,
                             Shaders::kUIDefault};
    auto* canvas = Canvas("Canvas");
    auto* raw = Box("Raw", canvas, {333.3f, 211.7f}, {3.37f, -5.61f})->AddComponent<RawImage>();
    // U runs from -0.3 to 1.4, past both ends of the texture, so Repeat and Clamp give different
    // pictures. V stays inside, from 0.1 to 0.95.
    raw->uvRect = {-0.3f, 0.1f, 1.7f, 0.85f};
    raw->color = {0.9f, 0.7f, 1.0f, 0.8f};
    // This renderer, with its option off, draws through the per-pixel programs and serves as the
    // reference for renderer_.
    SoftwareRenderer reference(SoftwareRenderer::Options{false});
    for (const char* name : shaders)
        for (FilterMode filter : {FilterMode::Point, FilterMode::Bilinear})
            for (TextureFormat format : {TextureFormat::RGB24, TextureFormat::RGBA32})
                for (TextureWrapMode wrap : {TextureWrapMode::Repeat, TextureWrapMode::Clamp}) {
                    // Names the combination in a failure; there are 5 * 2 * 2 * 2 = 40 of them.
                    SCOPED_TRACE(std::string(name) +
                                 (filter == FilterMode::Point ? " point" : " bilinear") +
                                 (format == TextureFormat::RGB24 ? " rgb" : " rgba") +
                                 (wrap == TextureWrapMode::Clamp ? " clamp" : " repeat"));
                    raw->texture = Stripes(37, 23, format);
                    raw->texture->filterMode = filter;
                    raw->texture->wrapMode = wrap;
                    raw->material = Material::Create(Shader::Find(name));
                    // The world is stepped once for both renderers, so they draw the same state.
                    // Calling the fixture's Render here would step it separately from the
                    // reference.
                    Step();
                    const auto& fast = renderer_.Render().GetRawTextureData();
                    const auto& slow = reference.Render().GetRawTextureData();
                    // Has to stop the test on failure, because the loop below indexes both buffers
                    // with the first one's size.
                    ASSERT_EQ(fast.size(), slow.size());
                    int worst = 0;
                    for (size_t i = 0; i < fast.size(); ++i)
                        worst = std::max(worst, std::abs(int(fast[i]) - int(slow[i])));
                    // Agreement means within 3 levels in every byte, alpha included, which leaves
                    // room for rounding but not for a wrong texel.
                    EXPECT_LE(worst, 3);
                }
}

TEST_F(RendererTest, CanvasGroupsFadesAndOverlaysBlendOverWhatIsBelow) {
    SetScreen(200, 100);
    auto* canvas = Canvas("Canvas");
    // Created first, so it lies under everything that follows.
    Fill("White", canvas)->AddComponent<Image>()->color = Color::white();
    // Dim overlay at 0.85 over white: 15% of white is left.
    ColorBox(canvas, {20, 20}, {-80, 0}, {0, 0, 0, 0.85f});
    // Half-transparent black in a group at 0.5: a quarter darker.
    auto* group = Box("Group", canvas, {20, 20}, {-40, 0});
    // The group's 0.5 multiplies the box's own 0.5, so the black covers 0.25.
    group->AddComponent<CanvasGroup>()->alpha = 0.5f;
    ColorBox(group, {20, 20}, {0, 0}, {0, 0, 0, 0.5f});
    // Nested groups multiply; a group that ignores its parents starts afresh.
    auto* inner = Box("Inner", group, {20, 20}, {40, 0});
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    ColorBox(inner, {20, 20}, {0, 0}, {0, 0, 0, 1});
    auto* fresh = Box("Fresh", group, {20, 20}, {80, 0});
    auto* fg = fresh->AddComponent<CanvasGroup>();
    fg->alpha = 0.5f;
    // Without this flag the parent's 0.5 would apply too and the box would come out at 191 and not
    // at 128.
    fg->ignoreParentGroups = true;
    ColorBox(fresh, {20, 20}, {0, 0}, {0, 0, 0, 1});
    // A renderer fade (CrossFadeAlpha) multiplies too.
    auto* faded = ColorBox(canvas, {20, 20}, {80, 0}, {0, 0, 0, 1});
    // A duration of 0 puts the fade in force at once, so the single Render below already shows it.
    faded->CrossFadeAlpha(0.25f, 0, true);
    Render();
    EXPECT_TRUE(Near(Px(20, 50), {38, 38, 38}));     // 255 * 0.15
    EXPECT_TRUE(Near(Px(60, 50), {191, 191, 191}));  // 255 * (1 - 0.25)
    EXPECT_TRUE(Near(Px(100, 50), {191, 191, 191}));
    EXPECT_TRUE(Near(Px(140, 50), {128, 128, 128}));
    EXPECT_TRUE(Near(Px(180, 50), {191, 191, 191}));
    // Row 95 lies above all the boxes, which cover rows 40 to 59, so the white must be untouched.
    EXPECT_EQ(Px(20, 95), (Color32{255, 255, 255, 255}));
}

TEST_F(RendererTest, RectMaskClipsItsChildren) {
    SetScreen(100, 100);
    auto* canvas = Canvas("Canvas");
    // The mask covers pixels 30 to 69 in both directions. Its near edge is inside and its far edge
    // outside: column 30 is drawn, column 29 and row 70 are not.
    auto* mask = Box("Mask", canvas, {40, 40}, {0, 0});
    mask->AddComponent<RectMask2D>();
    // The child alone would cover 5 to 94, so the black pixels at (10, 10) and (29, 50) are black
    // only because of the mask.
    ColorBox(mask, {90, 90}, {0, 0}, {1, 0, 0, 1});
    Render();
    EXPECT_EQ(Px(50, 50), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(Px(30, 50), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(Px(29, 50), kBlack);
    EXPECT_EQ(Px(50, 70), kBlack);
    EXPECT_EQ(Px(10, 10), kBlack);
}

// What origin means depends on the method: 0 is the left for Horizontal but the bottom for
// Radial360, where 2 is the top.
struct FillCase {
    const char* name;
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    std::vector<std::pair<Vector2, bool>> probes;  // point in the 100 x 100 rect, drawn?
};

TEST_F(RendererTest, FilledImagesShowTheirShare) {
    // Screen, canvas and image are all 100 x 100, so the probe points are both places in the image
    // and pixels.
    SetScreen(100, 100);
    // The linear probes sit close to the edge: 0.3 from the left ends at 30, between 29 and 31.
    // Three quarters clockwise from the bottom cover left, top and upper right, and miss the lower
    // right. Radial 90 turns about the corner: a third is about 30 degrees from the vertical,
    // which takes in (10, 90) at 6 degrees but not (50, 50) at 45.
    const std::vector<FillCase> cases = {
        {"horizontal left",
         Image::FillMethod::Horizontal,
         0,
         true,
         0.3f,
         {{{10, 50}, true}, {{29, 50}, true}, {{31, 50}, false}, {{90, 50}, false}}},
        {"horizontal right",
         Image::FillMethod::Horizontal,
         1,
         true,
         0.3f,
         {{{10, 50}, false}, {{69, 50}, false}, {{71, 50}, true}}},
        {"vertical top",
         Image::FillMethod::Vertical,
         1,
         true,
         0.5f,
         {{{50, 90}, true}, {{50, 10}, false}}},
        {"radial 360 from the top, clockwise, a quarter",
         Image::FillMethod::Radial360,
         2,
         true,
         0.25f,
         {{{75, 75}, true}, {{25, 75}, false}, {{75, 25}, false}, {{25, 25}, false}}},
        {"radial 360 from the top, counter-clockwise, a quarter",
         Image::FillMethod::Radial360,
         2,
         false,
         0.25f,
         {{{25, 75}, true}, {{75, 75}, false}}},
        {"radial 360 from the bottom, three quarters",
         Image::FillMethod::Radial360,
         0,
         true,
         0.75f,
         {{{25, 25}, true}, {{25, 75}, true}, {{75, 75}, true}, {{75, 25}, false}}},
        {"radial 180 from the bottom, half",
         Image::FillMethod::Radial180,
         0,
         true,
         0.5f,
         {{{20, 40}, true}, {{80, 40}, false}}},
        {"radial 90 from the bottom-left, a third",
         Image::FillMethod::Radial90,
         0,
         true,
         0.33f,
         {{{10, 90}, true}, {{90, 10}, false}, {{50, 50}, false}}},
        {"nothing", Image::FillMethod::Radial360, 0, true, 0.0f, {{{50, 50}, false}}},
    };
    auto* canvas = Canvas("Canvas");
    // Pure green over black, so a green channel of 255 tells drawn from not drawn in the probes.
    auto* im = ColorBox(canvas, {100, 100}, {0, 0}, {0, 1, 0, 1});
    im->type = Image::Type::Filled;
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One image serves all the cases, so each case has to set all four fill properties or it
        // would inherit some from the case before.
        im->fillMethod = c.method;
        im->fillOrigin = c.origin;
        im->fillClockwise = c.clockwise;
        im->SetFillAmount(c.amount);
        Render();
        for (auto& [p, drawn] : c.probes)
            EXPECT_EQ(Px(static_cast<int>(p.x), static_cast<int>(p.y)).g == 255, drawn)
                << "at " << p.x << ", " << p.y;
    }
}

TEST_F(RendererTest, RawImageUvRectAndWrapModes) {
    SetScreen(100, 10);
    auto tex = Texture2D::Create(2, 1, TextureFormat::RGB24);
    tex->SetPixel32(0, 0, {255, 0, 0});
    tex->SetPixel32(1, 0, {0, 255, 0});
    tex->filterMode = FilterMode::Point;
    tex->Apply();
    auto* canvas = Canvas("Canvas");
    auto* raw = Fill("Raw", canvas)->AddComponent<RawImage>();
    raw->texture = tex;
    const Color32 red{255, 0, 0, 255}, green{0, 255, 0, 255};

    // The texture is two texels wide, so U from 0.5 to 1 is the green texel alone, stretched over
    // the whole screen.
    raw->uvRect = {0.5f, 0, 0.5f, 1};  // the right half only
    Render();
    EXPECT_EQ(Px(5, 5), green);
    EXPECT_EQ(Px(95, 5), green);

    // A width of 2 puts four texels over 100 pixels, 25 columns each, and the probes lie well
    // inside each band.
    raw->uvRect = {0, 0, 2, 1};  // repeat: red green red green
    tex->wrapMode = TextureWrapMode::Repeat;
    Render();
    EXPECT_EQ(Px(10, 5), red);
    EXPECT_EQ(Px(35, 5), green);
    EXPECT_EQ(Px(60, 5), red);
    EXPECT_EQ(Px(85, 5), green);

    // uvRect is still two textures wide, so only the wrap mode has changed. Beyond U = 1 the last
    // texel is held, which turns the third band from red to green.
    tex->wrapMode = TextureWrapMode::Clamp;  // clamp: red, then green to the end
    Render();
    EXPECT_EQ(Px(10, 5), red);
    EXPECT_EQ(Px(60, 5), green);
    EXPECT_EQ(Px(85, 5), green);
}

// With the pixel-perfect shaders the picture's corners land on whole pixels, so an exact
// integer scale gives every texel the same number of columns even from a half-pixel offset.
TEST_F(RendererTest, PixelPerfectShadersSnapToWholePixels) {
    SetScreen(700, 10);
    auto tex = Texture2D::Create(320, 1, TextureFormat::RGB24);
    // Even texels are blue and not black, so the picture's first column can be told from the empty
    // background.
    for (int x = 0; x < 320; ++x)
        tex->SetPixel32(x, 0, x % 2 ? Color32{255, 255, 255} : Color32{0, 0, 255});
    tex->filterMode = FilterMode::Point;
    tex->Apply();
    auto* canvas = Canvas("Canvas");
    auto* go = Box("Raw", canvas, {640, 10}, {0, 0});
    // Anchors and pivot at the left edge make anchoredPosition.x the left edge itself. 20.5 snaps
    // to 21, and with 640 pixels of width the picture ends before 661.
    go->rect().anchorMin = go->rect().anchorMax = {0, 0.5f};
    go->rect().pivot = {0, 0.5f};
    go->rect().anchoredPosition = {20.5f, 0};
    auto* raw = go->AddComponent<RawImage>();
    raw->texture = tex;
    raw->material = Material::Create(Shader::Find(ScreenShaders::kNormalPixelPerfect));
    Render();
    EXPECT_EQ(Px(20, 5), kBlack);  // before the snapped left edge (21)
    int run = 0, runs = 0;
    for (int x = 21; x < 661; ++x) {
        Color32 here = Px(x, 5), prev = Px(x - 1, 5);
        // The first column is skipped, because its neighbour at 20 is background and that change
        // would be counted as a texel edge.
        if (x > 21 && !(here == prev)) {
            EXPECT_EQ(run, 2) << "texel column ending at pixel " << x;
            run = 0;
            ++runs;
        }
        ++run;
    }
    // 320 texels have 319 edges between them. The last run is not measured in the loop, but 319
    // runs of 2 take 638 of the 640 pixels, which leaves 2 for it.
    EXPECT_EQ(runs, 319);
    EXPECT_EQ(Px(661, 5), kBlack);
}

TEST_F(RendererTest, ScanlinesDarkenTheLowerPartOfEachTextureRow) {
    SetScreen(40, 40);
    auto tex = Texture2D::Create(1, 4, TextureFormat::RGB24);
    for (int y = 0; y < 4; ++y) tex->SetPixel32(0, y, {200, 200, 200});
    tex->filterMode = FilterMode::Point;
    tex->Apply();
    auto* canvas = Canvas("Canvas");
    auto* raw = Fill("Raw", canvas)->AddComponent<RawImage>();
    raw->texture = tex;
    raw->material = Material::Create(Shader::Find(ScreenShaders::kScanlines));
    Render();
    // Ten screen rows a texture row: the lowest three of them (centres below 0.35) dark.
    const uint8_t dark = static_cast<uint8_t>(std::lround(200 * ScreenShaders::kScanlineLevel));
    // In each group of ten rows the centres are at 0.05, 0.15, 0.25, 0.35 and so on. Row 3 falls
    // exactly on the limit, where rounding could decide either way, so rows 2 and 4 are probed.
    for (int row = 0; row < 4; ++row) {
        EXPECT_NEAR(Px(20, row * 10).r, dark, 2);
        EXPECT_NEAR(Px(20, row * 10 + 2).r, dark, 2);
        EXPECT_EQ(Px(20, row * 10 + 4).r, 200);
        EXPECT_EQ(Px(20, row * 10 + 9).r, 200);
    }
}

// Sprites and meshes draw through the main camera by sorting order, together with the canvas
// that renders through that camera; overlay canvases come last.
TEST_F(RendererTest, WorldAndCameraCanvasesSortTogetherOverlayOnTop) {
    Camera* cam = MainCamera({0.2f, 0.2f, 0.2f, 1});
    const Color32 red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255};
    Square({0, 0}, 2, red, 5);    // covers pixels 540..740, 260..460
    // Its centre is at pixel 740, so it covers columns 640 to 839 and shares 640 to 739 with the
    // red square.
    Square({1, 0}, 2, blue, -1);  // under red despite coming later
    auto* camCanvas = Canvas("CameraCanvas", 2);
    // The namespace is needed because the fixture's Canvas helper hides the type's name.
    camCanvas->GetComponent<engine::Canvas>()->renderMode = RenderMode::ScreenSpaceCamera;
    camCanvas->GetComponent<engine::Canvas>()->worldCamera = cam;
    ColorBox(camCanvas, {100, 100}, {160, 0}, {0, 1, 0, 1});  // 750..850: over blue only
    ColorBox(camCanvas, {40, 40}, {0, 0}, {0, 1, 0, 1});      // under red (order 2 < 5)
    // The order of -100 is lower than that of everything else, yet the box shows over the red
    // square of order 5: an overlay canvas is drawn last whatever its number.
    auto* overlay = Canvas("Overlay", -100);
    ColorBox(overlay, {20, 20}, {-60, 0}, {1, 1, 1, 1});  // over everything
    Render();
    EXPECT_EQ(Px(0, 0), (Color32{51, 51, 51, 255}));
    EXPECT_EQ(Px(640, 360), red);
    EXPECT_EQ(Px(760, 300), blue);  // blue shows beside red
    EXPECT_EQ(Px(800, 360), green);
    EXPECT_EQ(Px(580, 360), (Color32{255, 255, 255, 255}));
    // Counts the two squares; the canvas drawn through the camera is not a world item.
    EXPECT_EQ(renderer_.stats().worldItems, 2);
}

TEST_F(RendererTest, SpritesFlipRotateAndFollowTheCamera) {
    Camera* cam = MainCamera();
    auto tex = Texture2D::Create(2, 1, TextureFormat::RGB24);
    tex->SetPixel32(0, 0, {255, 0, 0});
    tex->SetPixel32(1, 0, {0, 255, 0});
    tex->filterMode = FilterMode::Point;
    tex->Apply();
    auto* go = GameObject::Create("Sprite");
    auto* sr = go->AddComponent<SpriteRenderer>();
    // At half a texel per unit the 2 x 1 texture is 4 x 2 units, which covers columns 440 to 839
    // and rows 260 to 459.
    sr->sprite = Sprite::Create(tex, {0, 0, 2, 1}, {0.5f, 0.5f}, 1.0f / 2);  // 4 x 2 units
    Render();
    EXPECT_EQ(Px(500, 360).r, 255);  // red on the left
    EXPECT_EQ(Px(780, 360).g, 255);
    sr->flipX = true;
    Render();
    EXPECT_EQ(Px(500, 360).g, 255);
    EXPECT_EQ(Px(780, 360).r, 255);
    // Undone before the rotation; with the flip left on, red would end up at the top.
    sr->flipX = false;
    // A positive angle turns counter-clockwise. The sprite now covers columns 540 to 739 and rows
    // 160 to 559, so pixel (500, 360), red at first, is empty.
    go->rect().rotationZ = 90;  // left half now points down
    Render();
    EXPECT_EQ(Px(640, 200).r, 255);
    EXPECT_EQ(Px(640, 520).g, 255);
    EXPECT_EQ(Px(500, 360), kBlack);
    // Moving the camera right moves the picture left.
    go->rect().rotationZ = 0;
    // One unit is 100 pixels, so the sprite now covers columns 340 to 739, with red up to 539.
    cam->gameObject()->rect().anchoredPosition = {1, 0};
    Render();
    EXPECT_EQ(Px(420, 360).r, 255);
    EXPECT_EQ(Px(330, 360), kBlack);  // the left edge moved from 440 to 340
}

TEST_F(RendererTest, MeshesBlendVertexColoursWithoutSeams) {
    MainCamera();
    auto* go = GameObject::Create("Ring");
    auto mesh = Mesh::Create();
    mesh->SetVertices({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
    // The triangles share the edge from vertex 0 to vertex 2, the diagonal from bottom left to top
    // right.
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    // Half-transparent corners make double drawing visible: one layer of red over black gives 128,
    // two would give 191 and a gap 0.
    mesh->SetColors({{1, 1, 1, 0.5f}, {1, 1, 1, 0.5f}, {1, 1, 1, 0.5f}, {1, 1, 1, 0.5f}});
    go->AddComponent<MeshFilter>()->mesh = mesh;
    go->AddComponent<MeshRenderer>()->color = {1, 0, 0, 1};
    Render();
    // Every pixel of the square, the shared diagonal included, is drawn once.
    for (int i = 545; i < 735; i += 7) {
        EXPECT_TRUE(Near(Px(i, i - 280), {128, 0, 0})) << i << ": " << Px(i, i - 280);
        EXPECT_TRUE(Near(Px(i, 1000 - i), {128, 0, 0}));
    }
    EXPECT_EQ(Px(530, 360), kBlack);
}

// An image effect with a result that is easy to predict. Being a component, it takes effect by
// being added to the camera's object.
class InvertEffect : public Component, public ImageEffect {
public:
    void OnRenderImage(Texture2D& src, Texture2D& dst) override {
        // The effect itself gives dst its size, and has to do so before it writes pixels at src's
        // coordinates.
        dst.Reinitialize(src.width(), src.height());
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x) {
                Color32 c = src.GetPixel32(x, y);
                dst.SetPixel32(x, y,
                               {uint8_t(255 - c.r), uint8_t(255 - c.g), uint8_t(255 - c.b), 255});
            }
    }
};

// Runs the CRT shader as an image effect. The material is made for each call, and m keeps it alive
// until Blit returns.
class CrtEffect : public Component, public ImageEffect {
public:
    void OnRenderImage(Texture2D& src, Texture2D& dst) override {
        auto m = Material::Create(Shader::Find(ScreenShaders::kCRTSimple));
        Graphics::Blit(src, dst, m.get());
    }
};

TEST_F(RendererTest, CameraImageEffectsApplyToWhatTheCameraDrew) {
    SetScreen(200, 100);
    Camera* cam = MainCamera({0.2f, 0.2f, 0.2f, 1});
    cam->gameObject()->AddComponent<InvertEffect>();
    auto* overlay = Canvas("Overlay");
    ColorBox(overlay, {20, 20}, {0, 0}, {1, 0, 0, 1});
    Render();
    EXPECT_TRUE(renderer_.stats().imageEffects);
    // The background 0.2 is 51 as a byte, and 255 - 51 = 204.
    EXPECT_EQ(Px(5, 5), (Color32{204, 204, 204, 255}));
    EXPECT_EQ(Px(100, 50), (Color32{255, 0, 0, 255}));  // the overlay is not inverted

    // Switched off so that the CRT effect works alone on the white background; any difference in
    // brightness below then comes from its shader.
    cam->gameObject()->GetComponent<InvertEffect>()->SetEnabled(false);
    cam->gameObject()->AddComponent<CrtEffect>();
    cam->backgroundColor = Color::white();
    Render();
    // The CRT look: every other row darker, darker towards the corners.
    EXPECT_GT(Px(150, 40).r, Px(150, 41).r);
    // Rows 50 and 2 are both even, so the row pattern does not enter into this comparison. Column
    // 150 is clear of the overlay box, which covers 90 to 109.
    EXPECT_GT(Px(150, 50).r, Px(2, 2).r);
}

TEST_F(RendererTest, NoFontMeansALogLineAndNoText) {
    TempDir empty;
    LogCapture log;
    // The search folders are shared by the whole process, so they are set before the first Render
    // and put back below.
    Fonts::SetSearchFolders({empty.path().string()});
    SetScreen(200, 100);
    auto* canvas = Canvas("Canvas");
    Label(canvas, {200, 100}, {0, 0}, "Hello", 40);
    Render();
    EXPECT_TRUE(log.Contains("text: no font found"));
    EXPECT_EQ(renderer_.stats().texts, 0);
    // The middle row crosses the place where the label would be, so any drawn letters would be
    // hit.
    for (int x = 0; x < 200; x += 3) EXPECT_EQ(Px(x, 50), kBlack);
    // Has to run before the test ends, or later tests would look for fonts in the empty folder.
    // The checks above are EXPECT and not ASSERT, so a failure among them does not skip this line.
    Fonts::SetSearchFolders({});
    // With a font on the machine the same label is drawn without being rebuilt, so the earlier
    // failure has not stuck to it.
    if (Fonts::Instance().available()) {
        Render();
        EXPECT_EQ(renderer_.stats().texts, 1);
    }
}

TEST_F(RendererTest, FrameFollowsTheScreenSizeAndWritesPng) {
    SetScreen(64, 48);
    auto* canvas = Canvas("Canvas");
    ColorBox(canvas, {10, 10}, {0, 0}, {0, 0, 1, 1});
    EXPECT_EQ(Render().width(), 64);
    // The same renderer is used again, so its frame has to take a new size and not keep the first
    // one.
    SetScreen(96, 40);
    EXPECT_EQ(Render().width(), 96);
    EXPECT_EQ(renderer_.frame().height(), 40);
    std::string error;
    auto path = *data_ / "shot.png";
    // Stops the test on failure, because the file is read and dereferenced on the next line.
    ASSERT_TRUE(renderer_.WritePNG(path.string(), &error)) << error;
    auto decoded = ImageConversion::Decode(*Files::ReadAll(path));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 96);
    // A plain file is put where the next path needs a folder, so writing file/x.png has to fail,
    // and the test asks for both a false result and an error text.
    ASSERT_TRUE(Files::WriteAtomic(*data_ / "file", std::string("x")));
    EXPECT_FALSE(renderer_.WritePNG((*data_ / "file/x.png").string(), &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vh::test
