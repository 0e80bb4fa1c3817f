#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/UIInputModule.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

class UIInputModuleTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        InputSystem::ResetForTesting();
        keyboard = InputSystem::AddKeyboard();
        auto* es = GameObject::Create("EventSystem");
        events = es->AddComponent<EventSystem>();
        es->AddComponent<UIInputModule>();
        auto* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        for (int i = 0; i < 3; ++i) {
            auto* b = GameObject::Create("b" + std::to_string(i), canvas);
            buttons[i] = b->AddComponent<Button>();
            buttons[i]->onClick.AddListener([this, i] { clicked = i; });
        }
        for (int i = 0; i < 3; ++i) {
            Navigation nav;
            nav.mode = Navigation::Mode::Explicit;
            nav.selectOnDown = Ref<Selectable>(i < 2 ? buttons[i + 1] : nullptr);
            nav.selectOnUp = Ref<Selectable>(i > 0 ? buttons[i - 1] : nullptr);
            buttons[i]->navigation = nav;
        }
        Step();
        events->SetSelectedGameObject(buttons[0]->gameObject());
    }
    void TearDown() override {
        WorldTest::TearDown();
        InputSystem::ResetForTesting();
    }
    GameObject* selected() { return events->currentSelectedGameObject(); }

    Keyboard* keyboard = nullptr;
    EventSystem* events = nullptr;
    Button* buttons[3] = {};
    int clicked = -1;
};

TEST_F(UIInputModuleTest, DirectionsMoveTheSelectionAndRepeatWhileHeld) {
    InputSystem::PressKey(Key::DownArrow);
    Step();
    EXPECT_EQ(selected(), buttons[1]->gameObject());
    Advance(0.4);
    EXPECT_EQ(selected(), buttons[1]->gameObject()) << "no repeat before the delay";
    Advance(0.15);
    EXPECT_EQ(selected(), buttons[2]->gameObject());
    InputSystem::ReleaseKey(Key::DownArrow);
    Step();
    InputSystem::PressKey(Key::UpArrow);
    Step();
    EXPECT_EQ(selected(), buttons[1]->gameObject());
}

TEST_F(UIInputModuleTest, SubmitPressesTheSelectedButton) {
    InputSystem::PressKey(Key::Enter);
    Step();
    EXPECT_EQ(clicked, 0);
    buttons[0]->SetInteractable(false);
    clicked = -1;
    InputSystem::ReleaseKey(Key::Enter);
    InputSystem::PressKey(Key::Enter);
    Step();
    EXPECT_EQ(clicked, -1) << "a button that is not interactable is not pressed";
}

}  // namespace
