/*
 * Implements three popup dialogs that differ in what can be clicked: the dim area, one button or
 * two. Init finds the parts by name below the root, enter attaches the click listeners, and exit
 * removes them. A click runs the stored action, if there is one, and then asks for the dialog to
 * close through its state. Text meant for a part that was not found is dropped without a message.
 */
#include "toolkit/MyKGUIDialogs.h"

#include "engine/core/GameObject.h"

namespace MyClasses {

namespace {
// The label on the button's first child; a button without one keeps its look.
void SetLabel(engine::Button* button, const std::string& text) {
    if (!button) return;
    engine::GameObject* label = button->gameObject()->GetChild(0);
    if (auto* t = label ? label->GetComponent<engine::Text>() : nullptr) t->text = text;
}
void SetText(engine::Text* content, const std::string& text) {
    if (content) content->text = text;
}
}  // namespace

// ---------------------------------------------------------------- without buttons

void MyKGUIDialogWithoutButtons::SetContent(const std::string& text) {
    SetText(mContent, text);
}

void MyKGUIDialogWithoutButtons::_OnClickDim() {
    // Only marks the state; the exit step that removes the listeners is not run from inside the
    // click.
    mState = EBaseState::Exit;
}

void MyKGUIDialogWithoutButtons::OnKGUIInit() {
    // The base step comes first because it sets the root that FindPart searches.
    MyKGUIPopup::OnKGUIInit();
    mContent = FindPart<engine::Text>("Content");
    mDim = FindPart<engine::Button>("Dim");
}

void MyKGUIDialogWithoutButtons::OnKGUIEnter() {
    MyKGUIPopup::OnKGUIEnter();
    // Attached on each enter and removed on each exit, so a dialog shown again does not react
    // twice to one click.
    AddClick<MyKGUIDialogWithoutButtons>(mDim, [](auto& d) { d._OnClickDim(); });
}

void MyKGUIDialogWithoutButtons::OnKGUIExit() {
    MyKGUIPopup::OnKGUIExit();
    RemoveListeners();
}

// ---------------------------------------------------------------- one button

void MyKGUIDialogWith1Button::SetContent(const std::string& text) {
    SetText(mContent, text);
}

void MyKGUIDialogWith1Button::SetButton(const std::string& label, std::function<void()> action) {
    SetLabel(mButton, label);
    // Stored even when the button is missing. It is not cleared on exit, so it stays until the
    // next SetButton; an empty action makes the button just close the dialog.
    mAction = std::move(action);
}

void MyKGUIDialogWith1Button::_OnClickButton() {
    if (mAction) mAction();
    // Set after the action, so a state the action gives this dialog is overwritten and the dialog
    // still closes.
    mState = EBaseState::Exit;
}

void MyKGUIDialogWith1Button::OnKGUIInit() {
    MyKGUIPopup::OnKGUIInit();
    mContent = FindPart<engine::Text>("Content");
    mButton = FindPart<engine::Button>("Button");
}

void MyKGUIDialogWith1Button::OnKGUIEnter() {
    MyKGUIPopup::OnKGUIEnter();
    AddClick<MyKGUIDialogWith1Button>(mButton, [](auto& d) { d._OnClickButton(); });
}

void MyKGUIDialogWith1Button::OnKGUIExit() {
    MyKGUIPopup::OnKGUIExit();
    RemoveListeners();
}

// ---------------------------------------------------------------- two buttons

void MyKGUIDialogWith2Buttons::SetContent(const std::string& text) {
    SetText(mContent, text);
}

void MyKGUIDialogWith2Buttons::SetButtonLeft(const std::string& label,
                                             std::function<void()> action) {
    SetLabel(mButtonLeft, label);
    // Each side keeps its own action, so setting the left one leaves the right one as it was.
    mActionLeft = std::move(action);
}

void MyKGUIDialogWith2Buttons::SetButtonRight(const std::string& label,
                                              std::function<void()> action) {
    SetLabel(mButtonRight, label);
    mActionRight = std::move(action);
}

void MyKGUIDialogWith2Buttons::_OnClickLeft() {
    if (mActionLeft) mActionLeft();
    mState = EBaseState::Exit;
}

void MyKGUIDialogWith2Buttons::_OnClickRight() {
    if (mActionRight) mActionRight();
    mState = EBaseState::Exit;
}

void MyKGUIDialogWith2Buttons::OnKGUIInit() {
    MyKGUIPopup::OnKGUIInit();
    mContent = FindPart<engine::Text>("Content");
    mButtonLeft = FindPart<engine::Button>("ButtonLeft");
    mButtonRight = FindPart<engine::Button>("ButtonRight");
}

void MyKGUIDialogWith2Buttons::OnKGUIEnter() {
    MyKGUIPopup::OnKGUIEnter();
    AddClick<MyKGUIDialogWith2Buttons>(mButtonLeft, [](auto& d) { d._OnClickLeft(); });
    AddClick<MyKGUIDialogWith2Buttons>(mButtonRight, [](auto& d) { d._OnClickRight(); });
}

void MyKGUIDialogWith2Buttons::OnKGUIExit() {
    MyKGUIPopup::OnKGUIExit();
    // Clears the click events of both buttons, since enter recorded a listener for each one found.
    RemoveListeners();
}

}  // namespace MyClasses
