// Golden-image tests of the software renderer. See RenderFixture.h for the tolerance and for
// regenerating the images (VH_UPDATE_GOLDEN=1).

#include "engine/gfx/render/Fonts.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/engine/render/RenderScenes.h"

namespace vh::test {
namespace {

using namespace engine;

// Adds only the font check to RenderTest; the screen starts at 1280 x 720, and Render, Px and the
// UI helpers are inherited.
class GoldenTest : public RenderTest {
protected:
    void NeedFont() {
        if (!Fonts::Instance().available()) GTEST_SKIP() << "no DejaVu Sans on this machine";
    }
};

TEST_F(GoldenTest, DialogOverScene) {
    NeedFont();
    scenes::BuildDialogScene();
    const Texture2D& frame = Render();
    EXPECT_TRUE(MatchesGolden(frame, "dialog_over_scene"));
    // The dim overlay leaves 15% of the scene: a backdrop block stays dark but not black.
    Color32 corner = Px(4, 4);
    // The bottom-left backdrop block is (60, 90, 200), so about (9, 14, 30) is left under the dim.
    // An opaque overlay would fail the sum check, and a missing one the red check.
    EXPECT_LT(corner.r, 40);
    EXPECT_GT(corner.r + corner.g + corner.b, 10);
}

// The name is used twice, as the suffix of the test's name and of its golden image, so "point" is
// compared with screen_point.png. Renaming a case means renaming its image.
struct FilterCase {
    const char* name;
    scenes::Filter filter;
    bool pixelPerfect;
};

class GameScreenGolden : public GoldenTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(GameScreenGolden, MatchesAt1280x720) {
    const FilterCase& c = GetParam();
    scenes::BuildGameScreen(c.filter, c.pixelPerfect);
    EXPECT_TRUE(MatchesGolden(Render(), std::string("screen_") + c.name));
}

// The last argument turns each case into a test name. GoogleTest accepts only letters, digits and
// underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Filters, GameScreenGolden,
    ::testing::Values(FilterCase{"point", scenes::Filter::Classic, false},
                      FilterCase{"bilinear", scenes::Filter::Smooth, false},
                      FilterCase{"scanlines", scenes::Filter::Scanlines, false},
                      FilterCase{"point_pixel_perfect", scenes::Filter::Classic, true},
                      FilterCase{"bilinear_pixel_perfect", scenes::Filter::Smooth, true},
                      FilterCase{"scanlines_pixel_perfect", scenes::Filter::Scanlines, true}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST_F(GoldenTest, TextInRussianAndFrench) {
    NeedFont();
    SetScreen(640, 360);
    auto* canvas = Canvas("Canvas");
    Fill("Bg", canvas)->AddComponent<Image>()->color = {0.12f, 0.12f, 0.16f, 1};
    Label(canvas, {600, 40}, {0, 150}, "Настройки — Экран, Звук, Управление", 24);
    // The two columns are 290 wide and centred at -155 and 155, so they span -300 to -10 and 10 to
    // 300, with wrapped lines kept 20 apart.
    auto* ru = Label(canvas, {290, 200}, {-155, 10},
                     "Продолжить игру? Ваш прогресс будет <color=#ff8080>сохранён</color> "
                     "в ячейке 2.\nЁжик съел щи.",
                     18, TextAnchor::UpperLeft);
    ru->color = {0.95f, 0.95f, 0.8f, 1};
    auto* fr = Label(canvas, {290, 200}, {155, 10},
                     "Paramètres : écran, son, contrôles. Voulez-vous vraiment quitter la "
                     "partie ? <b>Déjà</b> sauvegardée — « Ça ira ».",
                     18, TextAnchor::UpperRight);
    fr->color = {0.8f, 0.95f, 1, 1};
    Label(canvas, {600, 40}, {0, -140}, "Œuvre · Çà et là · Ĳ ŷ ÿ", 22, TextAnchor::LowerCenter);
    EXPECT_TRUE(MatchesGolden(Render(), "text_ru_fr"));
    // One for each Label above; the rich-text tags do not split a label into several counted
    // texts.
    EXPECT_EQ(renderer_.stats().texts, 4);
}

}  // namespace
}  // namespace vh::test
