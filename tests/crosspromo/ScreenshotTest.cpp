#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "crosspromo/VLQPromo.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "engine/gfx/render/SoftwareRenderer.h"
#include "engine/io/Files.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/crosspromo/PromoFixture.h"

namespace {

namespace fs = std::filesystem;

// The kit's views as an app that starts it would show them, drawn by the software renderer
// into PROMO_SCREENSHOT_DIR: the launch button over a host screen, and the full-screen view
// with three ads at rest and in the middle of a drag.
class ScreenshotTest : public vh::test::PromoTest {
protected:
    // A host screen behind the button: a dark gradient with the app's own heading.
    engine::GameObject* Backdrop() {
        auto* root = engine::GameObject::Create("Host");
        root->rect().Stretch();
        auto tex = engine::Texture2D::Create(4, 180);
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 4; ++x) {
                const float t = y / 179.0f;
                tex->SetPixel(x, y, {0.06f + 0.1f * t, 0.09f + 0.12f * t, 0.16f + 0.2f * t, 1});
            }
        tex->wrapMode = engine::TextureWrapMode::Clamp;
        tex->Apply();
        root->AddComponent<engine::Image>()->sprite = engine::Sprite::FromTexture(tex);
        auto* heading = engine::GameObject::Create("Heading", root);
        heading->rect().anchorMin = {0, 1};
        heading->rect().anchorMax = {1, 1};
        heading->rect().anchoredPosition = {0, -90};
        heading->rect().sizeDelta = {0, 80};
        auto* text = heading->AddComponent<engine::Text>();
        text->text = "MORE GAMES FROM OUR FRIENDS";
        text->fontSize = 40;
        text->fontStyle = engine::FontStyle::Bold;
        text->alignment = engine::TextAnchor::MiddleCenter;
        text->color = {0.85f, 0.9f, 1, 0.9f};
        return root;
    }

    void Write(const std::string& name) {
        const fs::path dir = PROMO_SCREENSHOT_DIR;
        ASSERT_TRUE(engine::Files::CreateDirectory(dir));
        renderer.Render();
        std::string why;
        ASSERT_TRUE(renderer.WritePNG((dir / name).string(), &why)) << why;
    }
    engine::Color32 Px(int x, int y) const { return renderer.frame().GetPixel32(x, y); }

    engine::SoftwareRenderer renderer;
};

TEST_F(ScreenshotTest, TheLaunchButtonAndTheFullScreenViewAtRestAndMidDrag) {
    auto views = vh::test::PlaceViews(Backdrop());
    StartAndSync(Metadata(vh::test::ThreeAds(), true, "moss"));
    ASSERT_TRUE(views.button->IsShowing());
    Step();
    Write("promo_launch_button.png");
    // The icon sits in the lower-right corner: the moss icon's green, not the backdrop.
    const engine::Color32 icon = Px(1280 - 36 - 66, 36 + 40);
    EXPECT_GT(icon.g, icon.b) << "the icon is drawn";

    views.button->LaunchButtonClicked();
    ASSERT_TRUE(views.placement->IsShowing());
    Step();
    Write("promo_fullscreen_rest.png");
    EXPECT_FLOAT_EQ(views.view->scrollPosition(), 0.5f);

    views.events->PointerDown({900, 400});
    views.events->PointerMove({700, 400});
    views.events->PointerMove({900 - 0.3f * 2560, 400});
    Step();
    Write("promo_fullscreen_drag.png");
    EXPECT_NEAR(views.view->scrollPosition(), 0.8f, 1e-3f);
    views.events->PointerUp({900 - 0.3f * 2560, 400});
    player.StepUntil([&] { return !views.view->isAnimating(); }, 60);
    EXPECT_EQ(views.view->ads()[views.view->currentAd].Name, "tide");
    EXPECT_EQ(handler->calls.back(), "view tide");
}

}  // namespace
