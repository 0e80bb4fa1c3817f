/*
 * Checks the data and arithmetic behind drawing: sprites, materials, shaders, meshes, cameras and
 * world placement. Most tests use numbers that can be worked out by hand and compare points
 * through Near; the shader tests run textures of one or two pixels and read the results back.
 * Screen size and the shader table are reached through static calls and outlive a test, so tests
 * that depend on either set it up first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Transform.h"
#include "engine/io/Device.h"
#include "engine/io/Resources.h"
#include "tests/engine/gfx/GfxDataTest.h"

using namespace engine;

namespace {

using AssetTest = gfx_test::GfxDataTest;

// Compares axis by axis with a strict less-than, so a difference of exactly eps, or a NaN, counts
// as not near. Results built from many rotations pass a wider eps.
bool Near(Vector3 a, Vector3 b, float eps = 1e-3f) {
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.z - b.z) < eps;
}

TEST_F(AssetTest, SpritesCoverTheirTextureRect) {
    auto tex = Texture2D::Create(64, 32);
    // 40 + 32 = 72 runs past the width of 64.
    EXPECT_FALSE(Sprite::Create(tex, {40, 0, 32, 32})) << "rect past the texture";
    EXPECT_FALSE(Sprite::Create(nullptr, {0, 0, 1, 1}));
    // The last argument is the number of pixels to a unit, which may not be zero.
    EXPECT_FALSE(Sprite::Create(tex, {0, 0, 8, 8}, {0.5f, 0.5f}, 0));

    auto s = Sprite::Create(tex, {32, 0, 32, 32}, {0, 0}, 100);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->pivot(), (Vector2{0, 0}));
    // The pivot puts the local origin at the rect's corner. 32 pixels at 100 a unit are 0.32 wide,
    // so the centre lies at 0.16.
    EXPECT_TRUE(Near(s->bounds().center, {0.16f, 0.16f, 0}));
    // In texture fractions: x starts at 32/64 and spans 32/64, and y covers the full 32/32.
    EXPECT_EQ(s->uvRect(), (Rect{0.5f, 0, 0.5f, 1}));

    auto loaded = Sprite::Load("Textures/checker");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->name, "checker");
    EXPECT_EQ(loaded->rect(), (Rect{0, 0, 4, 3}));
    EXPECT_EQ(loaded->normalizedPivot(), (Vector2{0.5f, 0.5f}));
}

TEST_F(AssetTest, MaterialsLoadByNameAndRefuseBadFiles) {
    auto m = Material::Load("Materials/Gray");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name, "Gray");
    ASSERT_TRUE(m->shader);
    EXPECT_EQ(m->shader->name(), "UI/Grayscale");
    EXPECT_EQ(m->color(), (Color{1, 0.5f, 0.25f, 1}));
    EXPECT_FLOAT_EQ(m->GetFloat("_Amount"), 0.5f);
    ASSERT_TRUE(m->mainTexture());
    EXPECT_EQ(m->mainTexture()->width(), 4);

    vh::test::LogCapture log;
    EXPECT_FALSE(Material::Load("Materials/Missing"));
    EXPECT_FALSE(Material::Load("Materials/BadShader"));
    EXPECT_TRUE(log.Contains("No/Such/Shader"));
    EXPECT_FALSE(Material::Load("Materials/BadNumber"));
    std::string err;
    // Parse reports its reason through err; this text sets a value but names no shader.
    EXPECT_FALSE(Material::Parse("float _X 1\n", "NoShader", &err));
    EXPECT_NE(err.find("no shader"), std::string::npos);
}

TEST_F(AssetTest, ShadersByNameAndBlitThroughAMaterial) {
    EXPECT_TRUE(Shader::Find("Custom/CRTSimple"));
    EXPECT_TRUE(Shader::Find("UI/Default"));
    EXPECT_FALSE(Shader::Find("Custom/Unknown"));
    Shader* inv = Shader::Register("Test/Invert");
    EXPECT_EQ(Shader::Register("Test/Invert"), inv) << "registering twice gives the same shader";
    // The program works on one texel at a time with channels from 0 to 1, and passes alpha
    // through.
    inv->SetProgram([](const ShadeInput& in) {
        return Color{1 - in.texel.r, 1 - in.texel.g, 1 - in.texel.b, in.texel.a};
    });

    Texture2D src(2, 1, TextureFormat::RGBA32);
    src.SetPixel32(0, 0, Color32(255, 0, 0));
    src.SetPixel32(1, 0, Color32(0, 0, 255));
    Texture2D dst(8, 8);

    Material invert(inv);
    Graphics::Blit(src, dst, &invert);
    // The target began at 8x8; the blit gave it the source's size.
    ASSERT_EQ(dst.width(), 2);
    EXPECT_EQ(dst.GetPixel32(0, 0), Color32(0, 255, 255));

    Material gray(Shader::Find(Shaders::kUIGrayscale));
    Graphics::Blit(src, dst, &gray);
    EXPECT_EQ(dst.GetPixel32(0, 0), Color32(76, 76, 76));  // 0.299 x 255
    Graphics::Blit(src, dst);
    EXPECT_EQ(dst.GetPixel32(1, 0), Color32(0, 0, 255));
}

// Finds its shader by name on each call, so a test must register "Test/Invert" before this effect
// runs.
struct Invert : Component, ImageEffect {
    void OnRenderImage(Texture2D& s, Texture2D& d) override {
        Material m(Shader::Find("Test/Invert"));
        Graphics::Blit(s, d, &m);
    }
};
struct Gray : Component, ImageEffect {
    void OnRenderImage(Texture2D& s, Texture2D& d) override {
        Material m(Shader::Find(Shaders::kUIGrayscale));
        Graphics::Blit(s, d, &m);
    }
};

TEST_F(AssetTest, CameraRunsItsImageEffectsInOrder) {
    Shader::Register("Test/Invert")->SetProgram([](const ShadeInput& in) {
        return Color{1 - in.texel.r, 1 - in.texel.g, 1 - in.texel.b, in.texel.a};
    });
    auto* go = GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    auto* cam = go->AddComponent<Camera>();
    Step();
    EXPECT_EQ(Camera::main(), cam);

    Texture2D src(1, 1), dst(1, 1);
    src.SetPixel32(0, 0, Color32(255, 0, 0));
    cam->RenderImageEffects(src, dst);
    EXPECT_EQ(dst.GetPixel32(0, 0), Color32(255, 0, 0)) << "no effect: a copy";

    auto* invert = go->AddComponent<Invert>();
    go->AddComponent<Gray>();
    cam->RenderImageEffects(src, dst);
    // Green and blue weigh 0.587 + 0.114 = 0.701, and 0.701 x 255 = 178.8, which rounds to 179.
    EXPECT_EQ(dst.GetPixel32(0, 0), Color32(179, 179, 179)) << "inverted (0,1,1), then grey";
    // A disabled effect is skipped, which leaves the grey of pure red: 0.299 x 255 = 76.
    invert->SetEnabled(false);
    cam->RenderImageEffects(src, dst);
    EXPECT_EQ(dst.GetPixel32(0, 0), Color32(76, 76, 76));

    go->SetActive(false);
    Step();
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(AssetTest, OrthographicCameraMapsScreenAndWorld) {
    Screen::SetSize(1280, 720);
    auto* go = GameObject::Create("cam");
    go->rect().SetLocalPosition({2, 1, -10});
    auto* cam = go->AddComponent<Camera>();
    // Half the visible height in units: 720 pixels show 10 units, or 72 pixels a unit.
    cam->orthographicSize = 5;
    EXPECT_TRUE(Near(cam->ScreenToWorldPoint({640, 360, 10}), {2, 1, 0}));
    // The top edge lies 5 units above the camera's y of 1. The z of 10 is the distance in front of
    // the camera, so -10 + 10 = 0.
    EXPECT_TRUE(Near(cam->ScreenToWorldPoint({640, 720, 10}), {2, 6, 0}));
    // Half the width is 5 x 1280 / 720 = 8.89 units, so the left edge is at about -6.89.
    EXPECT_TRUE(Near(cam->ScreenToWorldPoint({0, 360, 10}), {2 - 5 * 1280.0f / 720, 1, 0}));
    Vector3 w{-1.5f, 3.25f, 100};
    EXPECT_TRUE(Near(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(w)), w));
    // The aspect follows the screen until set.
    EXPECT_FLOAT_EQ(cam->aspect(), 1280.0f / 720);
    cam->SetAspect(1.5f);
    EXPECT_FLOAT_EQ(cam->aspect(), 1.5f);
    Screen::SetSize(800, 600);
    EXPECT_FLOAT_EQ(cam->aspect(), 1.5f);
    cam->ResetAspect();
    EXPECT_FLOAT_EQ(cam->aspect(), 800.0f / 600);
    // The size is shared by the whole program, so later tests get 1280x720 back.
    Screen::SetSize(1280, 720);
}

TEST_F(AssetTest, ScreenAndWorldGoThroughTheMainCameraElseADefaultOne) {
    Screen::SetSize(1280, 720);
    // No main camera: orthographic size 5 centred on the origin, 72 pixels a unit.
    EXPECT_TRUE(Near(ScreenToWorld({640, 360, 0}), {0, 0, 0}));
    // (712 - 640) / 72 = 1 and (216 - 360) / 72 = -2; z passes through unchanged.
    EXPECT_TRUE(Near(ScreenToWorld({712, 216, 3}), {1, -2, 3}));
    EXPECT_TRUE(Near(WorldToScreen({1, -2, 3}), {712, 216, 3}));

    auto* go = GameObject::Create("cam");
    go->SetTag("MainCamera");
    go->rect().SetLocalPosition({2, 1, -10});
    auto* cam = go->AddComponent<Camera>();
    // Position and size both differ from the default camera's, so falling back to that one would
    // show in the comparisons below.
    cam->orthographicSize = 10;
    ASSERT_EQ(Camera::main(), cam);
    EXPECT_TRUE(Near(ScreenToWorld({640, 360, 10}), cam->ScreenToWorldPoint({640, 360, 10})));
    EXPECT_TRUE(Near(WorldToScreen({-1, 4, 0}), cam->WorldToScreenPoint({-1, 4, 0})));
}

TEST_F(AssetTest, MeshesRefuseBadTrianglesAndBuildARing) {
    auto mesh = Mesh::Create();
    mesh->SetVertices({{0, 0, 0}, {0, 38, 0}, {-38, 0, 0}});
    // Two indices make no triangle, and in the next call index 3 is past the last of three
    // vertices, 2.
    EXPECT_FALSE(mesh->SetTriangles({0, 1}));
    EXPECT_FALSE(mesh->SetTriangles({0, 1, 3}));
    EXPECT_TRUE(mesh->SetTriangles({0, 2, 1}));
    EXPECT_EQ(mesh->triangleCount(), 1);
    // The stored triangle 0, 2, 1 needs a third vertex, and only two remain.
    mesh->SetVertices({{0, 0, 0}, {1, 1, 0}});
    EXPECT_EQ(mesh->triangleCount(), 0) << "triangles past the vertices are dropped";
    mesh->Clear();
    EXPECT_EQ(mesh->vertexCount(), 0);

    // A sector built by turning a point about z: a positive angle turns counter-clockwise.
    Quaternion step = Quaternion::Euler(0, 0, 1);
    std::vector<Vector3> v = {{0, 0, 0}, {0, 38, 0}};
    std::vector<int> tris;
    for (int i = 0; i < 90; ++i) {
        // Each point is the one before it turned by one degree, so 90 steps carry (0, 38) to (-38,
        // 0). Rounding errors add up along the way, hence the wider tolerance below.
        v.push_back(step * v.back());
        int last = static_cast<int>(v.size()) - 1;
        // A fan around vertex 0: the first pass adds vertex 2 and the triangle 0, 2, 1, the next
        // one 0, 3, 2.
        tris.insert(tris.end(), {0, last, last - 1});
    }
    EXPECT_TRUE(Near(v.back(), {-38, 0, 0}, 1e-2f));
    mesh->SetVertices(v);
    ASSERT_TRUE(mesh->SetTriangles(tris));
    EXPECT_EQ(mesh->triangleCount(), 90);

    auto* go = GameObject::Create("ring");
    go->rect().SetLocalPosition({10, 0, 0});
    go->AddComponent<MeshFilter>()->mesh = mesh;
    auto* r = go->AddComponent<MeshRenderer>();
    r->sortingOrder = 100;
    Bounds b = r->bounds();
    // The renderer's bounds are in world space: the object's x of 10 moves the mesh's -38 to 0
    // over to -28 to 10.
    EXPECT_TRUE(Near(b.min(), {10 - 38, 0, 0}, 1e-2f));
    EXPECT_TRUE(Near(b.max(), {10, 38, 0}, 1e-2f));
}

TEST_F(AssetTest, WorldPlacementAndSpriteBounds) {
    auto* parent = GameObject::Create("parent");
    parent->rect().SetLocalPosition({10, 0, 0});
    parent->rect().rotationZ = 90;
    parent->rect().localScale = {2, 2, 1};
    auto* child = GameObject::Create("child", parent);
    child->rect().SetLocalPosition({1, 0, 5});
    // Scale, then turn, then move: (1, 0) doubles to (2, 0), a quarter turn makes it (0, 2), and
    // the parent's position brings it to (10, 2). The z scale is 1, so 5 stays.
    EXPECT_TRUE(Near(WorldPosition(*child), {10, 2, 5}));
    EXPECT_TRUE(Near(LossyScale(*child), {2, 2, 1}));
    SetWorldPosition(*child, {10, -4, 5});
    // The same steps undone: (10, -4) less the parent's position is (0, -4), turned back it is
    // (-4, 0), and halved (-2, 0).
    EXPECT_TRUE(Near(child->rect().localPosition(), {-2, 0, 5}));

    auto* sr = child->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Create(Texture2D::Create(64, 64), {0, 0, 64, 64});
    Bounds b = sr->bounds();
    EXPECT_NEAR(b.extents.x, 0.64f, 1e-4) << "64 px at 100 a unit, scaled by 2";
    EXPECT_TRUE(Near(b.center, {10, -4, 5}));
}

TEST_F(AssetTest, TheMainCameraFollowsEnablingTaggingDepthAndDestroying) {
    auto camera = [](const std::string& name, bool tagged, float depth = 0) {
        auto* go = GameObject::Create(name);
        if (tagged) go->SetTag("MainCamera");
        auto* cam = go->AddComponent<Camera>();
        cam->depth = depth;
        return cam;
    };
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* first = camera("first", true, 2);
    Camera* untagged = camera("untagged", false, -5);
    Camera* second = camera("second", true, 2);
    EXPECT_EQ(Camera::main(), first) << "the first added where depths tie";
    // Sorted by rising depth with ties in the order added; the list takes untagged cameras too,
    // which main() passes over.
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{untagged, first, second}));
    // No frame runs between this change and the check, so main() must already go by the new depth.
    second->depth = 1;
    EXPECT_EQ(Camera::main(), second) << "the lowest depth among the tagged";
    second->SetEnabled(false);
    EXPECT_EQ(Camera::main(), first);
    first->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{untagged}));
    untagged->gameObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), untagged) << "retagged";
    second->SetEnabled(true);
    first->gameObject()->SetActive(true);
    // All three are now enabled and tagged, with depths -5, 2 and 1, so the lowest wins.
    EXPECT_EQ(Camera::main(), untagged);
    world().DestroyImmediate(untagged->gameObject());
    EXPECT_EQ(Camera::main(), second);
    // Only the camera component is destroyed here, and that waits for the frame, while
    // DestroyImmediate above took effect without a Step.
    world().Destroy(second);
    Step();
    EXPECT_EQ(Camera::main(), first);
    // Hidden objects' cameras are not the finders' to see.
    auto* hidden = world().CreateHiddenObject("hidden");
    hidden->SetTag("MainCamera");
    // At depth -10 this camera would win if main() could see it.
    hidden->AddComponent<Camera>()->depth = -10;
    EXPECT_EQ(Camera::main(), first);
    EXPECT_EQ(Camera::allCameras().size(), 1u);
}

}  // namespace
