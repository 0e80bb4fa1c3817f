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

// The character a key types on a US layout, or 0.
char Typed(Key key, bool shift) {
    static constexpr std::string_view kDigits = "1234567890", kShifted = "!@#$%^&*()";
    if (key >= Key::A && key <= Key::Z)
        return static_cast<char>((shift ? 'A' : 'a') +
                                 (static_cast<int>(key) - static_cast<int>(Key::A)));
    if (key >= Key::Digit1 && key <= Key::Digit0) {
        const size_t i = static_cast<size_t>(static_cast<int>(key) - static_cast<int>(Key::Digit1));
        return shift ? kShifted[i] : kDigits[i];
    }
    switch (key) {
        case Key::Space:
            return ' ';
        case Key::Period:
            return shift ? '>' : '.';
        case Key::Comma:
            return shift ? '<' : ',';
        case Key::Slash:
            return shift ? '?' : '/';
        case Key::Minus:
            return shift ? '_' : '-';
        case Key::Equals:
            return shift ? '+' : '=';
        case Key::Semicolon:
            return shift ? ':' : ';';
        default:
            return 0;
    }
}

// Types into a field that is being edited; true while one is, so that keys do not navigate.
bool FeedEditedField(EventSystem& events) {
    GameObject* selected = events.currentSelectedGameObject();
    InputField* field = selected ? selected->GetComponent<InputField>() : nullptr;
    Keyboard* kb = Keyboard::current();
    if (!field || !field->isFocused() || !kb) return false;
    if ((*kb)[Key::Enter].wasPressedThisFrame() || (*kb)[Key::NumpadEnter].wasPressedThisFrame() ||
        (*kb)[Key::Escape].wasPressedThisFrame()) {
        field->DeactivateInputField();
        return true;
    }
    if ((*kb)[Key::Backspace].wasPressedThisFrame()) field->Backspace();
    const bool shift = (*kb)[Key::LeftShift].isPressed() || (*kb)[Key::RightShift].isPressed();
    std::string typed;
    for (int k = static_cast<int>(Key::Space); k < static_cast<int>(Key::Count); ++k) {
        const Key key = static_cast<Key>(k);
        if (char c = Typed(key, shift); c && (*kb)[key].wasPressedThisFrame()) typed += c;
    }
    if (!typed.empty()) field->AppendText(typed);
    return true;
}

}  // namespace

void UIInputModule::Update() {
    auto* events = GetComponent<EventSystem>();
    if (!events || !events->isActiveAndEnabled()) return;
    if (FeedEditedField(*events)) {
        heldDirection_ = MoveDirection::None;
        return;
    }

    MoveDirection dir = MoveDirection::None;
    if (auto* nav = UIActions::navigate()) {
        Vector2 v = nav->ReadValue<Vector2>();
        if (std::fabs(v.x) >= moveDeadzone || std::fabs(v.y) >= moveDeadzone) {
            if (std::fabs(v.x) > std::fabs(v.y))
                dir = v.x > 0 ? MoveDirection::Right : MoveDirection::Left;
            else
                dir = v.y > 0 ? MoveDirection::Up : MoveDirection::Down;
        }
    }
    double now = Time::unscaledTime();
    if (dir == MoveDirection::None) {
        heldDirection_ = MoveDirection::None;
    } else if (dir != heldDirection_) {
        heldDirection_ = dir;
        nextRepeat_ = now + moveRepeatDelay;
        events->Move(dir);
    } else if (now + 1e-9 >= nextRepeat_) {
        nextRepeat_ = now + moveRepeatRate;
        events->Move(dir);
    }

    if (auto* submit = UIActions::submit(); submit && submit->WasPressedThisFrame())
        events->Submit();
    if (auto* cancel = UIActions::cancel(); cancel && cancel->WasPressedThisFrame())
        events->Cancel();
}

}  // namespace engine
