/*
 * Drives toggles, sliders, scroll views and grids inside a small canvas and reads back both their
 * values and the rects they control. Each test builds the widget from plain boxes and connects its
 * parts by hand, then steps once so that it can start. After that it mixes calls from code with
 * pointer input and compares the result with screen positions. Lists filled by the change
 * listeners show which changes were announced and which stayed silent.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class WidgetTest : public vh::test::UiTest {};

TEST_F(WidgetTest, TogglesFlipAndGroupsKeepOneOn) {
    auto* es = Events();
    auto* root = Canvas("Canvas");
    auto* group = root->AddComponent<ToggleGroup>();
    std::vector<Toggle*> t;
    // Sized in advance because the listeners index into it; each keeps its own number by value.
    std::vector<std::vector<bool>> seen(3);
    for (int i = 0; i < 3; ++i) {
        auto* go = Box("T" + std::to_string(i), root, {100, 100}, {-200.0f + 200 * i, 0});
        go->AddComponent<Image>();
        auto* tg = go->AddComponent<Toggle>();
        // The check mark covers the middle of the toggle, so a click there lands on it first and
        // goes up to the toggle.
        tg->graphic = ImageBox("Check", go, {50, 50});
        tg->SetGroup(group);
        tg->onValueChanged.AddListener([&seen, i](bool on) { seen[i].push_back(on); });
        t.push_back(tg);
    }
    Step();

    es->Click({640 - 200, 360});
    EXPECT_TRUE(t[0]->isOn());
    EXPECT_FLOAT_EQ(t[0]->graphic->canvasRenderer().GetAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(t[1]->graphic->canvasRenderer().GetAlpha(), 0.0f);
    es->Click({640, 360});
    EXPECT_FALSE(t[0]->isOn()) << "the group turns the others off";
    EXPECT_TRUE(t[1]->isOn());
    // Being turned off by the group is announced like a click.
    EXPECT_EQ(seen[0], (std::vector<bool>{true, false}));
    // The group refuses to switch off its only active toggle, and since nothing changes there is
    // no event either.
    es->Click({640, 360});
    EXPECT_TRUE(t[1]->isOn()) << "the last one on stays on";
    EXPECT_EQ(seen[1], (std::vector<bool>{true}));
    group->allowSwitchOff = true;
    es->Click({640, 360});
    EXPECT_FALSE(group->AnyTogglesOn());

    t[2]->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(seen[2].empty());
    t[2]->SetInteractable(false);
    es->Click({640 + 200, 360});
    EXPECT_TRUE(t[2]->isOn()) << "a toggle that is not interactable ignores clicks";
}

TEST_F(WidgetTest, SlidersClampRoundAndNotifyOnChange) {
    auto* es = Events();
    auto* root = Canvas("Canvas");
    auto* go = Box("Slider", root, {400, 40});
    go->AddComponent<Image>();
    auto* s = go->AddComponent<Slider>();
    auto* area = Box("Fill Area", go, {0, 0});
    // The fill is sized by its anchors, as a share of this area, so the area has to cover the
    // whole slider.
    area->rect().Stretch();
    auto* fill = Box("Fill", area, {0, 0});
    fill->AddComponent<Image>();
    s->fillRect = fill;
    std::vector<float> seen;
    s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    Step();

    s->SetMaxValue(100);
    // Set before the value, so that 33.6 becomes 34, and 34.2 then rounds to the same 34.
    s->SetWholeNumbers(true);
    s->SetValue(33.6f);
    EXPECT_FLOAT_EQ(s->value(), 34);
    s->SetValue(34.2f);
    EXPECT_EQ(seen, (std::vector<float>{34})) << "no event when the value stays";
    s->SetValue(250);
    EXPECT_FLOAT_EQ(s->value(), 100);
    EXPECT_FLOAT_EQ(fill->rect().anchorMax.x, 1);
    s->SetMaxValue(50);
    EXPECT_FLOAT_EQ(s->value(), 50) << "a smaller range clamps the value";
    EXPECT_EQ(seen.back(), 50);
    s->SetValueWithoutNotify(10);
    // The three events are 34, 100 and 50; the last came from shrinking the range. The silent
    // change to 10 still moves the fill, to 10 / 50 = 0.2.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.2f);
    EXPECT_FLOAT_EQ(fill->rect().anchorMax.x, 0.2f);

    // Pressing along the slider picks the value under the pointer, dragging follows it.
    es->PointerDown({640 - 100, 360});
    // The slider spans 440 to 840, so x = 540 is a quarter of the way: 12.5, which rounds up to
    // 13.
    EXPECT_FLOAT_EQ(s->value(), 13) << "a quarter of 0..50";
    es->PointerMove({640 + 200, 360});
    EXPECT_FLOAT_EQ(s->value(), 50);
    es->PointerUp({640 + 200, 360});

    // Controller moves along the axis step it (whole numbers: by one).
    es->SetSelectedGameObject(go);
    es->Move(MoveDirection::Left);
    EXPECT_FLOAT_EQ(s->value(), 49);
    s->SetInteractable(false);
    s->SetValue(5);
    EXPECT_FLOAT_EQ(s->value(), 5) << "setting from code works regardless";
}

TEST_F(WidgetTest, ScrollViewsPlaceTheirContentByNormalizedPosition) {
    auto* es = Events();
    auto* root = Canvas("Canvas");
    auto* view = Box("Scroll View", root, {200, 200});
    view->AddComponent<Image>();
    auto* scroll = view->AddComponent<ScrollRect>();
    auto* viewport = Box("Viewport", view, {0, 0});
    viewport->rect().Stretch();
    viewport->AddComponent<RectMask2D>();
    auto* content = Box("Content", viewport, {200, 600});
    scroll->viewport = viewport;
    scroll->content = content;
    scroll->horizontal = false;
    std::vector<Vector2> seen;
    scroll->onValueChanged.AddListener([&](Vector2 p) { seen.push_back(p); });
    Step();

    // The view is 200 high around y = 360. The content is 600 high, which leaves 400 to scroll:
    // position 1 shows its top and 0 its bottom.
    const float viewTop = 360 + 100, viewBottom = 360 - 100;
    EXPECT_NEAR(RectLayout::ScreenRect(*content).yMax(), viewTop, 0.01) << "starts at the top";
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(RectLayout::ScreenRect(*content).y, viewBottom, 0.01);
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(RectLayout::ScreenRect(*content).center().y, 360, 0.01);
    scroll->SetNormalizedPosition({1, 1.5f});
    EXPECT_EQ(scroll->normalizedPosition(), (Vector2{1, 1})) << "clamped";
    // One event for each of the three positions set from code; placing the content at the start
    // came without one.
    EXPECT_EQ(seen.size(), 3u);

    // A drag moves the content with the finger: dragging up shows what is below.
    es->PointerDown({640, 360}, 0);
    es->PointerMove({640, 380}, 0);
    es->PointerMove({640, 420}, 0);
    es->PointerUp({640, 420}, 0);
    // The finger went up by 60 in all, and 60 of the 400 hidden units is 0.15, so the position is
    // 0.85.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 60.0f / 400, 1e-4);
    es->Scroll({640, 360}, {0, 60});
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4) << "the wheel up goes back up";

    // Content that grows keeps its place by the position.
    content->rect().sizeDelta = {200, 1000};
    // The content grows around its centre, which would push its top edge up; the step has to place
    // it again from the position, still 1.
    Step();
    EXPECT_NEAR(RectLayout::ScreenRect(*content).yMax(), viewTop, 0.01);
}

TEST_F(WidgetTest, GridsPlaceActiveChildrenInCells) {
    auto* root = Canvas("Canvas");
    auto* panel = Box("Grid", root, {320, 300});
    // Puts the panel's top-left corner on its anchored position, so cells can be counted right and
    // down from there.
    panel->rect().pivot = {0, 1};
    auto* grid = panel->AddComponent<GridLayoutGroup>();
    grid->cellSize = {90, 40};
    grid->spacing = {5, 10};
    grid->padding = {10, 10, 20, 0};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 3;
    std::vector<GameObject*> cells;
    // The size given here does not matter, as the grid sets the cell size.
    for (int i = 0; i < 6; ++i) cells.push_back(Box("cell" + std::to_string(i), panel, {1, 1}));
    cells[1]->SetActive(false);  // skipped: the others close up
    Step();

    // The panel's top-left is at the screen centre.
    auto cellAt = [](int col, int row) {
        // A column takes 90 + 5 and a row 40 + 10; the last 40 goes from a cell's top to its lower
        // edge. Column 1, row 1 is therefore at (745, 250).
        return Rect{640 + 10 + col * 95.0f, 360 - 20 - row * 50.0f - 40, 90, 40};
    };
    EXPECT_EQ(grid->columns(), 3);
    // Five active children in three columns need two rows. With cell1 left out, cell2 moves to
    // column 1 and cell4 starts the second row.
    EXPECT_EQ(grid->rows(), 2);
    EXPECT_TRUE(Near(RectLayout::ScreenRect(*cells[0]), cellAt(0, 0)));
    EXPECT_TRUE(Near(RectLayout::ScreenRect(*cells[2]), cellAt(1, 0)));
    EXPECT_TRUE(Near(RectLayout::ScreenRect(*cells[4]), cellAt(0, 1)));
    EXPECT_TRUE(Near(RectLayout::ScreenRect(*cells[5]), cellAt(1, 1)));

    grid->startCorner = GridLayoutGroup::Corner::UpperRight;
    // Lays out directly, so the changed settings count without a step.
    grid->SetLayout();
    EXPECT_TRUE(Near(RectLayout::ScreenRect(*cells[0]), cellAt(2, 0)));

    // Flexible: as many columns as fit; centred alignment shares the spare room.
    grid->startCorner = GridLayoutGroup::Corner::UpperLeft;
    grid->constraint = GridLayoutGroup::Constraint::Flexible;
    grid->childAlignment = TextAnchor::UpperCenter;
    grid->cellSize = {140, 40};
    grid->SetLayout();
    // The padding leaves 300 of the 320 units. Two cells take 140 + 5 + 140 = 285 and a third
    // would not fit; half of the spare 15 goes to the left of the first cell.
    EXPECT_EQ(grid->columns(), 2);
    EXPECT_NEAR(RectLayout::ScreenRect(*cells[0]).x, 640 + 10 + (300 - 285) / 2.0f, 0.01);
}

}  // namespace
