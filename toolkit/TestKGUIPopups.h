#pragma once

#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "toolkit/MyKGUIBase.h"

namespace MyClasses {

// The sample popup: counts its frames (shown divided by 10), opens the three dialogs, goes back
// to the menu panel or over to the "Gameplay" scene with or without its panel.
class TestCustomPopup : public MyKGUIPopup {
public:
    using MyKGUIPopup::MyKGUIPopup;

    void _OnClickMenu();
    void _OnClickDialog0();
    void _OnClickDialog1();
    void _OnClickDialog2();
    static void _OnClickCloseAll();
    void _OnClickSceneWithPanel();
    void _OnClickSceneWithoutPanel();

    void OnKGUIInit() override;
    void OnKGUIEnter() override;
    void OnKGUIUpdate(float dt) override;
    void OnKGUIExit() override;

    engine::Ref<engine::Text> mContent;
    engine::Ref<engine::Button> mMenu, mDialog0, mDialog1, mDialog2, mSceneWith, mSceneWithout;
    int mCount = 0;
};

}  // namespace MyClasses
