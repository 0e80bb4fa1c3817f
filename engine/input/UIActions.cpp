/*
 * Holds the one action set that UI code shares and builds the default set when none is there.
 * Access goes through asset(), which fills an empty slot and enables the new set, so lookups by
 * name work from the first call. Replacing or resetting the set destroys the old one, so action
 * pointers taken from it must not be kept.
 */
#include "engine/input/UIActions.h"

#include "engine/input/InputSystem.h"

namespace engine {

namespace {
std::unique_ptr<InputActionAsset>& Slot() {
    // The holder is allocated once and never deleted, so no static destructor tears the actions
    // down at exit.
    static auto* slot = new std::unique_ptr<InputActionAsset>();
    return *slot;
}
}  // namespace

std::unique_ptr<InputActionAsset> UIActions::CreateDefault() {
    auto asset = std::make_unique<InputActionAsset>("DefaultInputActions");
    auto* ui = asset->AddActionMap("UI");

    auto* navigate = ui->AddAction("Navigate", InputActionType::PassThrough, "", "Vector2");
    navigate->AddBinding("<Gamepad>/leftStick");
    navigate->AddBinding("<Gamepad>/dpad");
    navigate->AddBinding("<Joystick>/stick");
    // A part may be named twice: W and the up arrow both feed "up", so either key set drives the
    // same vector.
    navigate->AddCompositeBinding("2DVector")
        .With("up", "<Keyboard>/w")
        .With("up", "<Keyboard>/upArrow")
        .With("down", "<Keyboard>/s")
        .With("down", "<Keyboard>/downArrow")
        .With("left", "<Keyboard>/a")
        .With("left", "<Keyboard>/leftArrow")
        .With("right", "<Keyboard>/d")
        .With("right", "<Keyboard>/rightArrow");

    ui->AddAction("Submit", InputActionType::Button, "*/{Submit}");
    ui->AddAction("Cancel", InputActionType::Button, "*/{Cancel}");

    auto* point =
        ui->AddAction("Point", InputActionType::PassThrough, "<Mouse>/position", "Vector2");
    // The wildcard covers each touch of the screen, not just the first.
    point->AddBinding("<Touchscreen>/touch*/position");
    point->initialStateCheck = true;
    auto* click =
        ui->AddAction("Click", InputActionType::PassThrough, "<Mouse>/leftButton", "Button");
    click->AddBinding("<Touchscreen>/touch*/press");
    click->initialStateCheck = true;
    ui->AddAction("ScrollWheel", InputActionType::PassThrough, "<Mouse>/scroll", "Vector2");
    ui->AddAction("MiddleClick", InputActionType::PassThrough, "<Mouse>/middleButton", "Button");
    ui->AddAction("RightClick", InputActionType::PassThrough, "<Mouse>/rightButton", "Button");
    return asset;
}

InputActionAsset& UIActions::asset() {
    InputSystem::EnsureAttached();
    auto& slot = Slot();
    if (!slot) {
        slot = CreateDefault();
        slot->Enable();
    }
    return *slot;
}

void UIActions::SetAsset(std::unique_ptr<InputActionAsset> asset) {
    InputSystem::EnsureAttached();
    Slot() = std::move(asset);
    // A null set leaves the slot empty, and the next asset() call builds the default again.
    if (Slot()) Slot()->Enable();
}

void UIActions::Reset() {
    Slot().reset();
}

}  // namespace engine
