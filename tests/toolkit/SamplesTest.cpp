/*
 * Drives the sample screens through their own buttons, from the main menu that SetUp starts. A
 * test presses a named tile or HUD button, steps frames until the wanted panel, popup or scene has
 * settled, then reads the texts, lists and states of the live objects. Panels and scenes change
 * over several frames, so the waits have to come before the checks. Popups are found at the back
 * of the manager's list, where the newest one stands.
 */
#include <regex>

#include "engine/io/Resources.h"
#include "tests/toolkit/KitFixture.h"
#include "toolkit/MyKGUIDialogs.h"
#include "toolkit/MyKGUIWaitingPopup.h"
#include "toolkit/TestKGUIPanels.h"
#include "toolkit/TestKGUIPopups.h"

namespace vh::test {
namespace {

using namespace MyClasses;
using P = MyKGUIManager::EPanelID;
using S = MyKGUIManager::ESceneID;

class KitSamplesTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        StartMainMenu();
    }
    // Presses a tile of the menu panel and waits until its panel is up.
    void Open(const std::string& tile, P panel) {
        ASSERT_TRUE(Press(Panel(P::MainMenuPanel), tile)) << tile;
        // The ID alone is not enough, since a panel can be current before it reaches Update. A
        // failed ASSERT leaves only this helper, so the calling test still goes on.
        ASSERT_TRUE(player.StepUntil([&] {
            return kit()->CurrentPanel() && kit()->CurrentPanel()->ID() == panel &&
                   kit()->CurrentPanel()->State() == State::Update;
        }));
    }
    // Gives null when the newest popup is of another type, so a caller that reads its members
    // tests the pointer first. The two steps let the popup settle before a button on it is
    // pressed.
    TestCustomPopup* OpenCustomPopup() {
        EXPECT_TRUE(Press(Hud(), "Popup"));
        auto* popup = dynamic_cast<TestCustomPopup*>(kit()->ListPopup().back().get());
        Step(2);
        return popup;
    }
};

TEST_F(KitSamplesTest, TheTimerPanelClimbsToOneHundredPercentOverThreeSeconds) {
    LogCapture log;
    Open("Timer", P::TimerPanel);
    Step();  // its first update writes the text
    auto* timer = dynamic_cast<TestTimerPanel*>(Panel(P::TimerPanel));
    ASSERT_TRUE(timer && timer->mText);
    // Group 1 is the percentage and group 2 the state of the coroutine. regex_match needs the
    // whole text to fit, so extra output fails too.
    const std::regex line("timer (\\d+)%\ncoroutine (doing|done)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(timer->mText->text, m, line)) << timer->mText->text;
    // The timer already runs while Open waits for the panel. Five percent of three seconds allows
    // 0.15 seconds for that.
    EXPECT_LE(std::stoi(m[1]), 5);
    EXPECT_EQ(m[2], "doing");

    // Half of the three seconds gives 50%, and the tolerance of 3 points covers the frames spent
    // before this.
    Advance(1.5);
    ASSERT_TRUE(std::regex_match(timer->mText->text, m, line));
    EXPECT_NEAR(std::stoi(m[1]), 50, 3);
    EXPECT_EQ(m[2], "doing");
    // 1.5 and 1.6 seconds make 3.1, just past the end. The further second below shows that the
    // value stays at 100.
    Advance(1.6);
    EXPECT_EQ(timer->mText->text, "timer 100%\ncoroutine done");
    Advance(1.0);
    EXPECT_EQ(timer->mText->text, "timer 100%\ncoroutine done");

    MyUtilities::JoinThreads();  // before the log is read: the worker writes to it
    EXPECT_TRUE(log.Contains("click"));
    EXPECT_TRUE(log.Contains("ThreadJob"));
    EXPECT_TRUE(log.Contains("ThreadCallback"));

    // Entering again restarts all three.
    ASSERT_TRUE(Press(Hud(), "Menu"));
    ASSERT_TRUE(player.StepUntil([&] {
        return kit()->CurrentPanel()->ID() == P::MainMenuPanel &&
               kit()->CurrentPanel()->State() == State::Update;
    }));
    Open("Timer", P::TimerPanel);
    Step();
    // The timer pointer dates from the first visit, so this also relies on the panel object being
    // kept and reused.
    ASSERT_TRUE(std::regex_match(timer->mText->text, m, line));
    EXPECT_LE(std::stoi(m[1]), 5);
    EXPECT_EQ(m[2], "doing");
}

TEST_F(KitSamplesTest, TheMacroPanelFillsInTheSentence) {
    Open("Macro", P::MacroPanel);
    auto* macro = dynamic_cast<TestMacroPanel*>(Panel(P::MacroPanel));
    EXPECT_EQ(macro->mText->text, "My name is Mai. I'm 25 years old.");
}

TEST_F(KitSamplesTest, TheLocalizationPanelSwitchesTheStringTable) {
    // The table has one key with a column for each language, and it is replaced before the panel
    // opens so that the first greeting already comes from it. The bytes C3 A0 are the UTF-8 form
    // of one accented letter.
    engine::Resources::Override("Configs/LOCALIZATION",
                                "KEY,en_US,vi_VN\n_KIT_SAMPLE_GREETING,Hello,Xin ch\xC3\xA0o\n");
    Open("Localization", P::LocalizationPanel);
    engine::Text* greeting =
        MyUtilities::FindObject(Panel(P::LocalizationPanel)->Root(), "Greeting")
            ->GetComponent<engine::Text>();
    Step();
    EXPECT_EQ(MyLocalizationManager::Language(), ELanguage::en_US);
    EXPECT_EQ(greeting->text, "Hello");
    ASSERT_TRUE(Press(Panel(P::LocalizationPanel), "VI"));
    EXPECT_EQ(MyLocalizationManager::Language(), ELanguage::vi_VN);
    EXPECT_EQ(greeting->text, "Xin ch\xC3\xA0o");
    ASSERT_TRUE(Press(Panel(P::LocalizationPanel), "EN"));
    EXPECT_EQ(greeting->text, "Hello");
}

TEST_F(KitSamplesTest, ThePoolPanelPlacesCopiesInRangeAndReturnsTheNewestFirst) {
    Open("Pool", P::PoolPanel);
    auto* pool = dynamic_cast<TestPoolPanel*>(Panel(P::PoolPanel));
    // Return with nothing taken does nothing.
    ASSERT_TRUE(Press(pool, "ReturnUI"));
    EXPECT_TRUE(pool->mListUI.empty());

    // Forty copies give the range checks below many positions to look at, not just one lucky one.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(Press(pool, "UseUI"));
    ASSERT_TRUE(Press(pool, "UseParticle"));
    ASSERT_EQ(pool->mListUI.size(), 40u);
    ASSERT_EQ(pool->mListParticle.size(), 1u);
    for (auto& obj : pool->mListUI) {
        ASSERT_TRUE(obj);
        EXPECT_TRUE(obj->activeInHierarchy());
        EXPECT_EQ(obj->parent(), pool->mPools.get());
        const auto p = obj->rect().localPosition();
        // The limits are uneven, -200 to 199 and -50 to 49, as with whole-number ranges that leave
        // out their end. The floor check confirms that x has no fraction.
        EXPECT_GE(p.x, -200);
        EXPECT_LE(p.x, 199);
        EXPECT_GE(p.y, -50);
        EXPECT_LE(p.y, 49);
        EXPECT_EQ(p.x, std::floor(p.x));
    }
    EXPECT_EQ(pool->mListParticle.front()->name(), "fx_1");

    // Taken before the press, because ReturnUI removes this entry from mListUI.
    engine::Ref<engine::GameObject> newest = pool->mListUI.back();
    ASSERT_TRUE(Press(pool, "ReturnUI"));
    EXPECT_EQ(pool->mListUI.size(), 39u);
    EXPECT_FALSE(newest->activeSelf());
    EXPECT_EQ(newest->parent()->name(), "ui_1_Free");
    ASSERT_TRUE(Press(pool, "UseUI"));
    EXPECT_EQ(pool->mListUI.back(), newest);  // the pool hands the same copy out again
}

TEST_F(KitSamplesTest, TheCustomPopupCountsItsFramesInTensAndOpensTheDialogs) {
    TestCustomPopup* popup = OpenCustomPopup();
    ASSERT_TRUE(popup && popup->mContent);
    // The two steps inside OpenCustomPopup are not part of the count: these 20 alone bring mCount
    // to 20, and the text shows 20 / 10 = 2.
    Step(20);
    EXPECT_EQ(popup->mCount, 20);
    EXPECT_EQ(popup->mContent->text, "2");

    ASSERT_TRUE(Press(popup, "Dialog1"));
    auto* one = dynamic_cast<MyKGUIDialogWith1Button*>(kit()->ListPopup().back().get());
    ASSERT_TRUE(one);
    EXPECT_EQ(one->mContent->text, "dialog with 1 button");
    EXPECT_EQ(one->mButton->gameObject()->GetChild(0)->GetComponent<engine::Text>()->text, "Close");
    Step(2);
    ASSERT_TRUE(one->mButton->Click());
    // One popup is left because closing the dialog must not close the custom popup beneath it.
    ASSERT_TRUE(player.StepUntil([&] { return OpenPopups() == 1; }));

    // "Menu" hides the popup and shows the menu panel.
    Open("Draw", P::DrawPanel);
    // The popup stayed open while the panel behind it changed to Draw. Without that change the
    // wait for the menu panel would prove nothing.
    ASSERT_TRUE(Press(popup, "Menu"));
    ASSERT_TRUE(player.StepUntil(
        [&] { return OpenPopups() == 0 && kit()->CurrentPanel()->ID() == P::MainMenuPanel; }));
}

TEST_F(KitSamplesTest, CloseAllClosesEveryPopupButLeavesTheWaitingPopup) {
    ASSERT_TRUE(Press(Hud(), "WaitingPopup"));
    engine::GameObject* waiting = kit()->WaitingPopup().Root();
    ASSERT_TRUE(waiting && waiting->activeSelf());
    EXPECT_TRUE(waiting->Find("Types/Circle")->activeSelf());

    TestCustomPopup* popup = OpenCustomPopup();
    ASSERT_TRUE(Press(popup, "Dialog0"));
    Step(2);
    ASSERT_TRUE(Press(popup, "Dialog2"));
    auto* two = dynamic_cast<MyKGUIDialogWith2Buttons*>(kit()->ListPopup().back().get());
    ASSERT_TRUE(two);
    EXPECT_EQ(two->mContent->text, "dialog with 2 buttons");
    Step(2);
    // The custom popup and the two dialogs make three. The waiting popup is up as well but is not
    // counted, which is why CloseAll can reach zero and leave it active.
    EXPECT_EQ(OpenPopups(), 3u);
    ASSERT_TRUE(two->mButtonRight->Click());  // "Close All"
    ASSERT_TRUE(player.StepUntil([&] { return OpenPopups() == 0; }, 10));
    EXPECT_TRUE(waiting->activeSelf());

    // The HUD takes the waiting popup down after its 5 seconds.
    Advance(5.0);
    EXPECT_FALSE(waiting->activeSelf());
}

TEST_F(KitSamplesTest, BackReturnsThroughTheHistoryAndAnEmptyOneLeavesThePanelUp) {
    MyKGUIPanel* menu = Panel(P::MainMenuPanel);
    // Gives the history something to go back from; the first Back then leads from Pool to the
    // menu.
    Open("Pool", P::PoolPanel);
    ASSERT_TRUE(Press(Hud(), "Back"));
    ASSERT_TRUE(player.StepUntil(
        [&] { return kit()->CurrentPanel() == menu && menu->State() == State::Update; }));
    // The menu's own entry only: it stays, and the history is used up.
    ASSERT_EQ(kit()->ListPanel(), std::vector<MyKGUIPanel*>{menu});
    ASSERT_TRUE(Press(Hud(), "Back"));
    Step(3);
    EXPECT_TRUE(kit()->ListPanel().empty());
    ASSERT_TRUE(Press(Hud(), "Back"));  // an empty history
    Step(3);
    // Compares the pointer, so a newly made menu panel would not pass.
    EXPECT_EQ(kit()->CurrentPanel(), menu);
    EXPECT_EQ(menu->State(), State::Update);
    EXPECT_TRUE(menu->Root()->activeInHierarchy());
}

TEST_F(KitSamplesTest, TheSceneButtonsGoToGameplayWithOrWithoutItsPanelAndBack) {
    TestCustomPopup* popup = OpenCustomPopup();
    ASSERT_TRUE(Press(popup, "SceneWithout"));
    ASSERT_TRUE(player.StepUntil([&] {
        return CurrentSceneState() == SceneState::Update &&
               kit()->CurrentScene()->ID() == S::Gameplay;
    }));
    EXPECT_EQ(world().activeScene()->name(), "Gameplay");
    // "SceneWithout" enters the scene with no panel at all, unlike "SceneWith" below, which ends
    // on the splash panel.
    EXPECT_EQ(kit()->CurrentPanel(), nullptr);

    ShowAndSettle(S::MainMenu, P::MainMenuPanel);
    // Opened again after the return to the main menu; the pointer from before the scene change is
    // not used any more.
    popup = OpenCustomPopup();
    ASSERT_TRUE(Press(popup, "SceneWith"));
    ASSERT_TRUE(player.StepUntil([&] {
        return kit()->CurrentPanel() && kit()->CurrentPanel()->ID() == P::SplashPanel &&
               kit()->CurrentPanel()->State() == State::Update;
    }));
    ASSERT_TRUE(Press(kit()->CurrentPanel(), "MainMenuScene"));
    ASSERT_TRUE(player.StepUntil([&] {
        return kit()->CurrentPanel() && kit()->CurrentPanel()->ID() == P::MainMenuPanel &&
               kit()->CurrentPanel()->State() == State::Update;
    }));
    EXPECT_EQ(world().activeScene()->name(), "MainMenu");
    EXPECT_TRUE(Hud()->Root()->activeInHierarchy());
}

}  // namespace
}  // namespace vh::test
