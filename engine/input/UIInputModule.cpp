#include "engine/input/UIInputModule.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputDevice.h"
#include "engine/input/UIActions.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"

namespace engine {

namespace {

// Letters and digits pressed this frame go to the field (lower case); backspace removes one.
// True when a letter was typed, so it does not navigate as well.
bool TypeInto(InputField& field) {
    auto* kb = Keyboard::current();
    if (!kb) return false;
    bool typed = false;
    for (int k = static_cast<int>(Key::A); k <= static_cast<int>(Key::Digit0); ++k) {
        const Key key = static_cast<Key>(k);
        if (!(*kb)[key].wasPressedThisFrame()) continue;
        char c = 0;
        if (key <= Key::Z)
            c = static_cast<char>('a' + (k - static_cast<int>(Key::A)));
        else if (key == Key::Digit0)
            c = '0';
        else
            c = static_cast<char>('1' + (k - static_cast<int>(Key::Digit1)));
        field.Type(c);
        typed = true;
    }
    if ((*kb)[Key::Backspace].wasPressedThisFrame()) field.Backspace();
    return typed;
}

// A letter key held on the keyboard (W, A, S and D also navigate).
bool LetterHeld() {
    auto* kb = Keyboard::current();
    if (!kb) return false;
    for (Key key : {Key::W, Key::A, Key::S, Key::D})
        if ((*kb)[key].isPressed()) return true;
    return false;
}

}  // namespace

void UIInputModule::Update() {
    auto* events = GetComponent<EventSystem>();
    if (!events || !events->isActiveAndEnabled()) return;

    GameObject* selected = events->currentSelectedGameObject();
    InputField* field = selected ? selected->GetComponent<InputField>() : nullptr;
    if (field) TypeInto(*field);

    MoveDirection dir = MoveDirection::None;
    if (auto* nav = UIActions::navigate(); nav && !(field && LetterHeld())) {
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
