#include <gtest/gtest.h>

#include <string>

#include "engine/ui/InfiniteScroll.h"
#include "engine/ui/ScrollRect.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class InfiniteScrollTest : public vh::test::UiTest {
protected:
    // A 600-wide view over `n` children 200 wide, named A, B, C, ...
    ScrollRect* Strip(int n) {
        auto* canvas = Canvas("Canvas");
        view = ImageBox("View", canvas, {600, 200})->gameObject();
        auto* content = Box("Content", view, {0, 200});
        for (int i = 0; i < n; ++i) ImageBox(std::string(1, char('A' + i)), content, {200, 200});
        auto* scroll = view->AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->vertical = false;
        return scroll;
    }
    std::string Order(ScrollRect* scroll) const {
        std::string out;
        for (GameObject* child : scroll->content->children()) out += child->name();
        return out;
    }
    // The child whose left edge is at the view's left edge.
    std::string AtLeftEdge(ScrollRect* scroll) const {
        const float left = RectLayout::ScreenRect(*view).x;
        for (GameObject* child : scroll->content->children())
            if (std::fabs(RectLayout::ScreenRect(*child).x - left) < 0.5f) return child->name();
        return "";
    }
    GameObject* view = nullptr;
};

TEST_F(InfiniteScrollTest, AChildOutOfSightMovesToTheOtherEndAndTheViewStaysPut) {
    ScrollRect* scroll = Strip(5);
    InfiniteScroll* endless = InfiniteScroll::Attach(*view);
    ASSERT_NE(endless, nullptr);
    Step();
    // At the left end already: E comes first, out of sight, and A stays at the edge.
    EXPECT_EQ(Order(scroll), "EABCD");
    EXPECT_EQ(AtLeftEdge(scroll), "A");
    EXPECT_FLOAT_EQ(scroll->content->rect().sizeDelta.x, 1000);

    // To the right end: B at the edge, E out of sight goes last and B stays where it was.
    scroll->SetHorizontalNormalizedPosition(1);
    Step();
    EXPECT_EQ(Order(scroll), "ABCDE");
    EXPECT_EQ(AtLeftEdge(scroll), "B");
    EXPECT_EQ(endless->wraps(), 2u);

    // Back to the left end: the last child comes first, A stays at the edge.
    scroll->SetHorizontalNormalizedPosition(0);
    Step();
    EXPECT_EQ(Order(scroll), "EABCD");
    EXPECT_EQ(AtLeftEdge(scroll), "A");
    EXPECT_EQ(endless->wraps(), 3u);
    EXPECT_EQ(InfiniteScroll::Attach(*view), endless) << "attached once";
}

TEST_F(InfiniteScrollTest, ARowThatFitsTheViewStaysStill) {
    ScrollRect* scroll = Strip(3);
    InfiniteScroll* endless = InfiniteScroll::Attach(*view);
    scroll->SetHorizontalNormalizedPosition(1);
    Step(3);
    EXPECT_EQ(Order(scroll), "ABC");
    EXPECT_EQ(endless->wraps(), 0u);
    // Two children stand in the middle of the view.
    ScrollRect* pair = Strip(2);
    InfiniteScroll::Attach(*view);
    Step();
    EXPECT_NEAR(RectLayout::ScreenRect(*pair->content->GetChild(0)).x,
                RectLayout::ScreenRect(*view).x + 100, 0.5f);
    auto* plain = Box("Plain", nullptr, {10, 10});
    EXPECT_EQ(InfiniteScroll::Attach(*plain), nullptr) << "no scroll view there";
}

}  // namespace
