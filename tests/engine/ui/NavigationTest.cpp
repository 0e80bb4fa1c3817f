/*
 * Exercises selection in the event system: who is told of a change, where a directional move
 * leads, and what submit does. The buttons are placed around a middle one so that each direction
 * has a known neighbour. Tests set the selection, send a move or submit straight to the event
 * system, and read the selected object back; no pointer is involved.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Button.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class NavigationTest : public vh::test::UiTest {
protected:
    Button* MakeButton(GameObject* parent, const std::string& name, Vector2 pos) {
        auto* go = Box(name, parent, {100, 50}, pos);
        go->AddComponent<Image>();
        return go->AddComponent<Button>();
    }
};

struct Watch : Component, ISelectHandler, IDeselectHandler {
    // Not owned, and to be set before the object can be selected, since the handlers use it
    // unchecked. Both watches share one log, which shows the order across objects.
    std::vector<std::string>* log = nullptr;
    void OnSelect(BaseEventData&) override { log->push_back("select " + gameObject()->name()); }
    void OnDeselect(BaseEventData&) override { log->push_back("deselect " + gameObject()->name()); }
};

TEST_F(NavigationTest, SelectionTellsOldAndNewAndTheLastWokenSystemIsKept) {
    auto* es = Events();
    EXPECT_EQ(EventSystem::current(), es);
    EXPECT_EQ(EventSystem::lastWoken(), es);
    std::vector<std::string> log;
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B");
    a->AddComponent<Watch>()->log = &log;
    b->AddComponent<Watch>()->log = &log;
    es->SetSelectedGameObject(a);
    // Selecting the same object again must tell nobody: the log holds a single "select A".
    es->SetSelectedGameObject(a);
    es->SetSelectedGameObject(b);
    es->SetSelectedGameObject(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"select A", "deselect A", "select B", "deselect B"}));
    EXPECT_EQ(es->currentSelectedGameObject(), nullptr);

    auto* second = GameObject::Create("EventSystem2")->AddComponent<EventSystem>();
    EXPECT_EQ(EventSystem::lastWoken(), second);
    EXPECT_EQ(EventSystem::current(), es) << "the first enabled one stays current";
    // The current system has to be active, so the second takes over; the last woken one does not
    // depend on that.
    es->gameObject()->SetActive(false);
    EXPECT_EQ(EventSystem::current(), second);
    Destroy(second->gameObject());
    Step();
    // The destroyed system is not replaced by the earlier one, although that object still exists.
    EXPECT_EQ(EventSystem::lastWoken(), nullptr);
}

TEST_F(NavigationTest, MovesFollowExplicitLinksOrTheNearestSelectable) {
    auto* es = Events();
    auto* root = Canvas("Canvas");
    auto* mid = MakeButton(root, "Mid", {0, 0});
    auto* right = MakeButton(root, "Right", {200, 0});
    auto* farRight = MakeButton(root, "FarRight", {400, 0});
    auto* up = MakeButton(root, "Up", {0, 150});
    auto* down = MakeButton(root, "Down", {0, -150});
    Step();

    es->SetSelectedGameObject(mid->gameObject());
    EXPECT_TRUE(es->Move(MoveDirection::Right));
    EXPECT_EQ(es->currentSelectedGameObject(), right->gameObject())
        << "automatic: the nearest that way";
    // Goes back from Right to Mid first, so that the move up starts below the Up button.
    es->Move(MoveDirection::Left);
    es->Move(MoveDirection::Up);
    EXPECT_EQ(es->currentSelectedGameObject(), up->gameObject());

    mid->navigation.mode = Navigation::Mode::Explicit;
    // Right is nearer than FarRight, so reaching FarRight shows that the link was used and not the
    // search.
    mid->navigation.selectOnRight = farRight;
    mid->navigation.selectOnDown = down;
    es->SetSelectedGameObject(mid->gameObject());
    es->Move(MoveDirection::Right);
    EXPECT_EQ(es->currentSelectedGameObject(), farRight->gameObject());
    // The last move took the selection away from Mid, and its links count only while it is
    // selected.
    es->SetSelectedGameObject(mid->gameObject());
    es->Move(MoveDirection::Up);
    EXPECT_EQ(es->currentSelectedGameObject(), mid->gameObject()) << "no link up: stays";
    down->SetInteractable(false);
    es->Move(MoveDirection::Down);
    EXPECT_EQ(es->currentSelectedGameObject(), down->gameObject())
        << "an explicit link is followed as set";

    // FarRight lies in that direction, so only the mode can keep the selection here.
    right->navigation.mode = Navigation::Mode::Vertical;
    es->SetSelectedGameObject(right->gameObject());
    es->Move(MoveDirection::Right);
    EXPECT_EQ(es->currentSelectedGameObject(), right->gameObject()) << "vertical only";

    int clicks = 0;
    right->onClick.AddListener([&] { ++clicks; });
    // The refused move left Right selected, so it is Right's listener that counts the submit.
    EXPECT_TRUE(es->Submit());
    EXPECT_EQ(clicks, 1) << "submit presses the selected button";
    es->sendNavigationEvents = false;
    EXPECT_FALSE(es->Submit());
    EXPECT_FALSE(es->Move(MoveDirection::Left));
    EXPECT_EQ(clicks, 1);
}

TEST_F(NavigationTest, TheFirstSelectedObjectIsTakenAtStartAndOnAnEmptyMove) {
    auto* root = Canvas("Canvas");
    auto* first = MakeButton(root, "First", {0, 0});
    // Built by hand because Events() steps before it returns, and the first selected object has to
    // be set before that step.
    auto* go = GameObject::Create("EventSystem");
    auto* es = go->AddComponent<EventSystem>();
    es->firstSelectedGameObject = first->gameObject();
    Step();
    EXPECT_EQ(es->currentSelectedGameObject(), first->gameObject());
    EXPECT_TRUE(first->hasSelection());
    es->SetSelectedGameObject(nullptr);
    // With nothing selected there is no place to move from, so the move takes the first object
    // whatever its direction.
    EXPECT_TRUE(es->Move(MoveDirection::Down));
    EXPECT_EQ(es->currentSelectedGameObject(), first->gameObject());
    first->SetInteractable(false);
    EXPECT_EQ(es->currentSelectedGameObject(), nullptr) << "a button made not interactable lets go";
}

}  // namespace
