/*
 * Turns keyboard and action state into event system calls once per update. A focused text field is
 * served first and ends the update, so keys typed into it do not also move the selection, submit
 * or cancel. Otherwise the navigation vector is reduced to one of four directions, which moves at
 * once and then repeats on a timer, and submit and cancel follow. The held direction and the time
 * of its next repeat are the only state kept between updates.
 */
#include "engine/input/UIInputModule.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputControl.h"
#include "engine/input/InputDevice.h"
#include "engine/input/UIActions.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"

namespace engine {

namespace {

// The character a key types on a US layout; 0 for keys that type none.
char Typed(Key key, bool shift) {
    const int k = static_cast<int>(key);
    // The offset arithmetic needs the letter keys to be consecutive in the enum: C is 2 past A, so
    // it gives 'c', or 'C' with shift.
    if (k >= static_cast<int>(Key::A) && k <= static_cast<int>(Key::Z))
        return static_cast<char>((shift ? 'A' : 'a') + (k - static_cast<int>(Key::A)));
    // The string lists the shifted symbols of 1 to 9 in order, so shift with 3 reads index 2, '#'.
    // Zero is left to the switch.
    if (k >= static_cast<int>(Key::Digit1) && k <= static_cast<int>(Key::Digit9))
        return shift ? "!@#$%^&*("[k - static_cast<int>(Key::Digit1)]
                     : static_cast<char>('1' + (k - static_cast<int>(Key::Digit1)));
    switch (key) {
        case Key::Digit0:
            return shift ? ')' : '0';
        case Key::Space:
            return ' ';
        case Key::Minus:
            return shift ? '_' : '-';
        case Key::Equals:
            return shift ? '+' : '=';
        case Key::Period:
            return shift ? '>' : '.';
        case Key::Comma:
            return shift ? '<' : ',';
        case Key::Quote:
            return shift ? '"' : '\'';
        case Key::Semicolon:
            return shift ? ':' : ';';
        case Key::Slash:
            return shift ? '?' : '/';
        default:
            return 0;
    }
}

}  // namespace

// A focused text field takes the keyboard: typed text (or keys) edit it, Enter or Escape ends
// the edit.
bool UIInputModule::TypeIntoFocusedField(EventSystem& events) {
    GameObject* selected = events.currentSelectedGameObject();
    auto* field = selected ? selected->GetComponent<InputField>() : nullptr;
    if (!field || !field->isFocused()) return false;
    Keyboard* keyboard = Keyboard::current();
    // The field keeps its claim on input even without a keyboard, so a gamepad cannot move the
    // selection away during an edit.
    if (!keyboard) return true;
    const bool shift =
        (*keyboard)[Key::LeftShift].isPressed() || (*keyboard)[Key::RightShift].isPressed();
    // The platform's text where it delivers it; else the keys by a US layout.
    const bool platformText = keyboard->hasTextInput();
    // Text goes in before the key loop, so a Backspace pressed in the same frame removes from the
    // text just typed.
    if (platformText && !keyboard->typedText().empty()) field->Type(keyboard->typedText());
    // Keys pressed in the same frame are handled in enum order, not in the order they were
    // pressed.
    for (int k = 1; k < static_cast<int>(Key::Count); ++k) {
        const Key key = static_cast<Key>(k);
        if (!(*keyboard)[key].wasPressedThisFrame()) continue;
        if (key == Key::Backspace) {
            field->Backspace();
        } else if (key == Key::Enter || key == Key::NumpadEnter) {
            if (field->lineType == InputField::LineType::MultiLineNewline && shift)
                field->Type("\n");
            else
                field->DeactivateInputField();
        } else if (key == Key::Escape) {
            field->DeactivateInputField();
        } else if (char c = platformText ? 0 : Typed(key, shift)) {
            field->Type(std::string(1, c));
        }
    }
    return true;
}

InputActionAsset& UIInputModule::actionsAsset() const {
    return UIActions::asset();
}

void UIInputModule::Update() {
    auto* events = GetComponent<EventSystem>();
    if (!events || !events->isActiveAndEnabled()) return;
    if (TypeIntoFocusedField(*events)) {
        // Forgetting the direction makes one still held after the edit count as a new press, with
        // an immediate move and the full delay.
        heldDirection_ = MoveDirection::None;
        return;
    }

    MoveDirection dir = MoveDirection::None;
    if (auto* nav = UIActions::navigate()) {
        Vector2 v = nav->ReadValue<Vector2>();
        if (std::fabs(v.x) >= moveDeadzone || std::fabs(v.y) >= moveDeadzone) {
            // The larger axis wins and a tie goes to the vertical one: (0.7, 0.7) moves up.
            if (std::fabs(v.x) > std::fabs(v.y))
                dir = v.x > 0 ? MoveDirection::Right : MoveDirection::Left;
            else
                dir = v.y > 0 ? MoveDirection::Up : MoveDirection::Down;
        }
    }
    // Unscaled time keeps the repeat running at the same pace when game time is slowed or paused.
    double now = Time::unscaledTime();
    if (dir == MoveDirection::None) {
        heldDirection_ = MoveDirection::None;
    } else if (dir != heldDirection_) {
        heldDirection_ = dir;
        // With the default timings, a direction first held at 10.0 s moves then, again at 10.5 s,
        // and then about every 0.1 s.
        nextRepeat_ = now + moveRepeatDelay;
        events->Move(dir);
    } else if (now + 1e-9 >= nextRepeat_) {
        // Counted from now rather than from the missed deadline, so a long frame gives one move
        // and not a burst. The small tolerance in the test absorbs rounding in the time sums.
        nextRepeat_ = now + moveRepeatRate;
        events->Move(dir);
    }

    if (auto* submit = UIActions::submit(); submit && submit->WasPressedThisFrame())
        events->Submit();
    if (auto* cancel = UIActions::cancel(); cancel && cancel->WasPressedThisFrame())
        events->Cancel();
}

}  // namespace engine
