/*
 * Checks the camera image effects by rendering frames in software and comparing single pixels, and
 * checks how VideoOutputHandler copies an image into a texture. The effect tests share a fixture
 * whose main camera clears a 320 x 240 screen to an even grey, so differences between pixels come
 * from the effect. The handler tests need no world: each gives the handler an image through Resize
 * or Link, then calls UpdateTexture, whose result tells whether the texture was accepted and
 * filled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "emulation/filters/CRTEffect.h"
#include "emulation/filters/VideoOutputHandler.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Texture2D.h"
#include "engine/gfx/render/SoftwareRenderer.h"
#include "engine/io/Device.h"
#include "tests/support/WorldFixture.h"

namespace vh::test {
namespace {

class CameraEffectsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Screen::SetSize(320, 240);
        engine::GameObject* obj = world().CreateObject("Main Camera");
        obj->SetTag("MainCamera");
        camera = obj->AddComponent<engine::Camera>();
        camera->backgroundColor = {0.5f, 0.5f, 0.5f, 1};
    }
    engine::Camera* camera = nullptr;
};

// The CRT look: every other row darker, and darker towards the corners.
TEST_F(CameraEffectsTest, Crt2DrawsTheFrameThroughCRTSimple) {
    auto* crt = camera->gameObject()->AddComponent<CRT2>();
    Step();
    ASSERT_TRUE(crt->material);
    EXPECT_EQ(crt->material->shader, engine::Shader::Find("Custom/CRTSimple"));
    engine::SoftwareRenderer renderer;
    const engine::Texture2D& frame = renderer.Render();
    EXPECT_TRUE(renderer.stats().imageEffects);
    // Neighbouring rows near the centre get almost the same corner darkening, so their ratio
    // isolates the row pattern: the odd row has about 0.8 of the even row's brightness.
    const float even = frame.GetPixel32(160, 120).r, odd = frame.GetPixel32(160, 121).r;
    EXPECT_NEAR(odd / even, 0.8f, 0.02f);
    EXPECT_LT(frame.GetPixel32(2, 2).r, even);
    // The frame is not kept by the material once drawn.
    EXPECT_EQ(crt->material->mainTexture(), nullptr);
}

TEST_F(CameraEffectsTest, CrtEffectUsesTheSceneMaterialOrCopies) {
    auto* effect = camera->gameObject()->AddComponent<CRTEffect>();
    engine::SoftwareRenderer renderer;
    // With no material set yet the frame passes through unchanged, and the 0.5 grey background
    // reads back as 128.
    EXPECT_EQ(renderer.Render().GetPixel32(100, 100), engine::Color32(128, 128, 128));
    effect->material = engine::Material::Create(engine::Shader::Find("Custom/CRTSimple"));
    const engine::Texture2D& frame = renderer.Render();
    EXPECT_LT(frame.GetPixel32(160, 121).r, frame.GetPixel32(160, 120).r);
}

// Zero and negative sizes give 1, and exact powers stay as they are.
TEST(VideoOutputHandlerTest, NextPowerOfTwo) {
    struct Case {
        int in, out;
    } cases[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {240, 256}, {320, 512}, {1024, 1024}};
    for (const Case& c : cases) EXPECT_EQ(VideoOutputHandler::nextPowerOfTwo(c.in), c.out) << c.in;
}

// Image row r goes to texture row TH - HEIGHT + r of the power-of-two texture.
TEST(VideoOutputHandlerTest, CopiesRowsIntoThePowerOfTwoTexture) {
    VideoOutputHandler h;
    h.Resize(5, 3);
    // 5 x 3 rounds up to 8 x 4 texels of 4 bytes each, 128 bytes in all.
    ASSERT_EQ(h.BUFFER().size(), 8u * 4 * 4);
    auto image = h.DATA();
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 5; ++x) {
            // Bytes are laid out in memory order R, G, B, A, so each pixel records its own column
            // and row.
            const uint8_t px[4] = {static_cast<uint8_t>(x), static_cast<uint8_t>(r), 7, 255};
            std::memcpy(&(*image)[r * 5 + x], px, 4);
        }
    auto tex = engine::Texture2D::Create(8, 4, engine::TextureFormat::RGBA32);
    const uint64_t before = tex->revision();
    ASSERT_TRUE(h.UpdateTexture(*tex));
    EXPECT_GT(tex->revision(), before);
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(tex->GetPixel32(x, 1 + r), engine::Color32(x, r, 7, 255));
    // Row 0 lies below the image (4 - 3 = 1) and column 6 lies past its width of 5; both stay
    // zero.
    EXPECT_EQ(tex->GetPixel32(0, 0), engine::Color32(0, 0, 0, 0));
    EXPECT_EQ(tex->GetPixel32(6, 2), engine::Color32(0, 0, 0, 0));

    // Linked images are read where the caller keeps writing them.
    auto linked = std::make_shared<std::vector<int32_t>>(2 * 2, 0);
    h.Link(linked, 2, 2);
    EXPECT_EQ(h.WIDTH(), 2);
    EXPECT_EQ(h.DATA(), linked);
    auto small = engine::Texture2D::Create(2, 2, engine::TextureFormat::RGBA32);
    (*linked)[3] = -1;
    // Element 3 is column 1 of row 1, and -1 sets all four of its bytes to 255.
    ASSERT_TRUE(h.UpdateTexture(*small));
    EXPECT_EQ(small->GetPixel32(1, 1), engine::Color32(255, 255, 255, 255));
}

TEST(VideoOutputHandlerTest, RefusesTexturesAndImagesThatDoNotFit) {
    VideoOutputHandler h;
    h.Resize(5, 3);
    auto wrongSize = engine::Texture2D::Create(4, 4, engine::TextureFormat::RGBA32);
    auto rgb = engine::Texture2D::Create(8, 4, engine::TextureFormat::RGB24);
    EXPECT_FALSE(h.UpdateTexture(*wrongSize));
    EXPECT_FALSE(h.UpdateTexture(*rgb));
    h.Link(std::make_shared<std::vector<int32_t>>(3), 5, 3);  // fewer pixels than 5 x 3
    // This texture has the right size and format for 5 x 3, so the refusals below come from the
    // linked image.
    auto tex = engine::Texture2D::Create(8, 4, engine::TextureFormat::RGBA32);
    EXPECT_FALSE(h.UpdateTexture(*tex));
    h.Link(nullptr, 5, 3);
    EXPECT_FALSE(h.UpdateTexture(*tex));
}

}  // namespace
}  // namespace vh::test
