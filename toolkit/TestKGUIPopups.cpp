/*
 * Runs a sample popup whose buttons open dialogs, return to the menu panel or change scene.
 * Handlers attached on entry call the manager through Kit(), and those that fill in a dialog first
 * get it in its concrete type from Open. The frame counter runs apart from the buttons, in
 * OnKGUIUpdate.
 */
#include "toolkit/TestKGUIPopups.h"

#include <string>

#include "toolkit/MyKGUIDialogs.h"

namespace MyClasses {

namespace {
MyKGUIManager* Kit() {
    return MyKGUIManager::Instance();
}
// The cast gives null both when ShowPopup returns nothing and when the popup under this id has
// another class, so callers check the result before filling it in.
template <class Dialog>
Dialog* Open(MyKGUIManager::EPopupID id) {
    return dynamic_cast<Dialog*>(Kit()->ShowPopup(id));
}
}  // namespace

void TestCustomPopup::_OnClickMenu() {
    // The popup closes itself first and does not count on ShowPanel to do it.
    Hide();
    Kit()->ShowPanel(MyKGUIManager::EPanelID::MainMenuPanel);
}

void TestCustomPopup::_OnClickDialog0() {
    if (auto* d = Open<MyKGUIDialogWithoutButtons>(EPopupID::DialogWithoutButtons))
        d->SetContent("dialog without buttons");
}

void TestCustomPopup::_OnClickDialog1() {
    if (auto* d = Open<MyKGUIDialogWith1Button>(EPopupID::DialogWith1Button)) {
        d->SetContent("dialog with 1 button");
        d->SetButton("Close", nullptr);
    }
}

void TestCustomPopup::_OnClickDialog2() {
    if (auto* d = Open<MyKGUIDialogWith2Buttons>(EPopupID::DialogWith2Buttons)) {
        d->SetContent("dialog with 2 buttons");
        d->SetButtonLeft("Close", nullptr);
        // _OnClickCloseAll is static, so the dialog can hold it as a plain function with no tie to
        // this popup's lifetime.
        d->SetButtonRight("Close All", &TestCustomPopup::_OnClickCloseAll);
    }
}

// Every popup closes, this one too; the waiting popup stays as it is.
void TestCustomPopup::_OnClickCloseAll() {
    Kit()->HideAllPopups(false);
}

void TestCustomPopup::_OnClickSceneWithPanel() {
    Kit()->ShowScene(MyKGUIManager::ESceneID::Gameplay, MyKGUIManager::EPanelID::SplashPanel);
}

void TestCustomPopup::_OnClickSceneWithoutPanel() {
    Kit()->ShowScene(MyKGUIManager::ESceneID::Gameplay, MyKGUIManager::EPanelID::Empty);
}

void TestCustomPopup::OnKGUIInit() {
    MyKGUIPopup::OnKGUIInit();
    mContent = FindPart<engine::Text>("Content");
    mMenu = FindPart<engine::Button>("Menu");
    mDialog0 = FindPart<engine::Button>("Dialog0");
    mDialog1 = FindPart<engine::Button>("Dialog1");
    mDialog2 = FindPart<engine::Button>("Dialog2");
    mSceneWith = FindPart<engine::Button>("SceneWith");
    mSceneWithout = FindPart<engine::Button>("SceneWithout");
}

void TestCustomPopup::OnKGUIEnter() {
    MyKGUIPopup::OnKGUIEnter();
    AddClick<TestCustomPopup>(mMenu, [](auto& p) { p._OnClickMenu(); });
    AddClick<TestCustomPopup>(mDialog0, [](auto& p) { p._OnClickDialog0(); });
    AddClick<TestCustomPopup>(mDialog1, [](auto& p) { p._OnClickDialog1(); });
    AddClick<TestCustomPopup>(mDialog2, [](auto& p) { p._OnClickDialog2(); });
    AddClick<TestCustomPopup>(mSceneWith, [](auto& p) { p._OnClickSceneWithPanel(); });
    AddClick<TestCustomPopup>(mSceneWithout, [](auto& p) { p._OnClickSceneWithoutPanel(); });
}

void TestCustomPopup::OnKGUIUpdate(float) {
    // Counts updates and ignores the elapsed time, so the pace follows the frame rate. Integer
    // division shows "0" for updates 1 to 9 and "1" from the tenth. Entry does not reset the
    // count.
    ++mCount;
    if (mContent) mContent->text = std::to_string(mCount / 10);
}

void TestCustomPopup::OnKGUIExit() {
    MyKGUIPopup::OnKGUIExit();
    RemoveListeners();
}

}  // namespace MyClasses
