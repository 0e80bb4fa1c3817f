#pragma once

#include "engine/core/Component.h"
#include "engine/ui/EventData.h"

namespace engine {

class EventSystem;
class InputActionAsset;

// Drives the event system on the same object from the UI actions ("Navigate", "Submit",
// "Cancel"): a direction moves the selection, repeating while held; submit and cancel go to
// the selected object. While the selected object is a focused text field, the keyboard types
// into it instead. Pointer input reaches the event system elsewhere.
class UIInputModule : public Component {
public:
    double moveRepeatDelay = 0.5;  // seconds before a held direction repeats
    double moveRepeatRate = 0.1;   // seconds between repeats
    float moveDeadzone = 0.6f;

    // The action set the module reads (UIActions').
    InputActionAsset& actionsAsset() const;

    void Update() override;
    void OnDisable() override { heldDirection_ = MoveDirection::None; }

private:
    bool TypeIntoFocusedField(EventSystem& events);
    MoveDirection heldDirection_ = MoveDirection::None;
    double nextRepeat_ = 0;
};

}  // namespace engine
