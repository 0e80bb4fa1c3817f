#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "emulation/filters/GraphicFilter.h"
#include "emulation/session/TolvoMarquel.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/gfx/ScreenShaders.h"
#include "engine/gfx/Texture2D.h"
#include "engine/io/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "framework/EventManager.h"
#include "tests/framework/wired/FrameworkFixture.h"

namespace vh::test {

// The framework fixture scene plus what the game scene places for its screen: the event bus,
// and a root canvas scaled with the screen size holding the screen image with its filter.
class FiltersTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        engine::Screen::SetSize(1280, 720);
        engine::GameObject* bus = world().CreateObject("EventManager");
        bus->AddComponent<EventManager>();
        ASSERT_NE(EventManager::instance(), nullptr);
    }

    // Places the game screen as the scene does; the texture (when given) is on the image from
    // the start.
    GraphicFilter* PlaceScreen(std::shared_ptr<engine::Texture2D> texture = nullptr) {
        engine::Prefab prefab{"GameScreen", [texture](engine::GameObject& root) {
                                  root.AddComponent<engine::Canvas>();
                                  auto* scaler = root.AddComponent<engine::CanvasScaler>();
                                  scaler->uiScaleMode =
                                      engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
                                  scaler->matchWidthOrHeight = 0.5f;
                                  auto* obj = engine::GameObject::Create("Screen", &root);
                                  auto* image = obj->AddComponent<engine::RawImage>();
                                  image->texture = texture;
                                  auto* filter = obj->AddComponent<GraphicFilter>();
                                  filter->m_Image = image;
                                  filter->m_ListShader = engine::ScreenShaders::List();
                              }};
        engine::GameObject* root = world().Instantiate(prefab);
        return root->Find("Screen")->GetComponent<GraphicFilter>();
    }

    // A screen texture as the emulator bridge fills it, from a frame whose line y (counted from
    // the picture's top), column x is (y, x & 255, 50 + 100 * (x >> 8)). The core's frames run
    // bottom row first, so line y is the frame's row 239 - y.
    static std::shared_ptr<engine::Texture2D> PatternScreenTexture() {
        auto tex =
            engine::Texture2D::Create(TolvoMarquel::EMULATOR_WIDTH, TolvoMarquel::EMULATOR_HEIGHT,
                                      engine::TextureFormat::RGB24);
        std::vector<uint8_t> frame(TolvoMarquel::FRAME_SIZE);
        for (int y = 0; y < TolvoMarquel::EMULATOR_HEIGHT; ++y)
            for (int x = 0; x < TolvoMarquel::EMULATOR_WIDTH; ++x) {
                const int row = TolvoMarquel::EMULATOR_HEIGHT - 1 - y;
                uint8_t* p = &frame[(row * TolvoMarquel::EMULATOR_WIDTH + x) * 3];
                p[0] = static_cast<uint8_t>(y);
                p[1] = static_cast<uint8_t>(x & 255);
                p[2] = static_cast<uint8_t>(50 + 100 * (x >> 8));
            }
        EXPECT_TRUE(TolvoMarquel::UploadFrame(frame, *tex));
        return tex;
    }
    // The frame line and column a pattern pixel came from.
    static int LineOf(engine::Color32 c) { return c.r; }
    static int ColumnOf(engine::Color32 c) { return c.g + (c.b > 100 ? 256 : 0); }

    static engine::Shader* ScreenShader(size_t i) { return engine::ScreenShaders::List()[i]; }
    static engine::Shader* ShaderOf(GraphicFilter* f) {
        return f->m_Image && f->m_Image->material ? f->m_Image->material->shader : nullptr;
    }
};

}  // namespace vh::test
