#pragma once

#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "toolkit/MyKGUIBase.h"

namespace MyClasses {

// The kit's ready-made dialog popups, opened with MyKGUIManager::ShowPopup and configured by
// the caller after that (their init step has run by then). Each finds its parts by name in its
// root: the message "Content", and its buttons, whose first child holds the label. A button
// press runs its stored action, when there is one, and then closes the dialog.

// A message closed by tapping the "Dim" button behind it.
class MyKGUIDialogWithoutButtons : public MyKGUIPopup {
public:
    using MyKGUIPopup::MyKGUIPopup;

    void SetContent(const std::string& text);
    void _OnClickDim();

    void OnKGUIInit() override;
    void OnKGUIEnter() override;
    void OnKGUIExit() override;

    engine::Ref<engine::Text> mContent;
    engine::Ref<engine::Button> mDim;
};

// A message with one button "Button".
class MyKGUIDialogWith1Button : public MyKGUIPopup {
public:
    using MyKGUIPopup::MyKGUIPopup;

    void SetContent(const std::string& text);
    void SetButton(const std::string& label, std::function<void()> action);
    void _OnClickButton();

    void OnKGUIInit() override;
    void OnKGUIEnter() override;
    void OnKGUIExit() override;

    engine::Ref<engine::Text> mContent;
    engine::Ref<engine::Button> mButton;
    std::function<void()> mAction;
};

// A message with the buttons "ButtonLeft" and "ButtonRight".
class MyKGUIDialogWith2Buttons : public MyKGUIPopup {
public:
    using MyKGUIPopup::MyKGUIPopup;

    void SetContent(const std::string& text);
    void SetButtonLeft(const std::string& label, std::function<void()> action);
    void SetButtonRight(const std::string& label, std::function<void()> action);
    void _OnClickLeft();
    void _OnClickRight();

    void OnKGUIInit() override;
    void OnKGUIEnter() override;
    void OnKGUIExit() override;

    engine::Ref<engine::Text> mContent;
    engine::Ref<engine::Button> mButtonLeft;
    engine::Ref<engine::Button> mButtonRight;
    std::function<void()> mActionLeft;
    std::function<void()> mActionRight;
};

}  // namespace MyClasses
