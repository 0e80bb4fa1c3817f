#include <gtest/gtest.h>

#include <string>

#include "engine/gfx/render/SoftwareRenderer.h"
#include "engine/io/Prefs.h"
#include "engine/ui/RectLayout.h"
#include "tests/emulation/filters/FiltersFixture.h"

namespace vh::test {
namespace {

using engine::Rect;
using engine::Vector2;

engine::CanvasScaler* ScalerOf(GraphicFilter* f) {
    return f->gameObject()->parent()->GetComponent<engine::CanvasScaler>();
}

void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.width, expected.width, 1e-4f);
    EXPECT_NEAR(actual.height, expected.height, 1e-4f);
}

struct ScreenCase {
    int width, height, k;
};
const ScreenCase kScreens[] = {{1280, 720, 3}, {1920, 1080, 4}};

class GraphicFilterTest : public FiltersTest {};

// Default -> fit width -> pixel-perfect -> default, each with its reference resolution, size,
// position, UV rectangle and stored setting; pixel-perfect crops 8 lines at top and bottom and
// gives every texel exactly k x k screen pixels.
TEST_F(GraphicFilterTest, LayoutsCycleWithTheirPlacementAtBothScreenSizes) {
    for (const ScreenCase& s : kScreens) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        engine::Screen::SetSize(s.width, s.height);
        engine::Prefs::SetInt("KEY_PIXEL_PERFECT", 0);
        GraphicFilter* f = PlaceScreen();
        auto& rect = f->gameObject()->rect();
        const float k = static_cast<float>(s.k);

        // Woken with the setting off: the default layout.
        EXPECT_EQ(f->PixelType, GraphicFilter::kDefault);
        EXPECT_EQ(ScalerOf(f)->referenceResolution, Vector2(1136, 640));
        EXPECT_EQ(rect.sizeDelta, Vector2(856, 642));
        EXPECT_EQ(rect.localPosition(), engine::Vector3(0, 0, 0));
        ExpectRect(f->m_Image->uvRect, {0, 0, 1, 0.93f});

        f->Change();
        EXPECT_EQ(f->PixelType, GraphicFilter::kFitWidth);
        EXPECT_EQ(ScalerOf(f)->referenceResolution, Vector2(1136, 640));
        EXPECT_EQ(rect.sizeDelta, Vector2(856, 642));
        EXPECT_NEAR(rect.localPosition().y, -21.4f, 1e-4f);
        ExpectRect(f->m_Image->uvRect, {0, 0, 1, 1});
        EXPECT_EQ(engine::Prefs::GetInt("KEY_PIXEL_PERFECT", -1), 0);

        f->Change();
        EXPECT_EQ(f->PixelType, GraphicFilter::kPixelPerfect);
        EXPECT_EQ(ScalerOf(f)->referenceResolution,
                  Vector2(static_cast<float>(s.width), static_cast<float>(s.height)));
        EXPECT_EQ(rect.sizeDelta, Vector2(320 * k, 224 * k));
        EXPECT_EQ(rect.localPosition(), engine::Vector3(0, -8 * k, 0));
        ExpectRect(f->m_Image->uvRect, {0, 8.0f / 240, 1, 224.0f / 240});
        EXPECT_EQ(engine::Prefs::GetInt("KEY_PIXEL_PERFECT", -1), 1);
        // At a canvas scale of 1 the picture lands on whole pixels, centred across.
        Rect px = engine::RectLayout::ScreenRect(*f->gameObject());
        ExpectRect(px,
                   {(s.width - 320 * k) / 2, s.height / 2.0f - 112 * k - 8 * k, 320 * k, 224 * k});

        f->Change();
        EXPECT_EQ(f->PixelType, GraphicFilter::kDefault);
        EXPECT_EQ(engine::Prefs::GetInt("KEY_PIXEL_PERFECT", -1), 0);
        world().DestroyImmediate(f->gameObject()->parent());
    }
}

TEST_F(GraphicFilterTest, PixelScaleIsAWholeNumberThatFits) {
    struct Case {
        int w, h, k;
    } cases[] = {{1280, 720, 3}, {1920, 1080, 4}, {1136, 640, 2}, {320, 240, 1},
                 {640, 479, 1},  {640, 480, 2},   {200, 100, 1},  {800, 1280, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(GraphicFilter::PixelScale(c.w, c.h), c.k) << c.w << "x" << c.h;
}

// Each stored filter, with pixel-perfect off and on, picks its sampling and its shader of the
// list; values outside 0..2 show as classic.
TEST_F(GraphicFilterTest, FilterPicksSamplingAndShader) {
    auto tex = PatternScreenTexture();
    GraphicFilter* f = PlaceScreen(tex);
    struct Case {
        int stored;
        bool pixelPerfect;
        size_t shader;
        engine::FilterMode sampling;
    } cases[] = {
        {0, false, 0, engine::FilterMode::Point},   {1, false, 0, engine::FilterMode::Bilinear},
        {2, false, 2, engine::FilterMode::Point},   {0, true, 1, engine::FilterMode::Point},
        {1, true, 1, engine::FilterMode::Bilinear}, {2, true, 3, engine::FilterMode::Point},
        {7, false, 0, engine::FilterMode::Point},   {-3, true, 1, engine::FilterMode::Point},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + (c.pixelPerfect ? " pp" : ""));
        engine::Prefs::SetInt("key_classic_filter", c.stored);
        GraphicFilterS::SetUsePixelPerfect(c.pixelPerfect);
        tex->filterMode = c.sampling == engine::FilterMode::Point ? engine::FilterMode::Bilinear
                                                                  : engine::FilterMode::Point;
        EventManager::TriggerEvent("ChangeFilter");
        EXPECT_EQ(ShaderOf(f), ScreenShader(c.shader));
        EXPECT_EQ(tex->filterMode, c.sampling);
        EXPECT_EQ(tex->wrapMode, engine::TextureWrapMode::Clamp);
        EXPECT_EQ(static_cast<int>(f->filterMode), c.stored);
    }
}

// The stored settings apply as the screen wakes; "TogglePixelPerfect" follows the setting;
// once destroyed the filter no longer listens.
TEST_F(GraphicFilterTest, WakesFromStoredSettingsAndListensUntilDestroyed) {
    engine::Prefs::SetInt("KEY_PIXEL_PERFECT", 1);
    engine::Prefs::SetInt("key_classic_filter", 2);
    auto tex = PatternScreenTexture();
    GraphicFilter* f = PlaceScreen(tex);
    EXPECT_EQ(f->PixelType, GraphicFilter::kPixelPerfect);
    EXPECT_EQ(ShaderOf(f), ScreenShader(3));
    EXPECT_EQ(f->filterMode, GRAPHIC_FILTER_MODE::_SETTINGS_FILTER_SCANLINES);

    GraphicFilterS::SetUsePixelPerfect(false);
    EventManager::TriggerEvent("TogglePixelPerfect");
    EXPECT_EQ(f->PixelType, GraphicFilter::kDefault);
    EXPECT_EQ(ShaderOf(f), ScreenShader(2));

    auto& events = EventManager::instance()->eventDictionary;
    EXPECT_EQ(events["ChangeFilter"].listenerCount(), 1u);
    EXPECT_EQ(events["TogglePixelPerfect"].listenerCount(), 1u);
    world().Destroy(f->gameObject()->parent());
    Step();
    EXPECT_EQ(events["ChangeFilter"].listenerCount(), 0u);
    EXPECT_EQ(events["TogglePixelPerfect"].listenerCount(), 0u);
    EventManager::TriggerEvent("ChangeFilter");
    EventManager::TriggerEvent("TogglePixelPerfect");
}

// Before the session host puts the screen texture on the image only the shader applies; the
// host's "ChangeFilter" then samples the new texture as the filter says.
TEST_F(GraphicFilterTest, ChangeFilterAppliesToATextureThatArrivesLater) {
    engine::Prefs::SetInt("key_classic_filter", 1);
    GraphicFilter* f = PlaceScreen();
    EXPECT_EQ(ShaderOf(f), ScreenShader(0));
    auto tex = PatternScreenTexture();
    tex->filterMode = engine::FilterMode::Point;
    f->m_Image->texture = tex;
    EventManager::TriggerEvent("ChangeFilter");
    EXPECT_EQ(tex->filterMode, engine::FilterMode::Bilinear);
    EXPECT_EQ(tex->wrapMode, engine::TextureWrapMode::Clamp);
}

// A scene that builds the filter before the event bus still gets the filter listening.
TEST_F(GraphicFilterTest, ListensWhenTheBusWakesAfterIt) {
    world().DestroyImmediate(EventManager::instance()->gameObject());
    ASSERT_EQ(EventManager::instance(), nullptr);
    auto tex = PatternScreenTexture();
    engine::Prefab prefab{
        "Game", [tex](engine::GameObject& root) {
            root.AddComponent<engine::Canvas>();
            root.AddComponent<engine::CanvasScaler>();
            auto* obj = engine::GameObject::Create("Screen", &root);
            auto* image = obj->AddComponent<engine::RawImage>();
            image->texture = tex;
            auto* filter = obj->AddComponent<GraphicFilter>();
            filter->m_Image = image;
            filter->m_ListShader = engine::ScreenShaders::List();
            engine::GameObject::Create("EventManager", &root)->AddComponent<EventManager>();
        }};
    engine::GameObject* root = world().Instantiate(prefab);
    Step();
    ASSERT_NE(EventManager::instance(), nullptr);
    engine::Prefs::SetInt("key_classic_filter", 2);
    EventManager::TriggerEvent("ChangeFilter");
    EXPECT_EQ(ShaderOf(root->Find("Screen")->GetComponent<GraphicFilter>()), ScreenShader(2));
}

// Rendered through the real renderer from a frame uploaded as the emulator bridge does it.
TEST_F(GraphicFilterTest, PixelPerfectShowsLines8To231UprightAtAWholeFactor) {
    engine::Prefs::SetInt("KEY_PIXEL_PERFECT", 1);
    for (const ScreenCase& s : kScreens) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        engine::Screen::SetSize(s.width, s.height);
        GraphicFilter* f = PlaceScreen(PatternScreenTexture());
        ASSERT_EQ(f->PixelType, GraphicFilter::kPixelPerfect);
        engine::SoftwareRenderer renderer;
        const engine::Texture2D& frame = renderer.Render();
        ASSERT_EQ(frame.width(), s.width);
        const int k = s.k, w = 320 * k, h = 224 * k;
        const int x0 = (s.width - w) / 2, y0 = s.height / 2 - 112 * k - 8 * k;
        int wrong = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                engine::Color32 c = frame.GetPixel32(x, y);
                // Screen rows run bottom-up: the picture's top row is line 8.
                const int line = 8 + (y0 + h - 1 - y) / k, column = (x - x0) / k;
                if (LineOf(c) != line || ColumnOf(c) != column) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        // Nothing of the picture beyond its rectangle.
        EXPECT_EQ(frame.GetPixel32(x0 - 1, y0 + h / 2), engine::Color32(0, 0, 0));
        EXPECT_EQ(frame.GetPixel32(x0 + w / 2, y0 + h), engine::Color32(0, 0, 0));
        EXPECT_EQ(frame.GetPixel32(x0 + w / 2, y0 - 1), engine::Color32(0, 0, 0));
        world().DestroyImmediate(f->gameObject()->parent());
    }
}

TEST_F(GraphicFilterTest, DefaultAndFitWidthShowThePictureUpright) {
    GraphicFilter* f = PlaceScreen(PatternScreenTexture());
    engine::SoftwareRenderer renderer;
    // Default: the UV rectangle keeps the lower 93 %, so the top of the screen shows line 17.
    const engine::Texture2D& def = renderer.Render();
    EXPECT_NEAR(LineOf(def.GetPixel32(640, 719)), 17, 1);
    EXPECT_EQ(LineOf(def.GetPixel32(640, 0)), 239);
    // Fit width: all 240 lines, 8 lines lower, line 0 on top.
    f->FitWidth();
    const engine::Texture2D& fit = renderer.Render();
    EXPECT_EQ(LineOf(fit.GetPixel32(640, 696)), 0);
    EXPECT_EQ(fit.GetPixel32(640, 710), engine::Color32(0, 0, 0));
    EXPECT_EQ(ColumnOf(fit.GetPixel32(640, 400)), 160);
}

}  // namespace
}  // namespace vh::test
