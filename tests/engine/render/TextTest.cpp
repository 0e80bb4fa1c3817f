/*
 * Checks text from raw bytes to pixels: UTF-8 decoding alone, then layout through LayoutText, then
 * labels rendered on a canvas and read back pixel by pixel. The layout tests turn placed glyphs
 * into one ink box and compare its edges with the text box. The rendering tests count or measure
 * pixels by colour before and after a change to the label or canvas, so each measurement renders a
 * new frame first. All but the decoding test use a fixture that skips them when the font is
 * unavailable.
 */
#include <climits>

#include "engine/gfx/render/Fonts.h"
#include "engine/gfx/render/TextLayout.h"
#include "tests/engine/render/RenderFixture.h"

namespace vh::test {
namespace {

using namespace engine;

// Malformed input gives one U+FFFD per bad byte, not one per sequence: the three bytes of an
// encoded surrogate give three, and a sequence cut off after two bytes gives two. Valid bytes
// around the damage are still decoded, as the 'x' after the overlong pair shows.
TEST(Utf8Test, DecodesAndReplacesMalformedBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<char32_t> expected;
    };
    const std::vector<Case> cases = {
        {"ascii", "Ab", {'A', 'b'}},
        {"cyrillic and accents", "Жé", {0x416, 0xE9}},
        {"three and four bytes", "€\xF0\x9F\x98\x80", {0x20AC, 0x1F600}},
        {"overlong", "\xC0\x80x", {0xFFFD, 0xFFFD, 'x'}},
        {"lone continuation", "\x80", {0xFFFD}},
        {"truncated", "a\xE2\x82", {'a', 0xFFFD, 0xFFFD}},
        {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    };
    for (auto& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.expected) << c.name;
}

class TextTest : public RenderTest {
protected:
    // The base set-up runs first, then a skip here keeps the test body from running, so the tests
    // can use Fonts without checking it again.
    void SetUp() override {
        RenderTest::SetUp();
        if (!Fonts::Instance().available()) GTEST_SKIP() << "no DejaVu Sans on this machine";
    }
    static std::vector<TextRun> Plain(const std::string& s, int size = 20) {
        return {TextRun{s, Color::white(), size, false, false}};
    }
    struct Box {
        // Starts inverted so that the first glyph sets all four edges. With no glyphs it stays
        // inverted, so the edges mean something only for text that has ink.
        int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    };
    // Y grows upwards and yTop is the glyph's highest pixel row, so yTop + 1 is the edge above it.
    // A glyph with yTop 19 and height 10 covers rows 10 to 19 and gives y0 = 10 and y1 = 20.
    static Box Bounds(const TextLayoutResult& r) {
        Box b;
        for (auto& g : r.glyphs) {
            b.x0 = std::min(b.x0, g.x);
            b.x1 = std::max(b.x1, g.x + g.glyph->width);
            b.y1 = std::max(b.y1, g.yTop + 1);
            b.y0 = std::min(b.y0, g.yTop + 1 - g.glyph->height);
        }
        return b;
    }
};

TEST_F(TextTest, AnchorsPlaceTheTextInItsBox) {
    // Covers x from 100 to 500 and y from 100 to 300, which is where the expected edges and the
    // centre (300, 200) come from.
    const Rect rect{100, 100, 400, 200};
    // Anchor values run row by row from the upper left. For example 5 gives column 2 and row 1:
    // the right edge near 500 and the vertical centre near 200. The ink is measured, not the line
    // box, hence the tolerances.
    for (int a = 0; a < 9; ++a) {
        SCOPED_TRACE("anchor " + std::to_string(a));
        TextBox box{rect, 1, static_cast<TextAnchor>(a)};
        Box b = Bounds(LayoutText(Plain("Word"), box));
        const int col = a % 3, row = a / 3;
        const float cx = (b.x0 + b.x1) / 2.0f, cy = (b.y0 + b.y1) / 2.0f;
        if (col == 0) {
            EXPECT_NEAR(b.x0, 100, 3);
        }
        if (col == 1) {
            EXPECT_NEAR(cx, 300, 3);
        }
        if (col == 2) {
            EXPECT_NEAR(b.x1, 500, 3);
        }
        if (row == 0) {
            EXPECT_NEAR(b.y1, 300, 6);
        }
        if (row == 1) {
            EXPECT_NEAR(cy, 200, 6);
        }
        if (row == 2) {
            EXPECT_NEAR(b.y0, 100, 8);
        }
    }
}

TEST_F(TextTest, WrapsAtSpacesBreaksLongWordsAndKeepsLineBreaks) {
    const std::string sentence = "the quick brown fox jumps over the lazy dog";
    TextBox box{{0, 0, 120, 1000}, 1, TextAnchor::UpperLeft};
    auto wrapped = LayoutText(Plain(sentence), box);
    EXPECT_GE(wrapped.lines, 3);
    Box b = Bounds(wrapped);
    EXPECT_GE(b.x0, -2);  // a glyph may reach left of its pen (j)
    EXPECT_LE(b.x1, 121);

    box.wrap = false;
    auto one = LayoutText(Plain(sentence), box);
    EXPECT_EQ(one.lines, 1);
    EXPECT_GT(Bounds(one).x1, 300);

    box.wrap = true;
    // There is no space to wrap at, so the word itself has to be split to stay within 120.
    auto longWord = LayoutText(Plain("abcdefghijklmnopqrstuvwxyz"), box);
    EXPECT_GE(longWord.lines, 2);
    EXPECT_LE(Bounds(longWord).x1, 121);

    // The empty line between the two adjacent breaks counts, which makes four lines.
    auto breaks = LayoutText(Plain("one\ntwo\n\nfour"), box);
    EXPECT_EQ(breaks.lines, 4);
}

TEST_F(TextTest, TruncationDropsLinesThatDoNotFit) {
    const float line = Fonts::Instance().Metrics(0, 20).lineHeight;
    // Room for two lines and one pixel more, so the third line cannot fit. Of five lines two are
    // kept and three are counted as dropped.
    TextBox box{{0, 0, 500, line * 2 + 1}, 1, TextAnchor::UpperLeft};
    auto cut = LayoutText(Plain("1\n2\n3\n4\n5"), box);
    EXPECT_EQ(cut.lines, 2);
    EXPECT_EQ(cut.droppedLines, 3);
    box.truncate = false;
    EXPECT_EQ(LayoutText(Plain("1\n2\n3\n4\n5"), box).lines, 5);
}

TEST_F(TextTest, CanvasScaleFactorScalesTheFont) {
    SetScreen(400, 200);
    auto* canvas = Canvas("Canvas");
    auto* label = Label(canvas, {400, 200}, {0, 0}, "H", 30);
    // Renders, then returns the number of rows from the lowest to the highest bright pixel, which
    // for an "H" is the height of the letter.
    auto inkHeight = [&] {
        Render();
        int lo = INT_MAX, hi = INT_MIN;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x)
                if (Px(x, y).r > 128) {
                    lo = std::min(lo, y);
                    hi = std::max(hi, y);
                }
        return hi - lo + 1;
    };
    int one = inkHeight();
    canvas->GetComponent<engine::Canvas>()->SetScaleFactor(2);
    // At scale 2 a size of 200 by 100 units still covers the 400 by 200 pixel screen, so only the
    // font's size in pixels changes.
    label->gameObject()->rect().sizeDelta = {200, 100};
    int two = inkHeight();
    EXPECT_NEAR(two, one * 2, 2);
}

TEST_F(TextTest, RichTextColoursRunsAndUnknownTagsStayAsText) {
    SetScreen(600, 100);
    auto* canvas = Canvas("Canvas");
    auto* label = Label(canvas, {600, 100}, {0, 0}, "ab <color=#ff0000>red</color> cd", 40,
                        TextAnchor::MiddleLeft);
    auto count = [&](auto pred) {
        Render();
        int n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 600; ++x) n += pred(Px(x, y)) ? 1 : 0;
        return n;
    };
    // The two predicates cannot both hold for a pixel, as green is either below 60 or above 200.
    // Blended edge pixels may count for neither.
    auto red = [](Color32 c) { return c.r > 200 && c.g < 60; };
    auto white = [](Color32 c) { return c.r > 200 && c.g > 200; };
    EXPECT_GT(count(red), 100);
    const int whiteWithTags = count(white);
    // Four letters are white while the tags work. As plain text all 30 visible characters are, so
    // the count must more than double.
    label->richText = false;  // the markup is drawn as written, all in the label's colour
    EXPECT_EQ(count(red), 0);
    EXPECT_GT(count(white), whiteWithTags * 2);
    label->richText = true;
    label->text = "<blink>x</blink>";  // not markup: drawn as text
    EXPECT_GT(count(white), 200);
}

TEST_F(TextTest, OutlineDrawsTheEffectColourAroundTheText) {
    SetScreen(200, 100);
    auto* canvas = Canvas("Canvas");
    Fill("Bg", canvas)->AddComponent<Image>()->color = {0.5f, 0.5f, 0.5f, 1};
    auto* label = Label(canvas, {200, 100}, {0, 0}, "O", 60);
    auto dark = [&] {
        Render();
        int n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) n += Px(x, y).r < 40 ? 1 : 0;
        return n;
    };
    // The grey background is about 128 in red, far above the limit of 40. A count of zero here
    // means that the dark pixels found later come from the outline.
    EXPECT_EQ(dark(), 0);
    auto* outline = label->gameObject()->AddComponent<Outline>();
    outline->effectColor = {0, 0, 0, 1};
    outline->effectDistance = {2, -2};
    EXPECT_GT(dark(), 50);
}

TEST_F(TextTest, GlyphsAreCachedAcrossFrames) {
    SetScreen(300, 100);
    auto* canvas = Canvas("Canvas");
    Label(canvas, {300, 100}, {0, 0}, "Привет, été", 24);
    Render();
    // The font cache is shared by the whole process and may hold glyphs from other tests, so the
    // count is compared with itself after one frame and not with a fixed number.
    size_t cached = Fonts::Instance().cachedGlyphs();
    Render();
    EXPECT_EQ(Fonts::Instance().cachedGlyphs(), cached);
    // The text has ten characters besides the space, so this shows that it was really drawn and
    // the cache did not stay level for want of glyphs.
    EXPECT_GT(renderer_.stats().glyphs, 8);
}

}  // namespace
}  // namespace vh::test
