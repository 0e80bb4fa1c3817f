// The play scene in the real "Game" scene over the real core: pause menu, back key,
// background, touch-control return, first-run tutorial, banner, and the two-player dialogs.
#include <nlohmann/json.hpp>

#include "multiplayer/DialogWaitingMult.h"
#include "multiplayer/IOnlineSessionEvents.h"
#include "multiplayer/MultiplayerManager.h"
#include "platform/sdk/AdsSdk.h"
#include "platform/sdk/SdkThread.h"
#include "services/AdsManager.h"
#include "tests/emulation/session/GameFixture.h"

using namespace sessiontest;

namespace {

// Each test starts the scene with StartGame, drives it through button clicks, the back key or
// direct calls on the scene, moves time on with Step or Advance, and then checks the host's state,
// the open dialogs and the static touch-control flags. The two helpers fetch their object anew on
// each call, so they still give the current one after a dialog or a session has been replaced.
class PlaySceneTest : public GameSceneTest {
protected:
    // Null when the top dialog is of another type, so a test asserts the result before it reads
    // through it.
    DialogWaitingMult* Waiting() { return dynamic_cast<DialogWaitingMult*>(TopDialog()); }
    engine::MeshRenderer* Ring() { return rewind()->m_MeshRenderer.get(); }
};

TEST_F(PlaySceneTest, StartRegistersTheSceneAndItsEndUndoesTheNeverSleepSetting) {
    PlayGameScene* s = StartGame();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(currentScene(), s);
    EXPECT_EQ(gm()->PlayGameScene(), s);
    EXPECT_EQ(GameInputController::instance()->playGameScene(), s);
    EXPECT_EQ(host()->State(), ConsoleState::Playing);
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::NeverSleep);
    // The fallback of -1 tells a missing key from a stored 0, so this passes only if the key was
    // really written.
    EXPECT_EQ(engine::Prefs::GetInt("key_show_fps", -1), 0);
    EXPECT_FALSE(s->_fpsDebugArea->activeSelf());
    EXPECT_EQ(rewind()->m_corvaneManager.get(), host());
    EXPECT_TRUE(TouchControlManager::canShowControl);
    EXPECT_TRUE(TouchControlManager::ControlEnabled());
    EXPECT_TRUE(GameInputController::instance()->isEnableUpdate);

    // Turned on by hand so that the check after the scene change proves a reset; otherwise a false
    // there could simply be the starting value.
    GameSave::Instance()->CheatEnabled = true;
    // Loading another scene ends the play scene, and the checks below read what its teardown
    // leaves in state that outlives it: the sleep timeout, the save object and the static
    // touch-control flags.
    world().LoadSceneNow(kMainMenuScene);
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::SystemSetting);
    EXPECT_FALSE(GameSave::Instance()->CheatEnabled);
    EXPECT_FALSE(TouchControlManager::ControlEnabled());
    EXPECT_FALSE(TouchControlManager::canShowControl);
}

TEST_F(PlaySceneTest, PauseButtonPausesBehindThePauseMenuAndResumeBringsTheControlsBack) {
    PlayGameScene* s = StartGame();
    ASSERT_TRUE(ClickPause());
    ASSERT_NE(s->dialogPause.get(), nullptr);
    EXPECT_EQ(TopDialog(), s->dialogPause.get());
    EXPECT_EQ(host()->State(), ConsoleState::Pausing);
    EXPECT_FALSE(s->dialogPause->CanBeClosedIndirectly());
    EXPECT_FALSE(Ring()->enabled()) << "the cooldown ring hides behind the menu";
    EXPECT_FALSE(TouchControlManager::canShowControl);
    EXPECT_FALSE(TouchControlManager::ControlEnabled());
    EXPECT_FALSE(GameInputController::instance()->isEnableUpdate);
    // -1 is the idle value of the countdown that brings the touch controls back; while the menu is
    // up no return is pending.
    EXPECT_EQ(s->timeResumeTouchManager, -1);

    ASSERT_TRUE(ClickPause());  // a second press while pausing: nothing more
    EXPECT_EQ(OpenCount(), 1u);

    ASSERT_TRUE(ClickResume());
    EXPECT_EQ(host()->State(), ConsoleState::Playing);
    EXPECT_TRUE(Ring()->enabled());
    EXPECT_TRUE(GameInputController::instance()->isEnableUpdate);
    // The controls return by countdown and not at once: resume sets 0.1 s, and the 0.2 s advanced
    // below runs past it. The game input, in contrast, is already on again at this point.
    EXPECT_FLOAT_EQ(s->timeResumeTouchManager, 0.1f);
    Advance(0.2);
    EXPECT_LE(s->timeResumeTouchManager, 0);
    EXPECT_TRUE(TouchControlManager::canShowControl);
    EXPECT_TRUE(TouchControlManager::ControlEnabled());
    EXPECT_EQ(OpenCount(), 0u);

    // A menu that does not open leaves the controls hidden and the input off.
    s->pauseMenuTemplate = {};
    // With the template emptied the click finds nothing to open. The host is paused only along
    // with an opened menu, so its state stays Playing even though the controls and the input have
    // been switched off.
    ASSERT_TRUE(ClickPause());
    EXPECT_EQ(OpenCount(), 0u);
    EXPECT_EQ(host()->State(), ConsoleState::Playing);
    EXPECT_FALSE(TouchControlManager::canShowControl);
    EXPECT_FALSE(GameInputController::instance()->isEnableUpdate);
}

TEST_F(PlaySceneTest, BackKeyPausesResumesOrClosesTheTopDialog) {
    PlayGameScene* s = StartGame();
    player.Back();
    ASSERT_NE(s->dialogPause.get(), nullptr) << "no dialog: the back key pauses";
    EXPECT_EQ(host()->State(), ConsoleState::Pausing);
    // With the menu on top the key goes to that dialog. The pause menu cannot be closed
    // indirectly, so the key has to act as its resume button, which also sets the host running
    // again.
    player.Back();
    EXPECT_EQ(host()->State(), ConsoleState::Playing) << "the pause menu's resume";
    Step(40);  // the closed menu is gone after 0.5 s
    EXPECT_EQ(s->dialogPause.get(), nullptr);

    // Counting the close callback shows that the dialog went through its own closing path exactly
    // once, and did not merely vanish from the stack.
    int closed = 0;
    auto* question = gm()->CreateYesNoDialog("", "t", "c", "y", "n", nullptr, nullptr, true, true,
                                             [&](const std::string&) { ++closed; });
    ASSERT_NE(question, nullptr);
    player.Back();
    EXPECT_EQ(closed, 1) << "the top dialog closes as by its close button";
    EXPECT_EQ(OpenCount(), 0u);

    // The lock covers the back key too: with no dialog open this press would otherwise bring up
    // the pause menu, as the first one in this test did.
    s->SetLockAllButtons(true);
    player.Back();
    EXPECT_EQ(OpenCount(), 0u);
    EXPECT_EQ(host()->State(), ConsoleState::Playing);
}

TEST_F(PlaySceneTest, BackgroundOpensThePauseMenuOnceAndTheGameStaysPausedOnReturn) {
    PlayGameScene* s = StartGame();
    world().SetApplicationPause(true);
    ASSERT_NE(s->dialogPause.get(), nullptr);
    EXPECT_EQ(host()->State(), ConsoleState::Pausing);
    EXPECT_EQ(probe->backgrounds, 1);
    // The sound context is switched off for the background and on again on return, independently
    // of the game, which stays paused behind the menu.
    EXPECT_FALSE(probe->soundContext.back());
    world().SetApplicationPause(false);
    EXPECT_EQ(probe->foregrounds, 1);
    EXPECT_TRUE(probe->soundContext.back());
    EXPECT_EQ(host()->State(), ConsoleState::Pausing);
    // A second trip with the menu already open still reaches the core, so its count goes to 2, but
    // no second menu is stacked on the first.
    world().SetApplicationPause(true);
    world().SetApplicationPause(false);
    EXPECT_EQ(OpenCount(), 1u);
    EXPECT_EQ(probe->backgrounds, 2);
}

TEST_F(PlaySceneTest, FirstPlayShowsThePauseThenTheRewindStepAndStoresTheTutorialDone) {
    // Has to come before StartGame, because the tutorial is already running when that call
    // returns.
    SetTutorialDone(false);
    PlayGameScene* s = StartGame();
    TutorialFlow* tutorial = TutorialFlow::instance();
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(tutorial->InTutorial());
    EXPECT_EQ(tutorial->_txtDisplay->text,
              MyLocalizationManager::LoadKey("_TUTORIAL_STATE_PAUSEBUTTON"));
    EXPECT_EQ(host()->State(), ConsoleState::Pausing);
    EXPECT_FALSE(TouchControlManager::canShowControl);
    EXPECT_NE(s->_btnPause->GetComponent<engine::Canvas>(), nullptr) << "lifted above the dim";

    // No time has passed since the step appeared, so this tap falls within the guard second and
    // the text must stay on the pause-button step.
    tutorial->_btnOverlay->Click();
    EXPECT_EQ(tutorial->_txtDisplay->text,
              MyLocalizationManager::LoadKey("_TUTORIAL_STATE_PAUSEBUTTON"))
        << "taps within the first second are ignored";
    // 1.1 s just clears the one-second guard; the same wait is made before the tap that ends the
    // second step.
    Advance(1.1);
    tutorial->_btnOverlay->Click();
    ASSERT_TRUE(tutorial->InTutorial());
    EXPECT_EQ(tutorial->_txtDisplay->text,
              MyLocalizationManager::LoadKey("_TUTORIAL_STATE_REWINDBUTTON"));
    EXPECT_NE(s->_btnRewind()->GetComponent<engine::Canvas>(), nullptr);
    EXPECT_EQ(host()->State(), ConsoleState::Pausing);
    // The flag turns only when the last step is tapped away. After the first of the two steps the
    // tutorial still counts as not done, and the game is still held.
    EXPECT_FALSE(s->isCompletedTutorialPlayGameScene());

    Advance(1.1);
    tutorial->_btnOverlay->Click();
    EXPECT_FALSE(tutorial->InTutorial());
    EXPECT_EQ(host()->State(), ConsoleState::Playing);
    EXPECT_TRUE(s->isCompletedTutorialPlayGameScene());
    EXPECT_EQ(engine::Prefs::GetInt("IsCompletedTutorialPlayGameScene"), 1);
    EXPECT_TRUE(TouchControlManager::canShowControl);
    EXPECT_TRUE(TouchControlManager::ControlEnabled());

    // The next session shows no tutorial.
    StartGame();
    EXPECT_FALSE(TutorialFlow::instance()->InTutorial());
    EXPECT_EQ(host()->State(), ConsoleState::Playing);
}

TEST_F(PlaySceneTest, PauseDuringTheTutorialEndsItWithoutAMenuAndBackgroundDoesNotOpenOne) {
    SetTutorialDone(false);
    PlayGameScene* s = StartGame();
    ASSERT_TRUE(TutorialFlow::instance()->InTutorial());
    world().SetApplicationPause(true);
    world().SetApplicationPause(false);
    EXPECT_EQ(OpenCount(), 0u) << "no pause menu over a tutorial step";
    // The core is told of the background as usual; only the menu is held back.
    EXPECT_EQ(probe->backgrounds, 1);

    // A pause click during the tutorial is used up by ending it: the tutorial counts as completed
    // and play goes on. It takes the second click below to open the menu.
    ASSERT_TRUE(ClickPause());
    EXPECT_FALSE(TutorialFlow::instance()->InTutorial());
    EXPECT_EQ(OpenCount(), 0u);
    EXPECT_EQ(host()->State(), ConsoleState::Playing);
    EXPECT_TRUE(s->isCompletedTutorialPlayGameScene());
    EXPECT_TRUE(GameInputController::instance()->isEnableUpdate);
    ASSERT_TRUE(ClickPause());
    EXPECT_NE(s->dialogPause.get(), nullptr) << "from then on the button pauses";
}

TEST_F(PlaySceneTest, TheBannerStaysOnlyWhileThePauseMenuIsTheOneDialog) {
    namespace sdk = platform::sdk;
    // The ad network has started; it fills a banner on its own.
    sdk::AdsSdk::ResetForTesting();
    sdk::AdsSdk::DeclareGame("4730814", sdk::AdsSdk::Audience::Normal);
    sdk::AdsSdk::Initialize("4730814", false, {});
    // Each frame first waits until the SDK's thread is idle, so that the work given to it is
    // finished before the scene steps. Without the wait the result would depend on thread timing.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            sdk::SdkThread::WaitIdle();
            Step();
        }
    };
    StartGame();
    frames(8);
    auto* ads = AdsManager::instance();
    ASSERT_NE(ads, nullptr);
    KestrelAdsBannerController* banner = ads->bannerController.get();
    ASSERT_TRUE(banner->isSetUpped);
    // The raw banner pointer taken above is used again after this call, so the controller has to
    // outlive the change of session.
    PlayGameScene* s = StartGame();  // the next session sets the banner up again
    frames(8);
    ASSERT_TRUE(banner->isSetUpped);
    // As the network shows the banner with the wrapper's options.
    auto show = [&] {
        // The SDK is asked directly but with the wrapper's own options, so whether the banner
        // stays visible is the wrapper's decision. The two frames give it time to react.
        sdk::AdsSdk::Banner::Show("banner", banner->options);
        frames(2);
    };
    show();
    EXPECT_FALSE(sdk::AdsSdk::bannerVisible()) << "no dialog: hidden again";
    ASSERT_TRUE(ClickPause());
    show();
    EXPECT_TRUE(sdk::AdsSdk::bannerVisible()) << "the pause menu alone: shown";
    // Here the banner is already visible and must go without a new show request, merely because
    // another dialog now covers the menu. The show() that follows covers the other case, a banner
    // arriving while two dialogs are open.
    gm()->CreateConfirmationDialog("", "t", "c", nullptr, 0);
    frames(1);
    EXPECT_FALSE(sdk::AdsSdk::bannerVisible()) << "the menu hides it as it goes behind";
    show();
    EXPECT_FALSE(sdk::AdsSdk::bannerVisible());
    (void)s;
    // The SDK's state is static, so it is cleared at the end as well as at the start; a started
    // network would otherwise carry over into later tests.
    sdk::AdsSdk::ResetForTesting();
}

TEST_F(PlaySceneTest, WaitingDataTextsAreJsonWithTheirMembersInOrder) {
    // The raw text is compared because a parsed nlohmann object sorts its keys and would hide a
    // wrong order. Booleans are written as the strings "True" and "False", the time-out as a bare
    // number.
    EXPECT_EQ(DialogWaitingMult::PauseData(true, 30),
              R"({"state":"Pause","enabletimeout":"True","timeout":30})");
    EXPECT_EQ(DialogWaitingMult::PauseData(false, 0),
              R"({"state":"Pause","enabletimeout":"False","timeout":0})");
    EXPECT_EQ(
        DialogWaitingMult::WaitingData("1234", true, true, 0),
        R"({"state":"Waiting","room-code":"1234","encode":"True","enabletimeout":"True","timeout":0})");
    EXPECT_EQ(DialogWaitingMult::InterruptData(), R"({"state":"Interrupt"})");
    EXPECT_EQ(DialogWaitingMult::WrongRomData(), R"({"state":"WrongRom"})");
    // A room code with quotes and backslashes stays one member.
    const std::string code = "ab\"c\\\",\"state\":\"Pause";
    // The last argument turns exceptions off: broken text gives a discarded value, which
    // is_object() then reports. Pasted in unescaped, the quote after ab would end the string early
    // and the text would no longer parse.
    auto j = nlohmann::json::parse(DialogWaitingMult::WaitingData(code, false, false, 5), nullptr,
                                   false);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j.size(), 5u);
    EXPECT_EQ(j["room-code"], code);
    EXPECT_EQ(j["state"], "Waiting");
    // The base 36 digits are 35, 8, 20, 15, 21 and 29, with a to z standing for 10 to 35. The last
    // one, for example, is 2130706433 mod 36 = 29, written t.
    EXPECT_EQ(DialogWaitingMult::EncodeBase36("2130706433"), "z8kflt");
    EXPECT_EQ(DialogWaitingMult::EncodeBase36("0"), "0");
    // Text that is not a plain decimal number comes back unchanged.
    EXPECT_EQ(DialogWaitingMult::EncodeBase36("12ab"), "12ab");
}

TEST_F(PlaySceneTest, TwoPlayerWaitingDialogsPauseTheGameAndCloseBackIntoPlay) {
    PlayGameScene* s = StartGame(PlayingMode::Multiplayer_Local);
    EXPECT_FALSE(rewind()->gameObject()->activeSelf()) << "no rewind in two-player play";
    ASSERT_TRUE(ClickPause());
    ASSERT_NE(s->dialogPause.get(), nullptr);

    // A core request while the pause menu shows: the menu's resume first, then paused again.
    TolvoMarquel::ShowWaitingDialog("");  // the core's callback, through the play-scene locator
    ASSERT_NE(Waiting(), nullptr);
    EXPECT_EQ(Waiting()->CurrentStateDialog(), DIALOGWAITINSTATE::PAUSE);
    // A negative timeLeft marks a dialog without a countdown.
    EXPECT_LT(Waiting()->timeLeft(), 0) << "the core's pause waits without a time-out";
    EXPECT_EQ(OpenCount(), 1u) << "the pause menu went";
    EXPECT_EQ(host()->State(), ConsoleState::Pausing);
    EXPECT_FALSE(TouchControlManager::canShowControl);

    s->ShowWaitingDialogWithCode("2130706433", nullptr, true, true, 0);
    EXPECT_EQ(OpenCount(), 1u) << "the open dialog switches";
    EXPECT_EQ(Waiting()->CurrentStateDialog(), DIALOGWAITINSTATE::WAITING);
    // The title shows the code as EncodeBase36 gives it, not the decimal digits passed in.
    EXPECT_NE(Waiting()->titleText->text.find("z8kflt"), std::string::npos);
    EXPECT_FLOAT_EQ(Waiting()->timeLeft(), 60) << "time-out 0 means 60 s";
    s->ShowWrongRomNameDialog("");
    EXPECT_EQ(Waiting()->CurrentStateDialog(), DIALOGWAITINSTATE::WRONGROM);

    // One call closes the dialog whichever state it was last switched to, and play comes back as
    // after the pause menu: the host runs at once and the touch controls follow after the 0.1 s
    // countdown.
    s->CloseWaitingDialog("");
    EXPECT_EQ(s->dialogWaitingMult.get(), nullptr);
    EXPECT_EQ(host()->State(), ConsoleState::Playing);
    EXPECT_FLOAT_EQ(s->timeResumeTouchManager, 0.1f);
    Advance(0.2);
    EXPECT_TRUE(TouchControlManager::ControlEnabled());

    // Interrupted: the done button leaves for the main menu (the peer is told).
    s->ShowWaitingDialogWithRetry("", nullptr, nullptr);
    ASSERT_NE(Waiting(), nullptr);
    EXPECT_EQ(Waiting()->CurrentStateDialog(), DIALOGWAITINSTATE::INTERRUPT);
    EXPECT_TRUE(Waiting()->btnRetry->gameObject()->activeSelf());
    ASSERT_TRUE(Waiting()->btnDone->Click());
    // The scene changes some frames after the click, so the active scene is looked up again on
    // each try.
    ASSERT_TRUE(player.WaitUntil([&] { return world().activeScene()->name() == kMainMenuScene; }));
}

TEST_F(PlaySceneTest, PauseAndWrongRomDialogsAreRetriedUntilTheyOpen) {
    PlayGameScene* s = StartGame(PlayingMode::Multiplayer_Local);
    // Kept so that it can be put back: an empty template makes each attempt to open the dialog
    // fail, which is what starts the retries.
    engine::Prefab waiting = s->waitingDialogTemplate;
    s->waitingDialogTemplate = {};
    std::vector<std::string> quits;
    s->ShowWaitingDialog(
        "", [&](const std::string& t) { quits.push_back(t); }, true, 2);
    // If this request were retried as well, it would switch the dialog to WAITING or add a second
    // one; the PAUSE state and the count of one below rule that out.
    s->ShowWaitingDialogWithCode("7", nullptr, false, false, 0);  // not retried
    EXPECT_EQ(OpenCount(), 0u);
    s->waitingDialogTemplate = waiting;
    // Nothing has opened after 0.4 s, and the dialog is there after 0.6 s in all, so the retry
    // falls between the two.
    Advance(0.4);
    EXPECT_EQ(OpenCount(), 0u);
    Advance(0.2);
    ASSERT_NE(Waiting(), nullptr);
    EXPECT_EQ(Waiting()->CurrentStateDialog(), DIALOGWAITINSTATE::PAUSE);
    EXPECT_EQ(OpenCount(), 1u);

    // Its countdown runs out: closed, and the quit callback gets "".
    Advance(2.1);
    // Comparing the whole list also proves that the callback ran just once.
    EXPECT_EQ(quits, std::vector<std::string>{""});
    s->CloseWaitingDialog("");
    // Steps past the closing time, so that Waiting() below can only find the new dialog.
    Step(40);

    s->waitingDialogTemplate = {};
    s->ShowWrongRomNameDialog("");
    s->waitingDialogTemplate = waiting;
    Advance(0.6);
    ASSERT_NE(Waiting(), nullptr);
    EXPECT_EQ(Waiting()->CurrentStateDialog(), DIALOGWAITINSTATE::WRONGROM);
    player.Back();  // the back key is the done button: quit to the main menu
    ASSERT_TRUE(player.WaitUntil([&] { return world().activeScene()->name() == kMainMenuScene; }));
}

// A stand-in for the online session's handler.
struct FakeOnlineEvents : IOnlineSessionEvents {
    // The payload is ignored; only the kind of event is kept, in order of arrival, with one list
    // for each handler.
    void OnConnection(MultiEvent e, const std::any&) { connection.push_back(e); }
    void OnInterruption(MultiEvent e, const std::any&) { interruption.push_back(e); }
    // The delegate is bound to this object's address, so the fake has to live for as long as the
    // hub may call it. The test's own shared pointer sees to that.
    EventDelegate ConnectionHandler() override {
        return EventDelegate(this, &FakeOnlineEvents::OnConnection);
    }
    EventDelegate InterruptionHandler() override {
        return EventDelegate(this, &FakeOnlineEvents::OnInterruption);
    }
    void SendRequest(MenuEvent e) override { requests.push_back(e); }
    std::vector<MultiEvent> connection, interruption;
    std::vector<MenuEvent> requests;
};

TEST_F(PlaySceneTest, OnlinePlayRegistersTheSessionHandlerAndReportsMenuAndBackground) {
    auto events = std::make_shared<FakeOnlineEvents>();
    // The factory is static and shared by all sessions, so the former one is kept here and put
    // back in the last line.
    const auto factory = PlayGameScene::onlineEventHandleFactory;
    // Set before StartGame so that the session picks it up. It hands out the very object the test
    // holds, which lets the test read what the session sent.
    PlayGameScene::onlineEventHandleFactory = [events](MultiplayerManager&) { return events; };
    PlayGameScene* s = StartGame(PlayingMode::Multiplayer_Online);
    auto* hub = MultiplayerManager::Instance();
    // One event of each kind: the one-element lists below show that each reached its own handler
    // and not the other.
    hub->fire(MultiEvent::CONNECTION_LOST);
    hub->fire(MultiEvent::PLAYER_PAUSED);
    EXPECT_EQ(events->connection, std::vector<MultiEvent>{MultiEvent::CONNECTION_LOST});
    EXPECT_EQ(events->interruption, std::vector<MultiEvent>{MultiEvent::PLAYER_PAUSED});

    ASSERT_TRUE(ClickPause());
    ASSERT_TRUE(ClickResume());
    world().SetApplicationPause(true);
    world().SetApplicationPause(false);
    // The whole list is compared, so order and extras count: a pause menu opened by the background
    // would add another ON_ENTER_PAUSE_MENU.
    EXPECT_EQ(
        events->requests,
        (std::vector<MenuEvent>{MenuEvent::ON_ENTER_PAUSE_MENU, MenuEvent::ON_EXIT_PAUSE_MENU,
                                MenuEvent::ON_ENTER_BACKGROUND, MenuEvent::ON_ENTER_FOREGROUND}))
        << "online, the background opens no pause menu";
    s->OnQuitMultiplayer("");
    EXPECT_EQ(events->requests.back(), MenuEvent::ON_BACK_TO_MAINMENU);
    ASSERT_TRUE(player.WaitUntil([&] { return world().activeScene()->name() == kMainMenuScene; }));
    // The hub outlives the scene, so a handler left registered would record this event as a second
    // entry.
    hub->fire(MultiEvent::CONNECTION_LOST);
    EXPECT_EQ(events->connection.size(), 1u) << "removed with the scene";
    PlayGameScene::onlineEventHandleFactory = factory;
}

}  // namespace
