/*
 * Checks what graphics hand on for drawing: text as styled runs, images as sizes and rectangles,
 * and the whole UI as an ordered draw list. The tests set properties on components in a small
 * canvas tree and read back the derived values, without rendering any pixels. Expected rectangles
 * assume a 1280 by 720 screen with y growing upwards. The draw list combines what the other parts
 * supply: layout rectangles, colours, renderer alpha and the alpha of the enclosing groups.
 */
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class GraphicTest : public vh::test::UiTest {};

TEST_F(GraphicTest, TextKeepsItsMarkupAndSplitsIntoRuns) {
    auto* root = Canvas("Canvas");
    auto* t = Box("Label", root, {300, 50})->AddComponent<Text>();
    t->text = "Rewind <color=#3FA3F7FF>(-{0}s)</color>";
    // Ties the enum to its number: 1 has to be the upper centre.
    t->alignment = static_cast<TextAnchor>(1);
    t->color = Color::white();
    EXPECT_EQ(t->text, "Rewind <color=#3FA3F7FF>(-{0}s)</color>") << "kept as set";
    EXPECT_EQ(t->alignment, TextAnchor::UpperCenter);
    auto runs = t->Runs();
    // The space before the tag stays with the first run, and the {0} placeholder passes through
    // untouched. The assertion stops the test before a missing run could be indexed.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "Rewind ");
    EXPECT_EQ(runs[1].text, "(-{0}s)");
    EXPECT_NEAR(runs[1].color.r, 0x3F / 255.0f, 1e-6);
    EXPECT_NEAR(runs[1].color.b, 0xF7 / 255.0f, 1e-6);

    // A tag is removed only if its name and value are understood. Unknown names, unknown colours,
    // a closing tag with nothing open and bare angle brackets stay in the text, while a tag left
    // open applies to the end.
    struct Case {
        const char* markup;
        const char* plain;
    } cases[] = {
        {"<color=yellow>A</color> B", "A B"},
        {"<b>bold</b> <i>it</i> <size=52>big</size>", "bold it big"},
        {"<color=#3FA3F8>x</color>", "x"},
        {"<foo>x</foo>", "<foo>x</foo>"},
        {"a </b> b", "a </b> b"},
        {"<color=nocolour>x</color>", "<color=nocolour>x</color>"},
        {"1 < 2 > 0", "1 < 2 > 0"},
        {"<b>open to the end", "open to the end"},
    };
    for (auto& c : cases) EXPECT_EQ(StripRichText(c.markup), c.plain) << c.markup;
    // The space between the two elements is a run of its own and falls back to the base size of
    // 20, which makes three runs.
    auto styled = ParseRichText("<b>bold</b> <size=52>big</size>", Color::black(), 20);
    ASSERT_EQ(styled.size(), 3u);
    EXPECT_TRUE(styled[0].bold);
    EXPECT_EQ(styled[2].size, 52);
    EXPECT_EQ(styled[1].size, 20);

    t->richText = false;
    ASSERT_EQ(t->Runs().size(), 1u);
    EXPECT_EQ(t->Runs()[0].text, t->text);
}

TEST_F(GraphicTest, ImagesSizeToTheirSpriteAndKeepItsAspect) {
    auto* root = Canvas("Canvas");
    auto* img = ImageBox("Logo", root, {300, 300});
    img->gameObject()->rect().anchorMin = {0, 0};
    img->gameObject()->rect().anchorMax = {1, 1};
    img->SetNativeSize();
    EXPECT_EQ(img->gameObject()->rect().sizeDelta, (Vector2{300, 300})) << "no sprite: unchanged";
    // 64 by 32 pixels at 50 pixels a unit are 1.28 by 0.64 units, and the canvas's 100 per unit
    // turn that into 128 by 64.
    img->sprite = Sprite::Create(Texture2D::Create(64, 32), {0, 0, 64, 32}, {0.5f, 0.5f}, 50);
    img->SetNativeSize();
    // The upper anchor is moved onto the lower one, so the size delta is the size itself and no
    // longer an addition to the parent's size.
    EXPECT_EQ(img->gameObject()->rect().anchorMax, (Vector2{0, 0}));
    EXPECT_EQ(img->gameObject()->rect().sizeDelta, (Vector2{128, 64}))
        << "50 pixels a unit on a 100 canvas";

    img->gameObject()->rect().anchorMin = img->gameObject()->rect().anchorMax = {0.5f, 0.5f};
    img->gameObject()->rect().sizeDelta = {200, 200};
    img->preserveAspect = true;
    // The box spans y from 260 to 460. A 2:1 sprite fills its width of 200 and needs 100 of its
    // height; the centre pivot splits the spare 100 evenly, so drawing starts at 310.
    EXPECT_TRUE(Near(img->DrawingRect(), {540, 310, 200, 100}));
    img->gameObject()->rect().pivot = {0.5f, 0};
    // With the pivot on the bottom edge, 100 below the centre at 360 keeps the box at 260 to 460.
    // The spare height now all lies above the image, which starts at 260.
    img->gameObject()->rect().anchoredPosition = {0, -100};
    EXPECT_TRUE(Near(img->DrawingRect(), {540, 260, 200, 100})) << "placed by the pivot";

    img->type = Image::Type::Filled;
    // Amounts outside 0 to 1 are clamped to the nearer end.
    img->SetFillAmount(1.5f);
    EXPECT_FLOAT_EQ(img->fillAmount(), 1.0f);
    img->SetFillAmount(-1);
    EXPECT_FLOAT_EQ(img->fillAmount(), 0.0f);

    auto* raw = Box("Screen", root, {1, 1})->AddComponent<RawImage>();
    raw->texture = Texture2D::Create(320, 240, TextureFormat::RGB24);
    // The native size follows the part of the texture shown: 240 x 0.93 is 223.2, which becomes
    // 223 whole pixels.
    raw->uvRect = {0, 0, 1, 0.93f};
    raw->SetNativeSize();
    EXPECT_EQ(raw->gameObject()->rect().sizeDelta, (Vector2{320, 223}));
}

// Five graphics are created but three are listed: a culled renderer and a disabled canvas keep
// theirs out. Canvases are ordered by sorting order first, so "Top", created first with order 10,
// is drawn after "Canvas" with order 0.
TEST_F(GraphicTest, DrawListGivesOrderRectsAndEffectiveColour) {
    auto* top = Canvas("Top", 10);
    auto* root = Canvas("Canvas", 0);
    root->AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto* bg = ImageBox("Background", root, {0, 0});
    bg->gameObject()->rect().Stretch();
    bg->color = {1, 0, 0, 0.8f};
    auto* panel = Box("Panel", root, {200, 100});
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto* label = Box("Label", panel, {200, 100})->AddComponent<Text>();
    label->canvasRenderer().SetAlpha(0.5f);
    auto* fader = ImageBox("Fader", top, {0, 0});
    fader->gameObject()->rect().Stretch();
    auto* hidden = ImageBox("Hidden", root, {10, 10});
    hidden->canvasRenderer().cull = true;
    auto* off = Canvas("Off", 20);
    ImageBox("Unseen", off, {10, 10});
    off->GetComponent<engine::Canvas>()->SetEnabled(false);
    // Lets a frame pass before the rectangles and colours are read from the draw list.
    Step();

    auto list = UiTree::DrawList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].graphic, bg);
    EXPECT_EQ(list[1].graphic, label);
    EXPECT_EQ(list[2].graphic, fader) << "the higher canvas last, though first in the hierarchy";
    EXPECT_EQ(list[2].sortingOrder, 10);
    EXPECT_TRUE(Near(list[0].screenRect, {0, 0, 1280, 720}));
    EXPECT_TRUE(Near(list[1].screenRect, {540, 310, 200, 100}));
    EXPECT_NEAR(list[0].color.a, 0.8f * 0.5f, 1e-6);
    EXPECT_NEAR(list[1].color.a, 0.5f * 0.5f * 0.5f, 1e-6) << "renderer alpha x both groups";
    // Holds the product of the two nested groups only, 0.5 x 0.5. The label's own renderer alpha
    // of 0.5 enters just the colour, which comes to 0.125.
    EXPECT_NEAR(list[1].groupAlpha, 0.25f, 1e-6);
    EXPECT_EQ(list[0].color.r, 1.0f);
}

}  // namespace
