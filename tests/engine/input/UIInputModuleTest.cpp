/*
 * Drives the UI with simulated keyboard input, one world frame at a time, and checks which object
 * is selected, which button is clicked and what text a focused field holds. A test queues input
 * through InputSystem, then calls Step or Advance, and only after that looks at the result. The
 * base fixture builds a canvas with three linked buttons, and the text tests add an input field to
 * the same canvas and move the selection to it. Button clicks and text changes come back through
 * listeners that write into fixture members.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/UIInputModule.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

class UIInputModuleTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The reset comes before the keyboard is added, so the test starts with just the one
        // keyboard made here.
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
            // The index is captured by value, so each button reports its own number rather than
            // the loop's last one.
            buttons[i]->onClick.AddListener([this, i] { clicked = i; });
        }
        // A second loop is needed because a button links to the one after it, which must already
        // exist. Button 0 gets no upper neighbour and button 2 no lower one, so the chain does not
        // wrap round.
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
    // -1 means no click yet; the listeners store 0 to 2.
    int clicked = -1;
};

TEST_F(UIInputModuleTest, DirectionsMoveTheSelectionAndRepeatWhileHeld) {
    InputSystem::PressKey(Key::DownArrow);
    Step();
    EXPECT_EQ(selected(), buttons[1]->gameObject());
    Advance(0.4);
    EXPECT_EQ(selected(), buttons[1]->gameObject()) << "no repeat before the delay";
    // The key has now been held about 0.55 seconds, so the first repeat must fall between 0.4 and
    // 0.55. The last button has no lower neighbour, so this does not count how many repeats came.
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
    // The first press left 0 here, which would hide whether the second press clicked anything.
    clicked = -1;
    InputSystem::ReleaseKey(Key::Enter);
    InputSystem::PressKey(Key::Enter);
    Step();
    EXPECT_EQ(clicked, -1) << "a button that is not interactable is not pressed";
}

}  // namespace

namespace {

// A focused field typed into: keys by a US layout without the platform's text input, and the
// platform's text alone (no key typing twice) once it delivers text.
class TextFieldTypingTest : public UIInputModuleTest {
protected:
    void SetUp() override {
        UIInputModuleTest::SetUp();
        // The buttons' parent is the canvas, so the field becomes their sibling.
        auto* obj = GameObject::Create("Field", buttons[0]->gameObject()->parent());
        field = obj->AddComponent<InputField>();
        field->textComponent = GameObject::Create("Text", obj)->AddComponent<Text>();
        auto* hint = GameObject::Create("Placeholder", obj)->AddComponent<Text>();
        hint->text = "Your e-mail address";
        field->placeholder = hint;
        field->keyboardType = InputField::KeyboardType::EmailAddress;
        // Each change appends the whole new text, which lets a test check both the order and the
        // number of notifications.
        field->onValueChanged.AddListener([this](const std::string& t) { changes.push_back(t); });
        Step();
        events->SetSelectedGameObject(obj);
        field->ActivateInputField();
    }
    // Uses one frame with the key down and one after its release, so tapping the same key twice
    // gives two separate presses.
    void Tap(Key key) {
        InputSystem::PressKey(key);
        Step();
        InputSystem::ReleaseKey(key);
        Step();
    }
    bool PlaceholderShown() { return field->placeholder->gameObject()->activeSelf(); }

    InputField* field = nullptr;
    std::vector<std::string> changes;
};

TEST_F(TextFieldTypingTest, KeysTypeByAUsLayoutWithoutThePlatformsText) {
    EXPECT_FALSE(keyboard->hasTextInput());
    Tap(Key::A);
    // Shift stays down through the whole tap, which turns the 2 into "@". Its release is seen in
    // the first frame of the next tap, so B arrives in lower case.
    InputSystem::PressKey(Key::LeftShift);
    Tap(Key::Digit2);
    InputSystem::ReleaseKey(Key::LeftShift);
    Tap(Key::B);
    Tap(Key::Period);
    Tap(Key::C);
    EXPECT_EQ(field->text(), "a@b.c");
    // There are five entries for five character keys: Shift by itself changes nothing.
    EXPECT_EQ(changes, (std::vector<std::string>{"a", "a@", "a@b", "a@b.", "a@b.c"}));
    Tap(Key::Backspace);
    EXPECT_EQ(field->text(), "a@b.");
    EXPECT_FALSE(PlaceholderShown());
    Tap(Key::Enter);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(clicked, -1) << "the Enter that ends the edit presses nothing";
    // Not focused, it takes no keys.
    Tap(Key::D);
    EXPECT_EQ(field->text(), "a@b.");
    EXPECT_EQ(field->keyboardType, InputField::KeyboardType::EmailAddress);
}

TEST_F(TextFieldTypingTest, ThePlatformsTextTypesAloneOnceItIsDelivered) {
    InputSystem::SetTextInput(true, keyboard);
    Step();
    ASSERT_TRUE(keyboard->hasTextInput());
    // As a desktop window reports a key: the key itself, then its layout's text.
    InputSystem::PressKey(Key::Q);
    // The key and the text differ on purpose: the field must end up with "a", neither "q" nor
    // "qa".
    InputSystem::TypeText("a", keyboard);
    Step();
    InputSystem::ReleaseKey(Key::Q);
    Step();
    // Two characters delivered in one frame make a single change, from "a" to "aé@".
    InputSystem::TypeText("é@", keyboard);
    Step();
    EXPECT_EQ(field->text(), "aé@");
    EXPECT_EQ(keyboard->typedText(), "é@");
    Step();
    EXPECT_EQ(keyboard->typedText(), "") << "text lasts one frame";
    // The "é" takes two bytes in UTF-8, so removing one byte per press would leave half a
    // character behind.
    Tap(Key::Backspace);
    Tap(Key::Backspace);
    EXPECT_EQ(field->text(), "a") << "a whole character at a time";
    EXPECT_EQ(changes, (std::vector<std::string>{"a", "aé@", "aé", "a"}));
    field->DeactivateInputField();
    InputSystem::TypeText("x", keyboard);
    Step();
    EXPECT_EQ(field->text(), "a");
    field->SetText("");
    EXPECT_TRUE(PlaceholderShown());
}

}  // namespace
