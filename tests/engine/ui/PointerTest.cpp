/*
 * Follows a pointer from the raycast to the component that reacts. The first two tests ask the
 * raycast directly which graphics lie under a point and in what order. The others send presses,
 * moves and releases through an event system and look at clicks, selection, button states and
 * drags. Most points are the screen centre (640, 360), where a box without an offset sits, so that
 * overlapping boxes compete for the same hit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class PointerTest : public vh::test::UiTest {
protected:
    GameObject* Top(Vector2 p) {
        // Hits come front to back, so the first is what the user sees; no hit at all gives null.
        // No event system is needed.
        auto hits = UiTree::RaycastAll(p);
        return hits.empty() ? nullptr : hits.front().gameObject.get();
    }
};

TEST_F(PointerTest, TopmostGraphicWinsBySiblingAndCanvasOrder) {
    const Vector2 centre{640, 360};
    auto* overlay = Canvas("Overlay", 1);  // first in the hierarchy, above by sorting order
    auto* root = Canvas("Canvas", 0);
    auto* back = ImageBox("Back", root, {400, 400});
    auto* front = ImageBox("Front", root, {100, 100});
    Step();
    EXPECT_EQ(Top(centre), front->gameObject());
    // x = 790 is inside Back, which spans 440 to 840, but outside Front, which spans 590 to 690.
    EXPECT_EQ(Top({640 + 150, 360}), back->gameObject());
    EXPECT_EQ(Top({10, 10}), nullptr);

    // Order changes are checked without a step in between, so the raycast has to read the
    // hierarchy as it is now.
    front->gameObject()->SetAsFirstSibling();
    EXPECT_EQ(Top(centre), back->gameObject()) << "later siblings are on top";
    front->gameObject()->SetAsLastSibling();

    auto* popup = ImageBox("Popup", overlay, {50, 50});
    EXPECT_EQ(Top(centre), popup->gameObject()) << "the higher canvas is on top";
    overlay->GetComponent<engine::Canvas>()->sortingOrder = -1;
    EXPECT_EQ(Top(centre), front->gameObject());

    // A canvas nested in the lower one that overrides sorting lifts its subtree.
    auto* lifted = Box("Lifted", back->gameObject(), {60, 60});
    lifted->AddComponent<Image>();
    auto* own = lifted->AddComponent<engine::Canvas>();
    own->sortingOrder = 5;
    EXPECT_EQ(Top(centre), front->gameObject())
        << "without overriding it draws in its parent's place";
    own->overrideSorting = true;
    EXPECT_EQ(Top(centre), lifted);

    auto hits = UiTree::RaycastAll(centre);
    // Front to back: Lifted (5), then Front and Back on the canvas with order 0, then Popup (-1).
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[3].gameObject.get(), popup->gameObject())
        << "the sorting order -1 canvas is lowest";
}

TEST_F(PointerTest, HitsSkipPassThroughInactiveDisabledAndClippedGraphics) {
    const Vector2 centre{640, 360};
    auto* root = Canvas("Canvas");
    auto* back = ImageBox("Back", root, {400, 400});
    auto* group = Box("Group", root, {200, 200});
    auto* front = ImageBox("Front", group, {100, 100});
    Step();
    // Each row hides Front from the ray in one way, and its undo must restore the scene fully,
    // because the rows share it.
    struct Case {
        const char* name;
        std::function<void()> apply, undo;
    } cases[] = {
        {"hit-test flag off", [&] { front->raycastTarget = false; },
         [&] { front->raycastTarget = true; }},
        {"object inactive", [&] { front->gameObject()->SetActive(false); },
         [&] { front->gameObject()->SetActive(true); }},
        {"parent inactive", [&] { group->SetActive(false); }, [&] { group->SetActive(true); }},
        {"graphic disabled", [&] { front->SetEnabled(false); }, [&] { front->SetEnabled(true); }},
        {"group lets rays through",
         [&] { group->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
         [&] { world().DestroyImmediate(group->GetComponent<CanvasGroup>()); }},
        {"scaled to nothing",
         [&] {
             group->rect().localScale = {0, 0, 1};
         },
         [&] {
             group->rect().localScale = {1, 1, 1};
         }},
        {"clipped by a mask",
         [&] {
             group->AddComponent<RectMask2D>();
             // Moved by 150, Front spans 740 to 840, while the mask on the 200 wide group ends at
             // 740.
             front->gameObject()->rect().anchoredPosition = {150, 0};
         },
         [&] {
             // Removed at once, as the loop runs no step before the next raycast.
             world().DestroyImmediate(group->GetComponent<RectMask2D>());
             front->gameObject()->rect().anchoredPosition = {0, 0};
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // x = 780 is inside the moved Front and inside Back but outside the mask, so only clipping
        // can make Back the answer. The centre would miss Front altogether and prove nothing.
        Vector2 at = std::string(c.name) == "clipped by a mask" ? Vector2{640 + 140, 360} : centre;
        // Confirms that Front is hit before the change, and so also that the previous row was
        // undone.
        ASSERT_EQ(Top(centre), front->gameObject());
        c.apply();
        EXPECT_EQ(Top(at), back->gameObject());
        c.undo();
    }
    // A group that ignores its parents blocks again below a pass-through one.
    group->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    // The group on Front keeps its own blocking, and ignoring its parents cuts it off from the
    // pass-through group above.
    front->gameObject()->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
    EXPECT_EQ(Top(centre), front->gameObject());
}

TEST_F(PointerTest, ClicksReachTheButtonThatTookThePress) {
    auto* es = Events();
    auto* root = Canvas("Canvas");
    auto* img = ImageBox("OK", root, {200, 80});
    auto* button = img->gameObject()->AddComponent<Button>();
    // As a child of the same size the label covers the whole button and takes the hit, but it has
    // no click handler of its own.
    auto* label = Box("Text", img->gameObject(), {200, 80})->AddComponent<Text>();
    label->text = "OK";
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    ImageBox("Other", root, {100, 100}, {400, 0});
    Step();

    // The second point is on the Other image, which has a graphic but no button.
    const Vector2 on{640, 360}, off{640 + 400, 360};
    EXPECT_EQ(es->Click(on), button->gameObject()) << "the label's hit goes up to the button";
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(es->currentSelectedGameObject(), button->gameObject()) << "a press selects";

    EXPECT_EQ(es->PointerDown(on), button->gameObject());
    EXPECT_EQ(button->currentSelectionState(), SelectionState::Pressed);
    // The colour is compared exactly, so the fade must have finished.
    Step(10);  // the tint fades in real time
    EXPECT_EQ(img->canvasRenderer().GetColor(), button->colors.pressedColor);
    EXPECT_EQ(es->PointerUp(off), nullptr) << "released elsewhere: no click";
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->currentSelectionState(), SelectionState::Selected) << "the press selected it";

    // The reverse of the case above: a click needs the press and the release on the same button,
    // so one ending on it is not enough.
    es->PointerDown(off);
    EXPECT_EQ(es->currentSelectedGameObject(), nullptr) << "pressing something else deselects";
    EXPECT_EQ(es->PointerUp(on), nullptr) << "pressed elsewhere: no click";
    EXPECT_EQ(clicks, 1);

    es->SetEnabled(false);
    EXPECT_EQ(es->Click(on), nullptr) << "a disabled event system delivers nothing";
    EXPECT_EQ(clicks, 1);
}

struct Rules {
    const char* name;
    // Changes the button or its parent after both have been set up and stepped once.
    std::function<void(GameObject& button, GameObject& parent)> apply;
    // Holds for a click from code and for one by pointer alike.
    bool fires;
};

TEST_F(PointerTest, ButtonsClickOnlyWhenActiveEnabledAndInteractable) {
    Rules cases[] = {
        {"plain", [](GameObject&, GameObject&) {}, true},
        {"inactive", [](GameObject& b, GameObject&) { b.SetActive(false); }, false},
        {"parent inactive", [](GameObject&, GameObject& p) { p.SetActive(false); }, false},
        {"component disabled",
         [](GameObject& b, GameObject&) { b.GetComponent<Button>()->SetEnabled(false); }, false},
        {"not interactable",
         [](GameObject& b, GameObject&) { b.GetComponent<Button>()->SetInteractable(false); },
         false},
        {"group not interactable",
         [](GameObject&, GameObject& p) { p.AddComponent<CanvasGroup>()->interactable = false; },
         false},
        {"own group ignores the parent's",
         [](GameObject& b, GameObject& p) {
             p.AddComponent<CanvasGroup>()->interactable = false;
             b.AddComponent<CanvasGroup>()->ignoreParentGroups = true;
         },
         true},
    };
    // Made once outside the canvases, so it outlives the one destroyed at the end of each row.
    auto* es = Events();
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* root = Canvas("Canvas");
        auto* parent = Box("Panel", root, {400, 400});
        auto* go = Box("Button", parent, {100, 100});
        go->AddComponent<Image>();
        auto* button = go->AddComponent<Button>();
        int clicks = 0;
        button->onClick.AddListener([&] { ++clicks; });
        Step();
        c.apply(*go, *parent);
        Step();
        // The button is clicked from code here and through the raycast next, so a row that fires
        // counts 2 and any other 0.
        EXPECT_EQ(button->Click(), c.fires);
        es->Click({640, 360});
        EXPECT_EQ(clicks, c.fires ? 2 : 0);
        // Only a button that is still active and enabled can show the disabled look. That leaves
        // the rows where the button or its group is not interactable.
        if (go->activeInHierarchy() && button->enabled() && !c.fires) {
            EXPECT_EQ(button->currentSelectionState(), SelectionState::Disabled);
            Step(10);
            EXPECT_EQ(go->GetComponent<Image>()->canvasRenderer().GetColor(),
                      button->colors.disabledColor);
        }
        // Without this the old button would stay at the centre and could take the next row's
        // click.
        Destroy(root);
        Step();
    }
}

// A button that takes over its pointer handling, as the shared widgets do.
struct HoldButton : Button {
    // Handlers and state changes share one log, so their relative order can be checked.
    std::vector<std::string> log;
    void OnPointerDown(PointerEventData& e) override {
        // Logged before the base call, and "up" after its base call, so the state changes of a
        // press and a release fall between the two words.
        log.push_back("down");
        Button::OnPointerDown(e);
    }
    void OnPointerUp(PointerEventData& e) override {
        Button::OnPointerUp(e);
        log.push_back("up");
    }
    void DoStateTransition(SelectionState s, bool instant) override {
        log.push_back("state " + std::to_string(static_cast<int>(s)));
        // The base call does the actual transition; the override only listens in.
        Button::DoStateTransition(s, instant);
    }
};

TEST_F(PointerTest, SubclassesSeePressAndReleaseAndStillClick) {
    auto* es = Events();
    auto* root = Canvas("Canvas");
    auto* go = Box("Hold", root, {100, 100});
    go->AddComponent<Image>();
    auto* b = go->AddComponent<HoldButton>();
    bool clicked = false;
    b->onClick.AddListener([&] { clicked = true; });
    Step();
    // Drops the transitions made while the button was starting up.
    b->log.clear();
    es->Click({640, 360});
    EXPECT_TRUE(clicked);
    // Hover highlights, the press selects then presses, the release leaves it selected.
    EXPECT_EQ(b->log,
              (std::vector<std::string>{"state 1", "down", "state 3", "state 2", "state 3", "up"}));
}

TEST_F(PointerTest, DragsGoToTheDragHandlerAndCancelTheClick) {
    struct Dragger : Component, IBeginDragHandler, IDragHandler, IEndDragHandler {
        std::vector<std::string> log;
        // Sums the deltas that arrive as drag events, which leaves out movement below the
        // threshold.
        Vector2 moved;
        void OnBeginDrag(PointerEventData&) override { log.push_back("begin"); }
        void OnDrag(PointerEventData& e) override { moved = moved + e.delta; }
        void OnEndDrag(PointerEventData&) override { log.push_back("end"); }
    };
    auto* es = Events();
    auto* root = Canvas("Canvas");
    auto* area = ImageBox("Area", root, {600, 600});
    auto* drag = area->gameObject()->AddComponent<Dragger>();
    // The button has no drag handler, so a drag that starts on it has to go up to the area.
    auto* btnGo = Box("Button", area->gameObject(), {100, 100});
    btnGo->AddComponent<Image>();
    auto* button = btnGo->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Step();

    es->PointerDown({640, 360});
    // 5 pixels are not yet a drag; the next move, 20 from the press on both axes, is.
    es->PointerMove({645, 360});
    EXPECT_TRUE(drag->log.empty()) << "under the drag threshold";
    es->PointerMove({660, 380});
    es->PointerMove({670, 400});
    // (670, 400) is still over the button, which spans 590 to 690 and 310 to 410, so it is the
    // drag and not the place that cancels the click.
    EXPECT_EQ(es->PointerUp({670, 400}), nullptr) << "a drag is not a click";
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(drag->log, (std::vector<std::string>{"begin", "end"}));
    // The deltas are (15, 20) and (10, 20). The first 5 pixels are missing from the sum.
    EXPECT_EQ(drag->moved, (Vector2{25, 40}));
    EXPECT_FALSE(button->isPointerDown());
}

}  // namespace
