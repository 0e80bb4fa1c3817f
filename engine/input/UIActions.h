#pragma once

#include <memory>

#include "engine/input/InputAction.h"

namespace engine {

// The action set of the UI input module: map "UI" with Navigate (Vector2: d-pads, left sticks,
// arrow keys and WASD), Submit ("*/{Submit}": Enter, a pad's south button), Cancel
// ("*/{Cancel}": Escape, a pad's east button), Point (mouse and touch positions), Click (mouse
// left button, touches), ScrollWheel, MiddleClick and RightClick. It is made and enabled on
// first use; a scene may put its own set in its place. Screens look actions up by name
// (cancel()->WasPerformedThisFrame()) and enable or disable the whole set.
class UIActions {
public:
    static InputActionAsset& asset();
    // Replaces the set (null puts the default back at the next use); the new set is enabled.
    static void SetAsset(std::unique_ptr<InputActionAsset> asset);
    static InputAction* FindAction(std::string_view name) { return asset().FindAction(name); }
    static InputAction* cancel() { return FindAction("Cancel"); }
    static InputAction* submit() { return FindAction("Submit"); }
    static InputAction* navigate() { return FindAction("Navigate"); }
    static InputAction* point() { return FindAction("Point"); }
    static InputAction* click() { return FindAction("Click"); }
    static std::unique_ptr<InputActionAsset> CreateDefault();

private:
    friend class InputSystem;
    static void Reset();
};

}  // namespace engine
