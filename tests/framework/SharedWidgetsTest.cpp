/*
 * Drives the shared button, scroll view, grid and glow components in a world whose frames are
 * stepped by hand, so that holds, glides and fades can be counted frame by frame. The objects are
 * built by prefabs, which are instantiated before the test reads or moves anything. Button tests
 * send pointer events straight to the current EventSystem, and scroll tests collect each reported
 * position in a list. Grid and glow tests set the starting values in the prefab and read the
 * outcome after stepping.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Prefab.h"
#include "engine/core/World.h"
#include "engine/gfx/Shader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "framework/CustomGlow.h"
#include "framework/FlexibleGridLayout.h"
#include "framework/MyKGUIButton.h"
#include "framework/MyKGUIScrollView.h"
#include "tests/support/WorldFixture.h"

using namespace engine;
using MyClasses::MyKGUIButton;
using MyClasses::MyKGUIScrollView;

namespace {

class SharedWidgetsTest : public vh::test::WorldTest {
protected:
    // A canvas with an event system and a 200 x 80 button in the middle of the screen.
    MyKGUIButton* MakeButton(bool withLabel) {
        // The tests reach this object through EventSystem::current(), so it must exist before they
        // send pointer events.
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        Prefab screen("Canvas", [withLabel](GameObject& root) {
            root.AddComponent<Canvas>();
            auto* b = GameObject::Create("Button", &root);
            b->rect().sizeDelta = {200, 80};
            b->AddComponent<Image>();
            b->AddComponent<MyKGUIButton>();
            // The child's name is the only difference between the two variants, since the button
            // takes a child as its label only when it is called "Text".
            auto* label = GameObject::Create(withLabel ? "Text" : "Label", b);
            label->AddComponent<Text>();
        });
        GameObject* root = world().Instantiate(screen);
        Step();
        return root->Find("Button")->GetComponent<MyKGUIButton>();
    }
    // Gives screen coordinates, the space in which the tests pass positions to the event system.
    static Vector2 Centre(Component* c) {
        return RectLayout::ScreenRect(*c->gameObject()).center();
    }
};

TEST_F(SharedWidgetsTest, HeldEventsFireEveryFrameOnlyForPressesAfterTheyWereAskedFor) {
    MyKGUIButton* button = MakeButton(true);
    auto* es = EventSystem::current();
    int downs = 0, ups = 0, clicks = 0, held = 0;
    int heldPointer = 0;
    button->OnEventPointerDown().AddListener([&](PointerEventData&) { ++downs; });
    button->OnEventPointerUp().AddListener([&](PointerEventData&) { ++ups; });
    button->onClick.AddListener([&] { ++clicks; });

    // Asked for only once the press is under way: this press is not held.
    es->PointerDown(Centre(button), 3);
    // Confirms that pointer 3 is already down before the press listener is added below.
    EXPECT_EQ(button->currentSelectionState(), SelectionState::Pressed);
    button->OnEventPointerPress().AddListener([&](PointerEventData& e) {
        ++held;
        heldPointer = e.pointerId;
    });
    // Five frames pass with the pointer still down, and the late listener hears none of them.
    Step(5);
    EXPECT_EQ(held, 0);
    es->PointerUp(Centre(button), 3);
    // Going without held events does not affect the rest of the press: it still gives one down,
    // one up and one click.
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_NE(button->currentSelectionState(), SelectionState::Pressed);

    // The next press is held every frame until it is released.
    es->PointerDown(Centre(button), 4);
    Step(4);
    // Four frames give four calls, so PointerDown itself does not count as a held frame.
    EXPECT_EQ(held, 4);
    EXPECT_EQ(heldPointer, 4);
    es->PointerUp(Centre(button), 4);
    // Frames after the release must leave the count at 4, which shows that holding stopped with
    // PointerUp.
    Step(3);
    EXPECT_EQ(held, 4);
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(ups, 2);
    EXPECT_EQ(clicks, 2);
}

TEST_F(SharedWidgetsTest, GreyOutReachesTheImageAndOnlyAChildNamedText) {
    for (bool withLabel : {false, true}) {
        SCOPED_TRACE(withLabel ? "label named Text" : "label named otherwise");
        MyKGUIButton* button = MakeButton(withLabel);
        auto* image = button->GetComponent<Image>();
        // Fetched by index because the child's name differs between the two rounds.
        auto* label = button->gameObject()->GetChild(0)->GetComponent<Text>();
        button->SetGray(true);
        ASSERT_TRUE(image->material);
        EXPECT_EQ(image->material->shader->name(), "UI/Grayscale");
        // The material is expected on the label only in the round where it is named "Text"; the
        // same condition decides below whether SetText reaches it.
        EXPECT_EQ(label->material != nullptr, withLabel);
        button->SetText("Play");
        EXPECT_EQ(label->text, withLabel ? "Play" : "");
        button->SetGray(false);
        // Turning grey off puts back a null material, the state both graphics started in.
        EXPECT_EQ(image->material, nullptr);
        EXPECT_EQ(label->material, nullptr);
        // Destroying the root takes the canvas and button with it, and the Step completes the
        // removal before the next round builds its own.
        world().Destroy(button->gameObject()->root());
        Step();
    }
}

TEST_F(SharedWidgetsTest, GreyOutPrefersTheTargetGraphicsImage) {
    MyKGUIButton* button = MakeButton(false);
    auto* other = GameObject::Create("Face", button->gameObject())->AddComponent<Image>();
    // The button also has an Image of its own, so two candidates exist; the one named by
    // targetGraphic must turn grey and the other stay untouched.
    button->targetGraphic = Ref<Graphic>(other);
    button->SetGray(true);
    EXPECT_TRUE(other->material);
    EXPECT_EQ(button->GetComponent<Image>()->material, nullptr);
}

class ScrollGlideTest : public SharedWidgetsTest {
protected:
    void SetUp() override {
        SharedWidgetsTest::SetUp();
        Prefab p("List", [](GameObject& go) {
            go.AddComponent<ScrollRect>();
            go.AddComponent<MyKGUIScrollView>();
        });
        GameObject* obj = world().Instantiate(p);
        scroll = obj->GetComponent<ScrollRect>();
        view = obj->GetComponent<MyKGUIScrollView>();
        // Records each position the ScrollRect reports, so a test can judge the path of a glide
        // and not just where it ends.
        scroll->onValueChanged.AddListener([this](Vector2 v) { writes.push_back(v); });
        Step();  // a frame of 1/60 s, as the glides' first step reads it
    }
    ScrollRect* scroll = nullptr;
    MyKGUIScrollView* view = nullptr;
    std::vector<Vector2> writes;
};

TEST_F(ScrollGlideTest, HalfSecondGlideEndsAfterThirtyOrSoFramesExactlyOnTarget) {
    scroll->SetHorizontalNormalizedPosition(0.3f);
    // Drops whatever setting the start position recorded, leaving only the glide's own writes to
    // be compared.
    writes.clear();
    view->MoveX(0.7f, 0.5f);
    int frames = 1;  // the first step runs within the call
    // The exact comparison ends the loop only if the glide finally writes the target itself and
    // not a value close to it. The limit of 100 stops the loop if that never happens.
    while (scroll->horizontalNormalizedPosition() != 0.7f && frames < 100) {
        Step();
        ++frames;
    }
    // Half a second at 60 frames a second is 30 frames; one more is allowed for rounding in the
    // summed frame times.
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 31);
    // Rising all the way, never past the target, and still once there.
    for (size_t i = 1; i < writes.size(); ++i) EXPECT_GT(writes[i].x, writes[i - 1].x);
    Step(10);
    EXPECT_EQ(scroll->horizontalNormalizedPosition(), 0.7f);
    // A finished glide must leave no routine running, or it could go on writing over later
    // scrolling.
    EXPECT_EQ(world().routineCount(), 0u);
}

TEST_F(ScrollGlideTest, ZeroDurationLandsAtOnceAndVerticalTargetsCountFromTheTop) {
    // The ScrollRect counts vertical positions from the bottom, with 1 at the top, while MoveY
    // counts from the top. MoveY(0.25) therefore lands at 1 - 0.25 = 0.75.
    scroll->SetNormalizedPosition({0.5f, 0.0f});
    view->MoveY(0, 0);  // top
    EXPECT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    view->MoveY(0.25f, 0);
    EXPECT_EQ(scroll->verticalNormalizedPosition(), 0.75f);
    // A move along one axis must leave the other where it was, here at 0.75.
    view->MoveX(1, 0);
    EXPECT_EQ(scroll->horizontalNormalizedPosition(), 1.0f);
    EXPECT_EQ(scroll->verticalNormalizedPosition(), 0.75f);
}

TEST_F(ScrollGlideTest, ShortcutsGlideOnlyTheAxesThatScrollAndRunTogether) {
    scroll->SetNormalizedPosition({0.2f, 0.9f});
    // Both axes start away from the middle, at 0.2 and 0.9, and must arrive within the same
    // quarter second. Advancing 0.5 s leaves room to spare.
    view->MoveToMiddle(0.25f);
    Advance(0.5);
    EXPECT_EQ(scroll->normalizedPosition().x, 0.5f);
    EXPECT_EQ(scroll->normalizedPosition().y, 0.5f);

    // With horizontal scrolling off, x keeps the 0.5 of the previous glide while y still travels
    // to the end.
    scroll->horizontal = false;
    view->MoveToEnd(0.25f);
    Advance(0.5);
    EXPECT_EQ(scroll->normalizedPosition().x, 0.5f);
    EXPECT_EQ(scroll->normalizedPosition().y, 0.0f);  // the bottom
    // A zero duration needs no Advance before the check.
    view->MoveToStart(0);
    EXPECT_EQ(scroll->normalizedPosition().y, 1.0f);
}

TEST_F(SharedWidgetsTest, GridCellsFillTheRectangle) {
    struct Case {
        float w, h;
        RectOffset padding;
        Vector2 spacing;
        int columns, rows;
        Vector2 cell;
    };
    // The cell is what remains after padding and gaps, divided by the count. In the second case
    // the width is (300 - 10 - 10 - 2 * 5) / 3 = 90 and the height (200 - 6 - 4 - 20) / 2 = 85.
    const Case cases[] = {
        {300, 200, {10, 10, 0, 0}, {5, 0}, 3, 1, {90, 200}},
        {300, 200, {10, 10, 6, 4}, {5, 20}, 3, 2, {90, 85}},
        {100, 50, {}, {}, 1, 1, {100, 50}},
        // No columns: the template's size stays.
        {300, 200, {}, {}, 0, 1, {42, 42}},
    };
    for (const Case& c : cases) {
        Prefab p("Grid", [&](GameObject& go) {
            go.rect().sizeDelta = {c.w, c.h};
            auto* grid = go.AddComponent<GridLayoutGroup>();
            grid->padding = c.padding;
            grid->spacing = c.spacing;
            // Differs from the sizes computed in the other cases, so a 42 left over there would
            // show that the layout never ran. With zero columns it stays on both axes, although
            // there is one row.
            grid->cellSize = {42, 42};
            auto* flex = go.AddComponent<CoreGame::FlexibleGridLayout>();
            flex->ColumnCount = c.columns;
            flex->RowCount = c.rows;
        });
        GameObject* obj = world().Instantiate(p);
        Step();
        EXPECT_EQ(obj->GetComponent<GridLayoutGroup>()->cellSize.x, c.cell.x) << c.columns;
        EXPECT_EQ(obj->GetComponent<GridLayoutGroup>()->cellSize.y, c.cell.y) << c.rows;
    }
}

class GlowTest : public SharedWidgetsTest {
protected:
    Image* MakeGlow(Color start) {
        Prefab p("Glow", [start](GameObject& go) {
            // The starting alpha decides which half of the glow comes first: from 0 it rises, from
            // 1 it falls.
            go.AddComponent<Image>()->color = start;
            go.AddComponent<CustomGlow>();
        });
        return world().Instantiate(p)->GetComponent<Image>();
    }
};

TEST_F(GlowTest, AlphaRisesThenFallsInHundredthsAndKeepsTheColour) {
    Image* image = MakeGlow({0.2f, 0.4f, 0.6f, 0});
    std::vector<float> alphas;
    // About 100 frames up and 100 down take 200 of the 260; the rest show that alpha then stays at
    // 0.
    for (int i = 0; i < 260; ++i) {
        Step();
        alphas.push_back(image->color.a);
    }
    EXPECT_NEAR(alphas[0], 0.01f, 1e-6);
    auto peak = std::max_element(alphas.begin(), alphas.end());
    EXPECT_FLOAT_EQ(*peak, 1.0f);
    // Steps of 0.01 starting at index 0 would reach 1 at index 99. The tolerance covers one extra
    // frame caused by adding up rounded floats.
    EXPECT_NEAR(peak - alphas.begin(), 100, 1);
    EXPECT_NEAR(alphas.back(), 0, 1e-6);
    // Exact comparison works because the glow changes alpha alone and leaves the other channels as
    // they were set.
    EXPECT_EQ(image->color.r, 0.2f);
    EXPECT_EQ(image->color.g, 0.4f);
    EXPECT_EQ(image->color.b, 0.6f);
    EXPECT_EQ(world().routineCount(), 1u);  // only the two-minute timer is left
}

TEST_F(GlowTest, FullAlphaGoesStraightToTheFadingHalf) {
    Image* image = MakeGlow({1, 1, 1, 1});
    Step();
    EXPECT_NEAR(image->color.a, 0.99f, 1e-6);
    Step();
    EXPECT_NEAR(image->color.a, 0.98f, 1e-6);
}

TEST_F(GlowTest, GlowsAgainEveryTwoMinutesAlsoAfterBeingHidden) {
    Image* image = MakeGlow({1, 1, 1, 0});
    // The first glow lasts roughly 200 frames, a little over three seconds, so it is over by now.
    Advance(10);
    EXPECT_NEAR(image->color.a, 0, 1e-6);
    image->gameObject()->SetActive(false);
    Advance(30);
    image->gameObject()->SetActive(true);
    // 10 + 30 + 79 = 119: the 30 hidden seconds count towards the two minutes.
    Advance(79);  // t = 119
    EXPECT_NEAR(image->color.a, 0, 1e-6);
    Advance(1.5);  // the glow of t = 120 is rising
    // Half a second into the new glow is about 30 frames, or an alpha near 0.3.
    EXPECT_GT(image->color.a, 0.2f);
}

}  // namespace
