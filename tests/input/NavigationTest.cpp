/*
 * Checks how a controller moves through menu screens: which button gets the focus, how the
 * highlight frame and sound follow it, how links between buttons skip hidden ones, and how a
 * scrolling list keeps the focused row in view. A test builds a screen object with buttons and
 * passes it to SetNewStateName, which looks up the screen's name in a JSON table, repairs the
 * links and starts the delayed selection. Per-frame work then reacts to the event system's current
 * selection, so most expectations need one or more steps first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/InputSystem.h"
#include "engine/io/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/ScrollRect.h"
#include "framework/EventSystemV2.h"
#include "input/ControlNavigationHandler.h"
#include "tests/input/InputFixture.h"

using namespace engine;

namespace {

// Maps a screen name to the index of the button focused by default. An index past the end means
// the last button and -1 means no selection. The odd values test the reading: "x" and 1.5 become
// 0, while the text "2" becomes 2.
constexpr const char* kTable = R"({"Dialog": 5, "Empty": -1, "MainMenu": 1, "Links": 0,
    "Bad": "x", "Half": 1.5, "Text": "2", "NoButtons": 0})";

class NavigationTest : public input_test::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // The table has to be replaced before the handler is added, because the handler reads it
        // while it is being created.
        Resources::Override(ControlNavigationHandler::controlnavigationfile, kTable);
        auto* esObject = GameObject::Create("EventSystem");
        es = esObject->AddComponent<EventSystemV2>();
        // One test loads another scene and goes on using es, so the event system has to survive
        // the load.
        DontDestroyOnLoad(esObject);
        handler = GameObject::Create("Navigation")->AddComponent<ControlNavigationHandler>();
        ui = GameObject::Create("UI");
        ui->AddComponent<Canvas>();
        // Without a controller the input mode is touch, and then the highlight frame stays hidden.
        pad = InputSystem::AddGamepad("Pad");  // a controller in use
        InputHooks::soundEnabled = [] { return true; };
        InputHooks::playSelectSound = [this] { ++selectSounds; };
        Step();
    }
    GameObject* State(const std::string& name, GameObject* parent = nullptr) {
        return GameObject::Create(name, parent ? parent : ui);
    }
    Button* Btn(const std::string& name, GameObject* parent, Vector2 pos = {0, 0}) {
        auto* go = GameObject::Create(name, parent);
        // The fixed size gives the frame test known numbers: 200 by 80 for a button, 215 by 95 for
        // its frame.
        go->rect().sizeDelta = {200, 80};
        go->rect().anchoredPosition = pos;
        return go->AddComponent<Button>();
    }
    // Returns its argument so that a button can be created and switched to explicit links in one
    // expression.
    static Button* Explicit(Button* b) {
        b->navigation.mode = Navigation::Mode::Explicit;
        return b;
    }

    EventSystemV2* es = nullptr;
    ControlNavigationHandler* handler = nullptr;
    GameObject* ui = nullptr;
    Gamepad* pad = nullptr;
    int selectSounds = 0;
};

TEST_F(NavigationTest, DefaultButtonIsSelectedAfterTheDelayAndFramed) {
    auto* dialog = State("Dialog");
    Btn("One", dialog, {0, 100});
    Btn("Two", dialog, {0, 0});
    auto* third = Btn("Three", dialog, {0, -100});  // entry 5 is past the end: the last one
    handler->SetNewStateName(dialog);
    // The new state counts at once; the selection waits. It is still absent after 0.25 s and
    // present after 0.35 s, so the delay lies between the two.
    EXPECT_EQ(handler->currentState.get(), dialog);
    Advance(0.25);
    EXPECT_EQ(es->currentSelectedGameObject(), nullptr);
    Advance(0.1);
    EXPECT_EQ(es->currentSelectedGameObject(), third->gameObject());
    // The default button is stored as the event system's first selection too, not just as the
    // current one.
    EXPECT_EQ(es->firstSelectedGameObject.get(), third->gameObject());
    // Three frames on the same button give one sound, because the sound belongs to a change of
    // selection and not to a frame.
    Step(3);
    EXPECT_EQ(selectSounds, 1);
    auto* frame = handler->highLightObject.get();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->activeInHierarchy());
    // The frame is moved under the selected button, so it follows that button's position and
    // visibility. It is 15 larger in each direction and centred, which leaves 7.5 on each side.
    EXPECT_EQ(frame->parent(), third->gameObject());
    Rect b = RectLayout::ScreenRect(*third->gameObject());
    Rect f = RectLayout::ScreenRect(*frame);
    EXPECT_FLOAT_EQ(f.width, b.width + 15);
    EXPECT_FLOAT_EQ(f.height, b.height + 15);
    EXPECT_EQ(f.center(), b.center());

    // The selection moves: one sound, the frame follows; "Close" gets its extra offset.
    auto* close = Btn("Close", dialog, {300, 200});
    // The extra offset applies to the button by its name, "Close". It shifts the frame's centre by
    // (5, 6) from the button's centre.
    handler->deltaClose = {5, 6, 0};
    es->SetSelectedGameObject(close->gameObject());
    Step(2);
    EXPECT_EQ(selectSounds, 2);
    EXPECT_EQ(frame->parent(), close->gameObject());
    Rect c = RectLayout::ScreenRect(*close->gameObject());
    EXPECT_EQ(RectLayout::ScreenRect(*frame).center(), c.center() + Vector2(5, 6));

    // A lost selection comes back on the next frame, with the sound again.
    es->SetSelectedGameObject(nullptr);
    // The handler remembers the last selected button and puts it back. The sound follows one frame
    // later, which is why the count is checked after a second step.
    Step();
    EXPECT_EQ(es->currentSelectedGameObject(), close->gameObject());
    Step();
    EXPECT_EQ(selectSounds, 3);

    // Without sound no effect plays.
    InputHooks::soundEnabled = [] { return false; };
    es->SetSelectedGameObject(third->gameObject());
    Step();
    EXPECT_EQ(selectSounds, 3);
}

TEST_F(NavigationTest, TableEntriesDecideTheSelection) {
    auto* dialog = State("Dialog");
    auto* keep = Btn("Keep", dialog);
    es->SetSelectedGameObject(keep->gameObject());

    auto* unknown = State("NotInTable");
    Btn("X", unknown);
    handler->SetNewStateName(unknown);
    // Waiting past the selection delay shows that the old selection is really kept and not merely
    // replaced later.
    Advance(0.5);
    EXPECT_EQ(es->currentSelectedGameObject(), keep->gameObject())
        << "a missing state keeps the selection";

    auto* empty = State("Empty");
    Btn("Y", empty);
    handler->SetNewStateName(empty);
    // Clearing happens inside SetNewStateName, without the delay that setting a default button
    // has.
    EXPECT_EQ(es->currentSelectedGameObject(), nullptr) << "-1: nothing selected";
    EXPECT_EQ(es->firstSelectedGameObject.get(), nullptr);

    es->SetSelectedGameObject(keep->gameObject());
    handler->SetNewStateName(State("NoButtons"));
    EXPECT_EQ(es->currentSelectedGameObject(), nullptr)
        << "a screen without buttons focuses nothing";
    Advance(0.5);

    EXPECT_EQ(handler->DefaultIndexOf("Bad"), 0);
    EXPECT_EQ(handler->DefaultIndexOf("Half"), 0);
    EXPECT_EQ(handler->DefaultIndexOf("Text"), 2);
    // A name absent from the table gives no value at all, which is different from 0, the first
    // button, and from -1, no selection.
    EXPECT_EQ(handler->DefaultIndexOf("Nope"), std::nullopt);
}

TEST_F(NavigationTest, SceneCanvasIsLookedUpByTheSceneName) {
    Scenes::Register("MainMenu", [](Scene&) {
        auto* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        // Creation order is the order the default index counts in: entry 1 for "MainMenu" is the
        // second button, "Settings".
        for (const char* n : {"Start", "Settings", "Quit"}) {
            auto* b = GameObject::Create(n, canvas);
            b->AddComponent<Button>();
        }
    });
    world().LoadSceneNow("MainMenu");
    GameObject* canvas = world().Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    // An object called "Canvas" is known by its scene's name instead of its own, since the name
    // "Canvas" would not tell one scene from another.
    EXPECT_EQ(ControlNavigationHandler::StateNameOf(canvas), "MainMenu");
    handler->SetNewStateName(canvas);
    Advance(0.35);
    ASSERT_NE(es->currentSelectedGameObject(), nullptr);
    EXPECT_EQ(es->currentSelectedGameObject()->name(), "Settings");
}

TEST_F(NavigationTest, ExplicitLinksSkipHiddenButtonsAndEndOnLoops) {
    auto* state = State("Links");
    auto* a = Explicit(Btn("A", state));
    auto* h1 = Explicit(Btn("H1", state));
    auto* h2 = Explicit(Btn("H2", state));
    auto* b = Explicit(Btn("B", state));
    auto* automatic = Btn("Auto", state);
    auto* h3 = Explicit(Btn("H3", state));
    auto* h4 = Explicit(Btn("H4", state));
    auto* h5 = Explicit(Btn("H5", state));
    // Going up from A leads through H1 and H2, both hidden, to B. The handler is expected to
    // follow the same direction from one hidden button to the next until it finds a visible one.
    a->navigation.selectOnUp = h1;
    h1->navigation.selectOnUp = h2;
    h2->navigation.selectOnUp = b;
    a->navigation.selectOnRight = b;
    a->navigation.wrapAround = true;
    b->navigation.selectOnDown = h3;  // hidden buttons that lead round in a circle
    h3->navigation.selectOnDown = h4;
    h4->navigation.selectOnDown = h3;
    b->navigation.selectOnLeft = h5;  // a hidden button that leads back to where it started
    h5->navigation.selectOnLeft = b;
    automatic->navigation.selectOnUp = h1;
    // The buttons are hidden after the links are set, so the links themselves still point at them
    // when the state changes.
    for (auto* h : {h1, h2, h3, h4, h5}) h->gameObject()->SetActive(false);

    handler->SetNewStateName(state);
    EXPECT_EQ(a->navigation.selectOnUp.get(), b);
    EXPECT_EQ(a->navigation.selectOnRight.get(), b);
    // Wrapping is switched off on explicit buttons, even where none of the links had to be changed
    // to skip a hidden one.
    EXPECT_FALSE(a->navigation.wrapAround);
    // H3 and H4 lead to each other, and H5 leads back to B itself. Neither path reaches another
    // visible button, so the link becomes empty and the search has to stop instead of running
    // round for ever.
    EXPECT_EQ(b->navigation.selectOnDown.get(), nullptr);
    EXPECT_EQ(b->navigation.selectOnLeft.get(), nullptr);
    EXPECT_EQ(automatic->navigation.mode, Navigation::Mode::Automatic);
    EXPECT_EQ(automatic->navigation.selectOnUp.get(), h1) << "other modes are left alone";

    // A hidden button that shows again is reached again at the next state change.
    h1->gameObject()->SetActive(true);
    handler->SetNewStateName(state);
    // The link had been rewritten to B, so getting H1 back shows that the handler keeps the
    // original target. H1's own link still skips the hidden H2 and ends at B.
    EXPECT_EQ(a->navigation.selectOnUp.get(), h1);
    EXPECT_EQ(h1->navigation.selectOnUp.get(), b);

    // Links the screen sets itself afterwards are taken as they are.
    a->navigation.selectOnUp = automatic;
    // The handler has to notice that the link is no longer the one it wrote. Otherwise it would
    // put the remembered H1 back over the screen's own choice.
    handler->SetNewStateName(state);
    EXPECT_EQ(a->navigation.selectOnUp.get(), automatic);
}

TEST_F(NavigationTest, TouchModeHidesTheFrame) {
    auto* state = State("Dialog");
    auto* b = Btn("Only", state);
    es->SetSelectedGameObject(b->gameObject());
    Step();
    ASSERT_TRUE(handler->highLightObject->activeSelf());
    // The removed pad was the one controller, so the input mode falls back to touch.
    InputSystem::RemoveDevice(pad);
    Step();
    EXPECT_FALSE(handler->highLightObject->activeSelf());
    // The frame goes back under the handler's own object, so it no longer depends on the button it
    // was marking.
    EXPECT_EQ(handler->highLightObject->parent(), handler->gameObject());
    // Losing the selection in touch mode must not bring the frame back through the step that
    // restores a lost selection.
    es->SetSelectedGameObject(nullptr);
    Step();
    EXPECT_FALSE(handler->highLightObject->activeSelf());
}

TEST_F(NavigationTest, ScrollingBringsTheSelectedButtonIntoView) {
    auto* view = State("List");
    view->rect().sizeDelta = {300, 200};
    auto* scroll = view->AddComponent<ScrollRect>();
    auto* content = GameObject::Create("Content", view);
    scroll->content = content;
    std::vector<Button*> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back(Btn("Row" + std::to_string(i), content, {0, -90.0f * i}));

    // Entering the state collects the list's buttons. "List" is not in the table, so no default
    // selection interferes with the ones made below.
    handler->SetNewStateName(view);
    struct Case {
        int row;
        float position;
    };
    // The position runs from 1 at the top to 0 at the bottom. With five rows the expected value is
    // 1 - row / 4: row 1 gives 0.75 and row 2 gives 0.5.
    for (auto c : {Case{2, 0.5f}, Case{0, 1.0f}, Case{4, 0.0f}, Case{1, 0.75f}}) {
        es->SetSelectedGameObject(rows[c.row]->gameObject());
        Step();
        EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), c.position) << c.row;
    }

    // A row added after the list was collected is found by collecting again.
    auto* late = Btn("Late", content, {0, -450});
    // With the new row there are six, and the last of them gives 1 - 5 / 5 = 0. Without collecting
    // again the row would have no index.
    handler->CheckAndScrollFocus(late->gameObject());
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.0f);
    handler->CheckAndScrollFocus(rows[0]->gameObject());
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);

    // One row only: the top.
    auto* single = State("Single");
    single->AddComponent<ScrollRect>();
    auto* one = Btn("One", GameObject::Create("Content", single));
    // Starting at 0.3 makes the move to the top visible. One row needs its own rule, since
    // dividing by count - 1 would divide by zero.
    single->GetComponent<ScrollRect>()->SetVerticalNormalizedPosition(0.3f);
    handler->CheckAndScrollFocus(one->gameObject());
    EXPECT_FLOAT_EQ(single->GetComponent<ScrollRect>()->verticalNormalizedPosition(), 1.0f);

    // A finger on the screen leaves the list where the finger put it.
    InputSystem::AddTouchscreen();
    // The finger stays down through the rest of the test. Selecting the last row would otherwise
    // scroll the list to 0.
    InputSystem::TouchDown(1, {10, 10});
    Step();
    scroll->SetVerticalNormalizedPosition(0.3f);
    es->SetSelectedGameObject(rows[4]->gameObject());
    Step();
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.3f);
}

TEST_F(NavigationTest, WithoutATableNavigationIsOff) {
    Resources::Override(ControlNavigationHandler::controlnavigationfile, "");
    auto* off = GameObject::Create("Navigation2")->AddComponent<ControlNavigationHandler>();
    // The handler created last is the one Instance() returns. It switches its own object off
    // during creation, when there is no table to read.
    EXPECT_EQ(ControlNavigationHandler::Instance(), off);
    EXPECT_FALSE(off->gameObject()->activeSelf());
    auto* state = State("Dialog");
    auto* a = Explicit(Btn("A", state));
    auto* hidden = Explicit(Btn("H", state));
    a->navigation.selectOnUp = hidden;
    hidden->gameObject()->SetActive(false);
    // A switched-off handler does nothing with a new state: the link to the hidden button stays
    // and no selection follows the delay.
    off->SetNewStateName(state);
    Advance(0.5);
    EXPECT_EQ(a->navigation.selectOnUp.get(), hidden) << "links untouched";
    EXPECT_EQ(es->currentSelectedGameObject(), nullptr);

    // Text that is not a JSON object leaves the handler on, without defaults.
    Resources::Override(ControlNavigationHandler::controlnavigationfile, "[1, 2]");
    EXPECT_FALSE(handler->LoadBaseData());
    EXPECT_TRUE(handler->gameObject()->activeSelf());
    // The reload also drops the earlier entries; "Dialog" had the default index 5 before it.
    EXPECT_EQ(handler->DefaultIndexOf("Dialog"), std::nullopt);
}

}  // namespace

namespace {

TEST_F(NavigationTest, PackagedTableNamesTheScenesAndDialogs) {
    // SetUp put a test table in place of the packaged one. The override has to go before the new
    // handler is created, because that handler reads its table during creation.
    Resources::ClearOverrides();
    auto* packaged = GameObject::Create("Navigation3")->AddComponent<ControlNavigationHandler>();
    ASSERT_TRUE(packaged->gameObject()->activeSelf());
    for (const char* scene :
         {"ChooseGame", "MainMenu", "DialogPause", "DialogSaveLoad", "DialogControllerMapping"})
        EXPECT_EQ(packaged->DefaultIndexOf(scene), 0) << scene;
    // These screens are listed on purpose with -1, so entering one clears the selection; a screen
    // left out of the table would keep the old one.
    for (const char* none : {"Splash", "Game", "DialogButtonRecognition"})
        EXPECT_EQ(packaged->DefaultIndexOf(none), -1) << none;
}

}  // namespace
