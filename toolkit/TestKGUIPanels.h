#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/MyKGUIButton.h"
#include "framework/MyTime.h"
#include "toolkit/MyKGUIBase.h"

namespace MyClasses {

// The sample screens of the kit's built-in scene table. Each finds its parts by name in its
// init step, attaches its listeners as it enters and removes them all as it exits.

// The host component of the timer panel's timed task.
class TestTaskHost : public engine::Component {};

// The HUD of "MainMenu": back through the history, the custom popup, the waiting popup (hidden
// again after 5 s), a toast and the menu panel.
class TestMainHUDPanel : public MyKGUIPanel {
public:
    using MyKGUIPanel::MyKGUIPanel;
    static constexpr float kWaitingSeconds = 5;

    void OnClickBack();
    void OnClickPopup();
    void OnClickWaitingPopup();
    void OnClickToastNotification();
    void OnClickMenu();

    void OnKGUIInit() override;
    void OnKGUIEnter() override;
    void OnKGUIUpdate(float dt) override;
    void OnKGUIExit() override;

    engine::Ref<engine::Button> mBack, mPopup, mWaitingPopup, mToastNotification, mMenu;
    std::optional<MyTimer> mTimer;
};

// The menu of the feature panels.
class TestMainMenuPanel : public MyKGUIPanel {
public:
    using MyKGUIPanel::MyKGUIPanel;

    void OnClickTimer();
    void OnClickMacro();
    void OnClickLocalization();
    void OnClickPool();
    void OnClickDraw();
    // The "Timer" button's pointer events.
    void down(engine::PointerEventData& e);
    void press(engine::PointerEventData& e);
    void up(engine::PointerEventData& e);

    void OnKGUIInit() override;
    void OnKGUIEnter() override;
    void OnKGUIExit() override;

    engine::Ref<MyKGUIButton> mTimer, mMacro, mLocalization, mPool, mDraw;
};

// A 3-second timer, a timed task and a worker thread, restarted on every entry.
class TestTimerPanel : public MyKGUIPanel {
public:
    using MyKGUIPanel::MyKGUIPanel;
    static constexpr float kSeconds = 3;

    void OnClickTimer();
    static void ThreadJob();
    static void ThreadCallback();

    void OnKGUIInit() override;
    void OnKGUIEnter() override;
    void OnKGUIUpdate(float dt) override;
    void OnKGUIExit() override;

    engine::Ref<engine::Text> mText;
    MyTimer mTimer;
    std::string mTimerContent;
    std::string mTaskContent;
};

// A sentence with text macros filled in.
class TestMacroPanel : public MyKGUIPanel {
public:
    using MyKGUIPanel::MyKGUIPanel;
    static constexpr const char* kSentence = "My name is {name}. I'm {year_old} years old.";
    static constexpr const char* kSampleName = "Mai";

    void OnKGUIInit() override;
    void OnKGUIEnter() override;

    engine::Ref<engine::Text> mText;
};

// Switches the main string table between Vietnamese and English.
class TestLocalizationPanel : public MyKGUIPanel {
public:
    using MyKGUIPanel::MyKGUIPanel;

    void OnClickVI();
    void OnClickEN();

    void OnKGUIInit() override;
    void OnKGUIEnter() override;
    void OnKGUIExit() override;

    engine::Ref<engine::Button> mVI, mEN;
};

// Takes copies of "ui_1" and "fx_1" from the object pool and gives them back, newest first.
class TestPoolPanel : public MyKGUIPanel {
public:
    using MyKGUIPanel::MyKGUIPanel;
    static constexpr const char* kUITemplate = "ui_1";
    static constexpr const char* kParticleTemplate = "fx_1";

    void OnClickCreateUI();
    void OnClickReturnUI();
    void OnClickCreateParticle();
    void OnClickReturnParticle();

    void OnKGUIInit() override;
    void OnKGUIEnter() override;
    void OnKGUIExit() override;

    engine::Ref<engine::GameObject> mPools;
    engine::Ref<engine::Button> mUseUI, mReturnUI, mUseParticle, mReturnParticle;
    std::vector<engine::Ref<engine::GameObject>> mListUI;
    std::vector<engine::Ref<engine::GameObject>> mListParticle;
};

// Calls the debug-drawing functions (which draw nothing in this build).
class TestDrawPanel : public MyKGUIPanel {
public:
    using MyKGUIPanel::MyKGUIPanel;
    void OnKGUIEnter() override;
};

// The panel of "Gameplay": back to the main menu.
class TestSplashPanel : public MyKGUIPanel {
public:
    using MyKGUIPanel::MyKGUIPanel;

    void OnMainMenu();

    void OnKGUIInit() override;
    void OnKGUIEnter() override;
    void OnKGUIExit() override;

    engine::Ref<engine::Button> mMainMenuScene;
};

}  // namespace MyClasses
