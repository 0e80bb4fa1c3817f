/*
 * Compares rects and canvas scale with values worked out by hand, in screen pixels with y counted
 * upwards. The first test lays out boxes under a scaled canvas at two screen sizes. The second
 * runs one canvas through a table of scaler settings, then turns the scaler off and nests a
 * canvas. The last converts between edges and anchored values, on a bare rect and on a canvas
 * child.
 */
#include <gtest/gtest.h>

#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class LayoutTest : public vh::test::UiTest {};

struct LayoutCase {
    int width, height;
    float factor;  // expected scale for the scaler below (1136 x 640, match 0)
};

TEST_F(LayoutTest, RectsFollowAnchorsPivotAndTheScaledCanvas) {
    for (LayoutCase c :
         {LayoutCase{1280, 720, 1280.0f / 1136}, LayoutCase{1920, 1080, 1920.0f / 1136}}) {
        SCOPED_TRACE(c.width);
        Screen::SetSize(c.width, c.height);
        auto* root = Canvas("Canvas");
        auto* scaler = root->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1136, 640};
        Step();
        const float f = c.factor, W = static_cast<float>(c.width), H = static_cast<float>(c.height);
        EXPECT_NEAR(root->GetComponent<engine::Canvas>()->scaleFactor(), f, 1e-4);
        // The local rect is in canvas units around the centre: at 1280 x 720 the factor is about
        // 1.127, which gives 1136 x 639 starting at x = -568.
        EXPECT_TRUE(Near(RectLayout::LocalRect(*root), {-W / f / 2, -H / f / 2, W / f, H / f}));

        // Centred, as the screen image sits.
        auto* screen = Box("Screen", root, {856, 642});
        EXPECT_TRUE(Near(RectLayout::ScreenRect(*screen),
                         {W / 2 - 428 * f, H / 2 - 321 * f, 856 * f, 642 * f}));
        // Stretched with a margin of 10 units.
        auto* panel = Box("Panel", root, {-20, -20});
        // With the anchors on the parent's corners the size is added to the parent's, so -20 takes
        // 10 off each side.
        panel->rect().anchorMin = {0, 0};
        panel->rect().anchorMax = {1, 1};
        EXPECT_TRUE(Near(RectLayout::ScreenRect(*panel), {10 * f, 10 * f, W - 20 * f, H - 20 * f}));
        // Pinned to the top-left corner by its own top-left corner.
        auto* corner = Box("Corner", panel, {100, 50}, {5, -5});
        // The panel's corner is 10 units in and the offset adds 5, hence 15. A rect's y is its
        // lower edge, so the height of 50 comes off as well.
        corner->rect().anchorMin = corner->rect().anchorMax = {0, 1};
        corner->rect().pivot = {0, 1};
        EXPECT_TRUE(
            Near(RectLayout::ScreenRect(*corner), {15 * f, H - 15 * f - 50 * f, 100 * f, 50 * f}));
        // Scaled about its pivot; the child scales with it.
        auto* half = Box("Half", root, {200, 100}, {100, 0});
        // The centre is 100 units right of the middle and the width shrinks to 100, so the left
        // edge is at 50. The child's offset is halved too: centre at 150, left edge at 125.
        half->rect().localScale = {0.5f, 0.5f, 1};
        auto* inner = Box("Inner", half, {100, 100}, {100, 0});
        EXPECT_TRUE(
            Near(RectLayout::ScreenRect(*half), {W / 2 + 50 * f, H / 2 - 25 * f, 100 * f, 50 * f}));
        EXPECT_TRUE(Near(RectLayout::ScreenRect(*inner),
                         {W / 2 + 125 * f, H / 2 - 25 * f, 50 * f, 50 * f}));

        Vector2 local;
        // The point is on the image's right edge; the scale must be divided out again to give 428
        // at both screen sizes.
        ASSERT_TRUE(RectLayout::ScreenPointToLocalPointInRectangle(
            *screen, {W / 2 + 428 * f, H / 2}, local));
        EXPECT_NEAR(local.x, 428, 1e-2);
        EXPECT_NEAR(local.y, 0, 1e-2);
        Destroy(root);
        Step();
    }
}

TEST_F(LayoutTest, ScalerModesGiveTheirFactors) {
    auto* root = Canvas("Canvas");
    auto* s = root->AddComponent<CanvasScaler>();
    auto* canvas = root->GetComponent<engine::Canvas>();
    Screen::SetSize(1920, 1080);
    struct Case {
        CanvasScaler::ScaleMode mode;
        CanvasScaler::ScreenMatchMode match;
        // 0 follows the width (1920 / 1136, about 1.690), 1 the height (1080 / 640, about 1.688),
        // and 0.5 their geometric mean.
        float matchValue;
        float dpi;
        float expected;
    } cases[] = {
        {CanvasScaler::ScaleMode::ConstantPixelSize, {}, 0, 96, 2},  // scaler's scaleFactor below
        {CanvasScaler::ScaleMode::ScaleWithScreenSize,
         CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1, 96, 1080.0f / 640},
        {CanvasScaler::ScaleMode::ScaleWithScreenSize,
         CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, 96,
         std::sqrt((1920.0f / 1136) * (1080.0f / 640))},
        {CanvasScaler::ScaleMode::ScaleWithScreenSize, CanvasScaler::ScreenMatchMode::Expand, 0, 96,
         std::min(1920.0f / 1136, 1080.0f / 640)},
        {CanvasScaler::ScaleMode::ConstantPhysicalSize, {}, 0, 144, 2},
        {CanvasScaler::ScaleMode::ConstantPhysicalSize,
         {},
         0,
         0,
         96.0f / 72},  // no dpi: the fallback
    };
    // Each row writes every input again, so nothing carries over from the row before. No step runs
    // in between: the factor must be current when it is read.
    for (auto& c : cases) {
        s->uiScaleMode = c.mode;
        s->scaleFactor = 2;
        s->referenceResolution = {1136, 640};
        s->screenMatchMode = c.match;
        s->matchWidthOrHeight = c.matchValue;
        Screen::SetDpi(c.dpi);
        EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-4) << static_cast<int>(c.mode);
    }
    // Disabled first, so that the scaler no longer decides the factor set on the next line.
    s->SetEnabled(false);
    canvas->SetScaleFactor(1.5f);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.5f) << "without a scaler, the canvas's own factor";
    auto* nested = Canvas("Nested", 3, Box("holder", root, {10, 10}));
    EXPECT_FLOAT_EQ(nested->GetComponent<engine::Canvas>()->scaleFactor(), 1.5f)
        << "the root's factor";
    EXPECT_EQ(nested->GetComponent<engine::Canvas>()->renderSortingOrder(), 0)
        << "draws within its root";
    nested->GetComponent<engine::Canvas>()->overrideSorting = true;
    EXPECT_EQ(nested->GetComponent<engine::Canvas>()->renderSortingOrder(), 3);
}

TEST_F(LayoutTest, EdgeOffsetsAndParentEdgeInsets) {
    RectTransform rt;
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.pivot = {0.5f, 0.5f};
    rt.sizeDelta = {-40, -20};
    EXPECT_EQ(RectLayout::GetOffsetMin(rt), (Vector2{20, 10}));
    EXPECT_EQ(RectLayout::GetOffsetMax(rt), (Vector2{-20, -10}));
    // Each setter must leave the opposite edge alone: the lower one is read back after the upper
    // one has changed.
    RectLayout::SetOffsetMin(rt, {0, 0});
    RectLayout::SetOffsetMax(rt, {-30, 0});
    EXPECT_EQ(RectLayout::GetOffsetMin(rt), (Vector2{0, 0}));
    EXPECT_EQ(RectLayout::GetOffsetMax(rt), (Vector2{-30, 0}));

    auto* root = Canvas("Canvas");
    auto* child = Box("c", root, {1, 1});
    // One call settles one axis. On the unscaled 1280 x 720 canvas the right edge is at 1270 and
    // the left at 1170, and y runs from 20 to 70.
    RectLayout::SetInsetAndSizeFromParentEdge(child->rect(), RectLayout::Edge::Right, 10, 100);
    RectLayout::SetInsetAndSizeFromParentEdge(child->rect(), RectLayout::Edge::Bottom, 20, 50);
    EXPECT_TRUE(Near(RectLayout::ScreenRect(*child), {1280 - 110, 20, 100, 50}));
}

}  // namespace
