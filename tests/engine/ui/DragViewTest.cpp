#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/ScrollRect.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class DragViewTest : public vh::test::UiTest {};

// A view beside its scroll view takes the drag's begin and end without being a drag handler.
struct Pager : Component, IBeginDragHandler, IEndDragHandler {
    ScrollRect* scroller = nullptr;
    std::vector<float> seen;
    void OnBeginDrag(PointerEventData&) override {
        seen.push_back(scroller->horizontalNormalizedPosition());
    }
    void OnEndDrag(PointerEventData&) override {
        seen.push_back(scroller->horizontalNormalizedPosition());
    }
};

TEST_F(DragViewTest, AViewOnTheScrollViewSeesWhereTheDragBeganAndEnded) {
    auto* es = Events();
    auto* canvas = Canvas("Canvas");
    auto* view = ImageBox("View", canvas, {1000, 400});
    auto* content = Box("Content", view->gameObject(), {3000, 400});
    ImageBox("Page", content, {900, 400});
    auto* scroller = view->gameObject()->AddComponent<ScrollRect>();
    scroller->content = content;
    scroller->vertical = false;
    auto* pager = view->gameObject()->AddComponent<Pager>();
    pager->scroller = scroller;
    scroller->SetHorizontalNormalizedPosition(0.5f);
    Step();

    es->PointerDown({640, 360});
    es->PointerMove({600, 360});
    es->PointerMove({400, 360});
    EXPECT_EQ(pager->seen.size(), 1u) << "the begin, then nothing while it drags";
    es->PointerUp({400, 360});
    ASSERT_EQ(pager->seen.size(), 2u);
    EXPECT_FLOAT_EQ(pager->seen[0], 0.5f);
    // 240 pixels of a 2,000-pixel scroll range to the left: the content went right by 0.12.
    EXPECT_NEAR(pager->seen[1], 0.62f, 1e-4f);
}

}  // namespace
