#include "engine/input/UIInputModule.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/InputAction.h"
#include "engine/input/UIActions.h"
#include "engine/ui/EventSystem.h"

namespace engine {

void UIInputModule::Update() {
    auto* events = GetComponent<EventSystem>();
    if (!events || !events->isActiveAndEnabled()) return;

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
