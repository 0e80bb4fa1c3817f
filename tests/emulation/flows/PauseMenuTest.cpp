// The pause menu in the real "Game" scene (real core, real ROM), entered after the main menu's
// managers and over the local backend: its variants by play mode, age and screen height, the
// first-opening walk-through, the online away countdown, saving with its outcome, and the way
// back into play from every question it leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "emulation/play/DialogPause.h"
#include "emulation/play/DialogSaveLoad.h"
#include "emulation/play/PlayGameScene.h"
#include "emulation/play/TutorialFlow.h"
#include "emulation/session/CorvaneManager.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Text.h"
#include "framework/Dialog2Buttons.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogLoading.h"
#include "framework/GameConfigs.h"
#include "framework/StringFormat.h"
#include "input/ActiveController.h"
#include "input/GameInputController.h"
#include "input/InputSeams.h"
#include "multiplayer/MultiplayerManager.h"
#include "scenes/GameScene.h"
#include "scenes/MainMenu.h"
#include "tests/emulation/flows/FlowsFixture.h"

using namespace flowstest;

namespace {

class PauseMenuTest : public FlowsTest {
protected:
    // Both walk-throughs are stored as done, so no overlay stands over the menu in the ordinary
    // tests. The walk-through test sets the menu's own preference back to 0.
    void SetUp() override {
        FlowsTest::SetUp();
        engine::Scenes::Register(scenes::kGameScene, &scenes::BuildGameScene);
        engine::InputSystem::AddTouchscreen();
        // The first title, as the game chooser selects it.
        GameConfigs::SetIndexGame(0);
        // The template takes a number counted from one: index 0 above goes with 1 here.
        GameConfigs::selectedRomName = StringFormat(GameConfigs::kChosenRomTemplate, 1);
        engine::Prefs::SetInt(PlayGameScene::kTutorialDonePref, 1);
        engine::Prefs::SetInt(DialogPause::kTutorialDonePref, 1);
    }
    // The input classes keep static state that would otherwise carry over into the next test, so
    // it is reset after the fixture's own teardown.
    void TearDown() override {
        FlowsTest::TearDown();
        GameInputController::ResetForTesting();
        ActiveController::ResetForTesting();
        InputHooks::Reset();
    }

    // Loads "Game" in `mode` (leaving a running session first: that sets the mode to None).
    PlayGameScene* StartGame(PlayingMode mode = PlayingMode::Single) {
        // The order is fixed: leaving a session sets the mode to None, so a mode set before this
        // line would be lost. On a test's first call there is no host and the step is skipped; in
        // the table tests each later row passes through it.
        if (host()) world().LoadSceneNow(scenes::kMainMenuScene);
        gm()->SetModePlay(mode);
        world().LoadSceneNow(scenes::kGameScene);
        InstallStandInCore();  // the saves stay with the stand-in, not the session's core
        Step(2);               // the screen registers one frame after the load
        return scene();
    }
    PlayGameScene* scene() { return engine::FindObjectOfType<PlayGameScene>(); }
    CorvaneManager* host() { return engine::FindObjectOfType<CorvaneManager>(); }
    std::string SceneName() { return world().activeScene()->name(); }
    // Without a host both Paused and Playing are false, so one is not the negation of the other.
    bool Paused() { return host() && host()->State() == ConsoleState::Pausing; }
    bool Playing() { return host() && host()->State() == ConsoleState::Playing; }

    // Null means that there was no scene or that the button refused the click. The frame after the
    // click lets the menu open before it is looked up.
    DialogPause* Pause() {
        if (!scene() || !scene()->_btnPause->Click()) return nullptr;
        Step();
        return menu();
    }
    // Needs a loaded "Game" scene, since scene() is not checked here. The cast gives null while
    // the scene holds no pause dialog.
    DialogPause* menu() { return dynamic_cast<DialogPause*>(scene()->dialogPause.get()); }
    bool Press(const char* button) {
        return player.Press(menu(), std::string("Buttons/") + button);
    }
    bool Shown(const char* button) {
        return player.Shown(menu(), std::string("Buttons/") + button);
    }
    Dialog2Buttons* Question() { return player.Top<Dialog2Buttons>(); }
    // Call this only after Question() has been asserted non-null; the same holds for Negative.
    std::string Positive() { return Question()->txtButtonNamePositive->text; }
    std::string Negative() { return Question()->txtButtonNameNegative->text; }
    DialogSaveLoad* Slots() { return player.Top<DialogSaveLoad>(); }
    // Buttons count from 0. With the first title chosen in SetUp, button 0 writes slot 0.
    bool PressSlot(int button) {
        return player.Press(Slots(), "Slots/Slot" + std::to_string(button));
    }
    // A single-player game, paused, saving from the menu into the slot of `button`.
    bool SaveFromMenu(int button) {
        // The chain stops at the first step that fails, so false can mean that the game, the menu
        // or the save button was not reached. A true result only says that the slot was pressed;
        // the save itself may still be running or waiting on a question.
        if (!StartGame() || !Pause() || !Press("ButtonSave")) return false;
        Step();
        return PressSlot(button);
    }

    // Back in play: no dialog left, the session running in the "Game" scene.
    void ExpectPlaying() {
        EXPECT_EQ(SceneName(), scenes::kGameScene);
        EXPECT_TRUE(player.Dialogs().empty());
        EXPECT_TRUE(Playing());
    }
    std::string Countdown() { return menu()->_txtTimeOut->text; }
    // The suffix is joined on before formatting, so the seconds are filled in wherever the
    // placeholder stands in the joined text.
    std::string CountdownText(int seconds) {
        return StringFormat(
            L("_DIALOG_WAITING_MULTI_CONTENT_WAITING_2") + DialogPause::kCountdownSuffix, seconds);
    }
};

// ---- variants

TEST_F(PauseMenuTest, EachPlayModeAndAgeShowsItsButtonsAndAsksItsOwnExitQuestion) {
    // One flag covers the save and settings buttons because they are expected to appear and vanish
    // together. The last three fields are text keys, resolved through L when compared.
    struct Case {
        PlayingMode mode;
        int age;
        bool saveAndSettings;
        const char* content;
        const char* positive;
        const char* negative;
    };
    // Age changes the question in single play only: the online row has age 8 and still expects the
    // same texts as the local row at 30. The quit answer also changes sides, negative in single
    // play and positive in two-player play, which the leaving test further down relies on.
    const Case cases[] = {
        {PlayingMode::Single, 30, true, "_DIALOG_CONTENT_EXIT_TO_MAIN_MENU",
         "_DIALOG_BUTTON_SAVE_GAME", "_DIALOG_BUTTON_QUIT"},
        // Under age: resume or quit, never save.
        {PlayingMode::Single, 8, true, "_DIALOG_CONTENT_EXIT_GAME", "_AP_RESUME",
         "_DIALOG_BUTTON_QUIT"},
        {PlayingMode::Multiplayer_Local, 30, false, "_DIALOG_MULTI_CONTENT_EXIT_TO_MAIN_MENU",
         "_DIALOG_BUTTON_QUIT", "_DIALOG_BUTTON_CANCEL"},
        {PlayingMode::Multiplayer_Online, 8, false, "_DIALOG_MULTI_CONTENT_EXIT_TO_MAIN_MENU",
         "_DIALOG_BUTTON_QUIT", "_DIALOG_BUTTON_CANCEL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SCOPED_TRACE(c.age);
        // Set before the scene loads, so that both the load and the menu see this row's age.
        account()->SetUserAge(c.age);
        ASSERT_NE(StartGame(c.mode), nullptr);
        ASSERT_NE(Pause(), nullptr);
        EXPECT_EQ(player.Top<DialogPause>(), menu());
        EXPECT_TRUE(Paused());
        EXPECT_TRUE(Shown("ButtonResume"));
        EXPECT_TRUE(Shown("ButtonMainMenu"));
        EXPECT_EQ(Shown("ButtonSave"), c.saveAndSettings);
        EXPECT_EQ(Shown("ButtonSettings"), c.saveAndSettings);
        EXPECT_FALSE(Shown("ButtonReward"));
        EXPECT_EQ(menu()->_txtTimeOut->gameObject()->activeSelf(),
                  c.mode == PlayingMode::Multiplayer_Online);

        ASSERT_TRUE(Press("ButtonMainMenu"));
        Step();
        ASSERT_NE(Question(), nullptr);
        EXPECT_EQ(player.TopTitle(), L("_DIALOG_TITLE_EXIT_TO_MAIN_MENU"));
        EXPECT_EQ(player.TopContent(), L(c.content));
        EXPECT_EQ(Positive(), L(c.positive));
        EXPECT_EQ(Negative(), L(c.negative));
        EXPECT_TRUE(Question()->btnClose->activeSelf());
        EXPECT_TRUE(Question()->CanBeClosedByPhysicalBackBtn());
        EXPECT_EQ(player.CountOpen<DialogPause>(), 0) << "the question stays alone";
        // The menu has closed but the session has not resumed: closing the menu for the question
        // must not count as a return to play.
        EXPECT_TRUE(Paused());
    }
}

TEST_F(PauseMenuTest, ScreensBelow700PixelsHighGetTheSmallerMenu) {
    // The two heights sit on either side of the limit, which is exclusive. At 699 the cells shrink
    // to 304 by 67.2 (380 and 84 times 0.8); at 700 they keep 380 by 84.
    for (int height : {699, 700}) {
        SCOPED_TRACE(height);
        engine::Screen::SetSize(1280, height);
        ASSERT_NE(StartGame(), nullptr);
        ASSERT_NE(Pause(), nullptr);
        auto* grid = menu()->_btnLayoutGroup.get();
        auto* label = player.Find(menu(), "Buttons/ButtonResume/Label");
        ASSERT_NE(label, nullptr);
        const bool small = height < DialogPause::kSmallScreenHeight;
        EXPECT_FLOAT_EQ(grid->cellSize.x, small ? 380 * 0.8f : 380);
        EXPECT_FLOAT_EQ(grid->cellSize.y, small ? 84 * 0.8f : 84);
        EXPECT_FLOAT_EQ(grid->gameObject()->rect().anchoredPosition.y, small ? -65 : -40);
        EXPECT_FLOAT_EQ(label->rect().anchoredPosition.y, small ? 20 : 0);
        ASSERT_TRUE(Press("ButtonResume"));
    }
}

// ---- the first-opening walk-through

TEST_F(PauseMenuTest, TheFirstOpeningWalksThroughTheSettingsButtonUntilTappedOrResumed) {
    // Undoes the value from SetUp, so this opening counts as the first.
    engine::Prefs::SetInt(DialogPause::kTutorialDonePref, 0);
    ASSERT_NE(StartGame(), nullptr);
    ASSERT_NE(Pause(), nullptr);
    auto* tutorial = TutorialFlow::instance();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_TRUE(tutorial->InTutorial());
    EXPECT_EQ(tutorial->_txtDisplay->text, L("_TUTORIAL_STATE_OPTIONBUTTON"));
    // The back key must not close the menu while the overlay is up, or the walk-through would be
    // left without its button.
    EXPECT_FALSE(menu()->CanBeClosedByPhysicalBackBtn());

    // The overlay's tap (after its first second) ends it and stores it as done.
    player.Play(1.1);
    ASSERT_TRUE(tutorial->_btnOverlay->Click());
    Step();
    EXPECT_FALSE(tutorial->InTutorial());
    EXPECT_EQ(engine::Prefs::GetInt(DialogPause::kTutorialDonePref, 0), 1);
    EXPECT_TRUE(menu()->CanBeClosedByPhysicalBackBtn());
    EXPECT_TRUE(Paused()) << "the menu stays";
    ASSERT_TRUE(Press("ButtonResume"));
    ExpectPlaying();

    // Resuming during the walk-through completes it too.
    engine::Prefs::SetInt(DialogPause::kTutorialDonePref, 0);
    // A closed dialog takes 0.5 s to go, so 0.6 s clears the old menu before the pause button is
    // clicked again.
    player.Play(0.6);
    ASSERT_NE(Pause(), nullptr);
    ASSERT_TRUE(tutorial->InTutorial());
    ASSERT_TRUE(Press("ButtonResume"));
    Step();
    EXPECT_FALSE(tutorial->InTutorial());
    EXPECT_EQ(engine::Prefs::GetInt(DialogPause::kTutorialDonePref, 0), 1);
    ExpectPlaying();

    // Two-player play has none.
    engine::Prefs::SetInt(DialogPause::kTutorialDonePref, 0);
    ASSERT_NE(StartGame(PlayingMode::Multiplayer_Local), nullptr);
    ASSERT_NE(Pause(), nullptr);
    // The instance is fetched again because StartGame has reloaded the scene since the pointer
    // above was taken.
    EXPECT_FALSE(TutorialFlow::instance()->InTutorial());
}

// ---- the online away countdown

TEST_F(PauseMenuTest, TheOnlineCountdownRunsOnRealTimeAndStopsAtOneSecond) {
    ASSERT_NE(MultiplayerManager::Instance(), nullptr);
    // Set before the game starts and the menu opens, so the countdown begins from a known 60.
    MultiplayerManager::Instance()->wattingSeconds = 60;
    ASSERT_NE(StartGame(PlayingMode::Multiplayer_Online), nullptr);
    ASSERT_NE(Pause(), nullptr);
    EXPECT_EQ(Countdown(), CountdownText(60));

    // The calendar clock jumps (the player sets the device's date): the countdown does not.
    auto* clock = world().manualClock();
    // The clock goes one hour forward and then two hours back, so it ends about an hour behind
    // where it began. A countdown based on the calendar would fail in one direction or the other.
    clock->SetUnixBaseMs(clock->UnixMs() + 3600 * 1000);
    Step();
    EXPECT_EQ(Countdown(), CountdownText(60));
    clock->SetUnixBaseMs(clock->UnixMs() - 2 * 3600 * 1000);
    Step();
    EXPECT_EQ(Countdown(), CountdownText(60));

    // 60 less 10 leaves 50, and 49 more leaves 1. The further 30 seconds below would give -29 if
    // the text went on counting.
    player.PassRealTime(10);
    EXPECT_EQ(Countdown(), CountdownText(50));
    player.PassRealTime(49);
    EXPECT_EQ(Countdown(), CountdownText(1));
    // Time is up: the text keeps its last value and the menu does nothing of its own.
    player.PassRealTime(30);
    EXPECT_EQ(Countdown(), CountdownText(1));
    EXPECT_EQ(player.Top<DialogPause>(), menu());
    EXPECT_TRUE(Paused());
}

// ---- the way back into play

TEST_F(PauseMenuTest, EveryWayOfDismissingTheExitQuestionResumesPlay) {
    struct Case {
        const char* name;
        PlayingMode mode;
        int age;
        // How the question is dismissed: a button path or "" for the back key.
        const char* button;
        double before;  // seconds between the question and its dismissal
    };
    // Only answers that mean "stay" are listed. An adult's single-player question offers save and
    // quit, so just the close button and the back key dismiss it there. The 0.6 s row lets the
    // menu finish closing first; the others act while it may still be on its way out.
    const Case cases[] = {
        {"close button", PlayingMode::Single, 30, "ButtonClose", 0},
        {"back key", PlayingMode::Single, 30, "", 0},
        {"back key after the menu is gone", PlayingMode::Single, 30, "", 0.6},
        {"under-age resume answer", PlayingMode::Single, 8, "ButtonPositive", 0},
        {"two-player cancel answer", PlayingMode::Multiplayer_Local, 30, "ButtonNegative", 0},
        {"two-player close button", PlayingMode::Multiplayer_Local, 30, "ButtonClose", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        account()->SetUserAge(c.age);
        ASSERT_NE(StartGame(c.mode), nullptr);
        ASSERT_NE(Pause(), nullptr);
        ASSERT_TRUE(Press("ButtonMainMenu"));
        Step();
        ASSERT_NE(Question(), nullptr);
        player.Play(c.before);
        // An empty path has the terminator as its first character, which selects the back key.
        if (*c.button)
            ASSERT_TRUE(player.PressOnTop(c.button));
        else
            player.Back();
        Step();
        ExpectPlaying();
        // And the pause button works again.
        player.Play(0.6);
        // A second pause shows that the dismissed question left nothing behind that blocks the
        // button.
        ASSERT_NE(Pause(), nullptr);
        EXPECT_TRUE(Paused());
    }
}

TEST_F(PauseMenuTest, LeavingTheExitQuestionsSlotDialogWithoutSavingResumesPlay) {
    for (bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "back key" : "close button");
        ASSERT_NE(StartGame(), nullptr);
        ASSERT_NE(Pause(), nullptr);
        ASSERT_TRUE(Press("ButtonMainMenu"));
        Step();
        ASSERT_TRUE(player.PressOnTop("ButtonPositive"));  // save the game
        Step();
        ASSERT_NE(Slots(), nullptr);
        EXPECT_TRUE(Paused());
        if (backKey)
            player.Back();
        else
            ASSERT_TRUE(player.PressOnTop("ButtonClose"));
        Step();
        ExpectPlaying();
        // The counter runs on across both rounds, so zero here means that neither of them saved.
        EXPECT_EQ(saves, 0);
    }
}

// ---- saving

TEST_F(PauseMenuTest, ASignedInSaveShowsTheSuccessOverTheStillOpenMenu) {
    SignIn();
    ASSERT_TRUE(SaveFromMenu(0));
    // The answer comes only after the upload, so the test waits for the confirmation instead of
    // stepping a fixed number of frames.
    ASSERT_TRUE(Wait([&] { return player.Top<DialogConfirmation>() != nullptr; }));
    EXPECT_EQ(player.TopTitle(), L("_SAVE_COMPLETE"));
    EXPECT_EQ(player.TopContent(), L("_DIALOG_CONTENT_SIGNED_IN_SUCCESS"));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(FileOf(0), "STATE0:1");
    EXPECT_EQ(backend->Cells(Player()).size(), 1u) << "uploaded";
    EXPECT_EQ(player.CountOpen<DialogSaveLoad>(), 0);
    EXPECT_EQ(player.CountOpen<DialogLoading>(), 0);
    // The slot dialog and the spinner are gone while the menu lies open beneath the confirmation,
    // so the session stays paused.
    EXPECT_EQ(player.CountOpen<DialogPause>(), 1);
    EXPECT_TRUE(Paused());

    player.Top<DialogConfirmation>()->OnButtonClicked();
    player.Play(0.6);
    // A rate-the-app offer may come first; the menu is still there beneath it.
    if (auto* rate = player.Top<Dialog2Buttons>()) rate->OnCloseAllDialog();
    Step();
    ASSERT_EQ(player.Top<DialogPause>(), menu());
    EXPECT_TRUE(Paused());
    ASSERT_TRUE(Press("ButtonResume"));
    ExpectPlaying();
}

TEST_F(PauseMenuTest, AFailedSaveShowsTheFailureAndTheMenuStaysForAnotherTry) {
    // An under-age player saves without signing in, which leaves the core's refusal to write as
    // the one cause of failure.
    SetUnderAge();
    coreWrites = false;
    ASSERT_TRUE(SaveFromMenu(2));
    ASSERT_TRUE(Wait([&] { return player.Top<DialogConfirmation>() != nullptr; }));
    // The failed save is announced under the sign-in error's title key, although no sign-in took
    // place; the content key is the save's own.
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_TITLE_SIGN_IN_ERROR"));
    EXPECT_EQ(player.TopContent(), L("_DIALOG_CONTENT_SAVE_SYNCING_ERROR"));
    EXPECT_EQ(player.CountOpen<DialogSaveLoad>(), 0);

    player.Top<DialogConfirmation>()->OnButtonClicked();
    Step();
    ASSERT_EQ(player.Top<DialogPause>(), menu());
    EXPECT_TRUE(Paused());
    ASSERT_TRUE(Press("ButtonResume"));
    ExpectPlaying();
}

TEST_F(PauseMenuTest, TheSaveOutcomeClosesItsOwnSlotDialogAndNotTheDialogOnTop) {
    SetUnderAge();
    // The save is held in heldSave until AnswerSave is called, so the test can act while the
    // spinner is still up.
    holdSaves = true;
    ASSERT_TRUE(SaveFromMenu(0));
    ASSERT_TRUE(Wait([&] { return heldSave != nullptr; }));
    auto* spinner = player.Top<DialogLoading>();
    ASSERT_NE(spinner, nullptr);
    // Another dialog comes up as the save's spinner goes, before the menu hears the outcome.
    engine::Ref<Dialog2Buttons> other;
    // The guard opens the other dialog once, even if the event fires again. The listener holds the
    // local by reference, so that variable has to outlive the spinner.
    spinner->onCloseEvent.AddListener([&](const std::string&) {
        if (!other)
            other = engine::Ref<Dialog2Buttons>(gm()->CreateYesNoDialog(
                "", "other", "other", "y", "n", nullptr, nullptr, true, true, nullptr));
    });

    // Answering closes the spinner, which opens the other dialog, and only then does the menu hear
    // the result. From the bottom the stack is now menu, slots, other dialog, confirmation. A menu
    // that closed whatever was on top would take away the other dialog instead of its slots.
    AnswerSave();
    Step();
    ASSERT_NE(player.Top<DialogConfirmation>(), nullptr);
    EXPECT_EQ(player.TopTitle(), L("_SAVE_COMPLETE"));
    ASSERT_TRUE(other);
    EXPECT_EQ(player.CountOpen<Dialog2Buttons>(), 1) << "the other dialog stays open";
    EXPECT_EQ(player.CountOpen<DialogPause>(), 1);

    player.Top<DialogConfirmation>()->OnButtonClicked();
    Step();
    ASSERT_EQ(player.Top<Dialog2Buttons>(), other.get());
    ASSERT_TRUE(player.PressOnTop("ButtonNegative"));
    Step();
    // Uncovered, the slot dialog goes with its outcome: the menu is on top again.
    EXPECT_EQ(player.CountOpen<DialogSaveLoad>(), 0);
    EXPECT_EQ(player.Top<DialogPause>(), menu());
    EXPECT_TRUE(Paused());
}

TEST_F(PauseMenuTest, ADialogThatCoversTheSavesSpinnerLeavesNoSpinnerBehindOnceTheSaveAnswers) {
    SetUnderAge();
    holdSaves = true;
    ASSERT_TRUE(SaveFromMenu(0));
    ASSERT_TRUE(Wait([&] { return heldSave != nullptr; }));
    // Unlike the test above, the dialog opens before the answer and lies over the spinner. The
    // spinner cannot close at once and has to go when it is uncovered.
    auto* other = gm()->CreateYesNoDialog("", "other", "other", "y", "n", nullptr, nullptr, true,
                                          true, nullptr);
    ASSERT_NE(other, nullptr);
    AnswerSave();
    Step();
    ASSERT_NE(player.Top<DialogConfirmation>(), nullptr);
    player.Top<DialogConfirmation>()->OnButtonClicked();
    Step();
    ASSERT_TRUE(player.PressOnTop("ButtonNegative"));
    // Two covered dialogs have to go, the spinner and then the slots beneath it, hence more than
    // one frame.
    Step(2);
    EXPECT_EQ(player.CountOpen<DialogLoading>(), 0);
    EXPECT_EQ(player.CountOpen<DialogSaveLoad>(), 0);
    EXPECT_EQ(player.Top<DialogPause>(), menu());
}

TEST_F(PauseMenuTest, TheExitQuestionsAnswersLeaveForTheMainMenuAfterTheSaveWhateverItsResult) {
    SignIn();
    struct Case {
        const char* name;
        PlayingMode mode;
        bool save;
        bool writes;
    };
    // The order of the rows matters: the first fills slot 0, so the second meets the overwrite
    // question before its save fails.
    const Case cases[] = {
        {"save, saved", PlayingMode::Single, true, true},
        {"save, failed", PlayingMode::Single, true, false},
        {"quit", PlayingMode::Single, false, true},
        {"two-player quit", PlayingMode::Multiplayer_Local, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        coreWrites = c.writes;
        // Saves add up over the rows, so each row is measured against the count at its start.
        const int before = saves;
        ASSERT_NE(StartGame(c.mode), nullptr);
        ASSERT_NE(Pause(), nullptr);
        ASSERT_TRUE(Press("ButtonMainMenu"));
        Step();
        if (c.save) {
            ASSERT_TRUE(player.PressOnTop("ButtonPositive"));
            Step();
            ASSERT_NE(Slots(), nullptr);
            // Two things can follow the press: an empty slot saves and leaves for the main menu, a
            // filled one asks first. The wait ends on whichever comes, and only a question is
            // answered, with yes.
            ASSERT_TRUE(PressSlot(0));
            // An overwrite question when an earlier row filled the slot.
            if (Wait([&] { return Question() != nullptr || SceneName() != scenes::kGameScene; }) &&
                Question())
                Question()->OnButtonYesClicked();
        } else {
            // Quit: the negative answer alone, the positive one in two-player play.
            ASSERT_TRUE(player.PressOnTop(c.mode == PlayingMode::Single ? "ButtonNegative"
                                                                        : "ButtonPositive"));
        }
        ASSERT_TRUE(Wait([&] { return SceneName() == scenes::kMainMenuScene; }));
        // The counter counts requests to the core, not successes: the row whose write fails adds
        // one as well, and the quit rows add none.
        EXPECT_EQ(saves, before + (c.save ? 1 : 0));
        player.Play(0.6);
        // The session must be gone along with the scene, or it would live on behind the main menu.
        EXPECT_EQ(host(), nullptr);
    }
}

}  // namespace
