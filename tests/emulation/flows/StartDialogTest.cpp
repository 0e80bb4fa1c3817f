// The start dialog of the main menu: single play and its half-second lock, the two-player
// button's rules, the load button's checks and its wait for a running cloud sync, and the
// flag of the ROM's language.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "emulation/play/ButtonSaveSlot.h"
#include "emulation/play/DialogSaveLoad.h"
#include "emulation/play/DialogStartGame.h"
#include "engine/core/MainThread.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/ui/Canvas.h"
#include "framework/Dialog2Buttons.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogLoading.h"
#include "framework/GameConfigs.h"
#include "frontend/DialogMultiplayer.h"
#include "scenes/SaveLoadTemplates.h"
#include "tests/emulation/flows/FlowsFixture.h"

using namespace flowstest;
namespace be = vh::test::backend;

namespace {

// OpenStart stores the dialog in start, and Press and LoadButton act on that pointer, so a test
// calls OpenStart first and again after closing the dialog. Question looks up the top dialog on
// each call, because a retry can replace the question with a new one.
class StartDialogTest : public GameStartsTest {
protected:
    // The main menu's start button, then its start dialog, once the menu's 0.2 s button lock
    // after the press is over.
    DialogStartGame* OpenStart() {
        // When the menu does not take the press, the result is null but start keeps its earlier
        // value, so tests check the returned pointer.
        if (!player.Press(menu(), kStartButton)) return nullptr;
        player.Play(0.25);
        start = player.Top<DialogStartGame>();
        return start;
    }
    bool Press(const std::string& button) { return player.Press(start, button); }
    engine::GameObject* LoadButton() { return player.Find(start, "ButtonLoad"); }
    Dialog2Buttons* Question() { return player.Top<Dialog2Buttons>(); }

    // This is a plain pointer that is not reset when the dialog closes. It is valid again only
    // after the next successful OpenStart.
    DialogStartGame* start = nullptr;
};

}  // namespace

TEST_F(StartDialogTest, TheLoadButtonShowsOnlyWhenTheTitleHasASave) {
    struct Case {
        const char* name;
        int titleIndex;
        std::vector<int> saved;
        bool shown;
    };
    // Each title has three slots in a row: title index 0 has 0 to 2 and index 1 has 3 to 5. Slot 3
    // therefore must not bring up the button for the first title, while slot 4 must for the
    // second.
    const Case cases[] = {
        {"nothing saved", 0, {}, false},
        {"only another title's slot", 0, {3}, false},
        {"its own slot", 0, {2}, true},
        {"the second title's slot", 1, {4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store lives through the whole loop, so the slots of both titles are emptied first.
        // Otherwise the save from one case would still count in the next.
        for (int slot = 0; slot < 6; ++slot) store().Delete(slot);
        for (int slot : c.saved) PutSave(slot, "save");
        // The title is chosen before the dialog opens, and the button is checked right after
        // opening, without another frame.
        GameConfigs::SetIndexGame(c.titleIndex);
        ASSERT_NE(OpenStart(), nullptr);
        EXPECT_EQ(LoadButton()->activeSelf(), c.shown);
        EXPECT_FALSE(player.Find(start, "ButtonVersion")->activeSelf());
        start->OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
        player.Play(0.6);
    }
}

TEST_F(StartDialogTest, SinglePlayStartsOneNewGameAndLocksTheMenuForHalfASecond) {
    // Leftovers of an earlier load do not carry into a new game.
    store().SetCurFilePath(store().GetSlotPath(1));
    store().CheatEnabled = true;
    // The play scene takes a while to load, so the menu stays past the lock.
    world().SetSceneLoadFrames(90);
    ASSERT_NE(OpenStart(), nullptr);
    ASSERT_TRUE(Press("ButtonSingle"));
    EXPECT_TRUE(menu()->lockAllButtons());
    // The press only queues the start on the main thread. No frame has run yet, so the queue still
    // holds it and can be counted.
    EXPECT_EQ(engine::MainThread::Pending(), 1u) << "one start queued";

    player.Play(0.2);
    // The press itself succeeds, since the button still takes clicks. The lock shows in the empty
    // queue: the handler ran and started nothing.
    ASSERT_TRUE(Press("ButtonSingle"));
    EXPECT_EQ(engine::MainThread::Pending(), 0u) << "a second press within 0.5 s starts nothing";
    // The main menu's own start button is locked as well (and takes no press under a dialog).
    player.Press(menu(), kStartButton);
    // The handler is called directly because a press on the covered menu might never reach it. The
    // count staying at 1 shows that the lock itself stops a second start dialog.
    menu()->OnBtnStartClicked();
    EXPECT_EQ(player.CountOpen<DialogStartGame>(), 1);

    // The first press was 0.4 s ago here, so the lock still holds. After the next 0.15 s it is
    // 0.55 s and the lock is gone. The ignored press at 0.2 s must not have renewed it, or it
    // would last until 0.7 s.
    player.Play(0.2);
    EXPECT_TRUE(menu()->lockAllButtons());
    player.Play(0.15);
    // The menu goes away when the play scene replaces it, so its presence is checked before it is
    // used again. The long scene load set above keeps it there.
    ASSERT_NE(menu(), nullptr);
    EXPECT_FALSE(menu()->lockAllButtons());
    ASSERT_TRUE(Press("ButtonSingle"));
    EXPECT_EQ(engine::MainThread::Pending(), 1u) << "after the lock a press counts again";
    EXPECT_TRUE(menu()->lockAllButtons());

    // Two seconds are enough for the slow load to end. Two starts were queued in total, but only
    // one game may come of them.
    player.Play(2);
    ASSERT_EQ(starts.size(), 1u);
    // An empty path means a new game and not a loaded slot. The slot path and the cheat flag set
    // at the top must both have been dropped.
    EXPECT_EQ(starts[0].path, "");
    EXPECT_FALSE(starts[0].cheat);
    EXPECT_EQ(starts[0].mode, PlayingMode::Single);
}

TEST_F(StartDialogTest, TwoPlayerPlayNeedsALocalAddress) {
    struct Case {
        const char* name;
        std::vector<std::string> addresses;
        bool opensLocalMenu;
    };
    // The two cases with a pair of addresses hold a usable and an unset one in opposite order.
    // They show that the result depends on the last entry and not on finding a usable one
    // somewhere in the list.
    const Case cases[] = {
        {"a local address", {"192.168.1.20"}, true},
        {"the last address counts", {"0.0.0.0", "10.0.0.7"}, true},
        {"no address", {}, false},
        {"an unset address", {"0.0.0.0"}, false},
        {"an unset last address", {"10.0.0.7", "0.0.0.0"}, false},
    };
    ASSERT_NE(OpenStart(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The addresses change while the dialog stays open, so the button has to read them at the
        // press and not keep what it found when it opened.
        engine::Network::SetHostAddresses(c.addresses);
        ASSERT_TRUE(Press("ButtonMulti"));
        if (c.opensLocalMenu) {
            auto* multi = player.Top<DialogMultiplayer>();
            ASSERT_NE(multi, nullptr);
            EXPECT_EQ(multi->multiplayerType, DialogMultiplayerType::LOCAL);
            multi->OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
        } else {
            auto* notice = player.Top<DialogConfirmation>();
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(player.TopContent(), L("_DIALOG_CREATEJOIN_CONTENT_NO_INTERNET"));
            notice->OnButtonClicked();
        }
        player.Play(0.6);
        // Both outcomes must return to the same start dialog, because the next case presses the
        // button through the stored pointer.
        ASSERT_EQ(screen()->GetCurrentDialog(), start);
    }
}

TEST_F(StartDialogTest, TwoPlayerPlayIsClickableOnlyOnlineAndNeverUnderAge) {
    engine::Network::SetHostAddresses(std::vector<std::string>{"192.168.1.20"});
    // The button is looked up anew on each call because start changes when the dialog is reopened
    // below.
    auto group = [&]() -> engine::CanvasGroup* {
        auto* multi = player.Find(start, "ButtonMulti");
        return multi ? multi->GetComponent<engine::CanvasGroup>() : nullptr;
    };
    ASSERT_NE(OpenStart(), nullptr);
    // The button follows the connection from frame to frame, so a step is played after each change
    // before the button is judged.
    Step();
    EXPECT_FLOAT_EQ(group()->alpha, 1.0f);
    SetOnline(false);
    Step();
    EXPECT_FALSE(Press("ButtonMulti"));
    SetOnline(true);
    Step();
    ASSERT_TRUE(Press("ButtonMulti"));
    EXPECT_NE(player.Top<DialogMultiplayer>(), nullptr);
    player.Top<DialogMultiplayer>()->OnCloseClicked(
        std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
    start->OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
    player.Play(0.6);

    // The age is set before the dialog opens. The faded alpha of 0.1 is checked without a step in
    // between, so it has to be in place from the opening.
    SetUnderAge();
    ASSERT_NE(OpenStart(), nullptr);
    EXPECT_FLOAT_EQ(group()->alpha, 0.1f);
    for (bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "offline");
        SetOnline(online);
        // Two frames give the per-frame connection check its chance to act. Being online must not
        // bring the button back for an under-age player.
        Step(2);
        EXPECT_FALSE(Press("ButtonMulti"));
        EXPECT_EQ(screen()->GetCurrentDialog(), start);
    }
}

TEST_F(StartDialogTest, TheFlagFollowsTheRomLanguageCodeExactly) {
    struct Case {
        const char* code;
        const char* flag;  // "" for the image left as it was
    };
    // Codes are matched with their case: "EN" picks a flag, while "en" matches none and leaves the
    // image alone.
    const Case cases[] = {{"JP", "jp"}, {"EN", "en"}, {"US", "us"}, {"EU", "eu"}, {"DE", "de"},
                          {"FR", "fr"}, {"ES", "es"}, {"en", ""},   {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        GameConfigs::SetROMLanguageCode(c.code);
        ASSERT_NE(OpenStart(), nullptr);
        // The sprites and the names below are parallel arrays, so a new language has to be added
        // at the same position in both.
        const std::shared_ptr<engine::Sprite> flags[] = {
            start->sprite_jp, start->sprite_en, start->sprite_us, start->sprite_eu,
            start->sprite_de, start->sprite_fr, start->sprite_es};
        const std::string names[] = {"jp", "en", "us", "eu", "de", "fr", "es"};
        std::shared_ptr<engine::Sprite> expected;
        // The expected sprite stays null when no name matches, so an unmatched code requires an
        // image that has no sprite. For "jp" the loop picks the first entry.
        for (size_t i = 0; i < std::size(names); ++i)
            if (names[i] == c.flag) expected = flags[i];
        // The shared pointers are compared, so the image must hold the dialog's own sprite object
        // and not merely one that looks the same.
        EXPECT_EQ(start->_imgGameVersion->sprite, expected);
        start->OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
        player.Play(0.6);
    }
}

TEST_F(StartDialogTest, OfflineTheLoadButtonAsksForTheInternetAndItsRetryChecksAgain) {
    // An under-age player needs no sign-in to load, which leaves the connection as the one thing
    // standing between the press and the slots.
    SetUnderAge();
    PutSave(0, "zero");
    SetOnline(false);
    ASSERT_NE(OpenStart(), nullptr);
    ASSERT_TRUE(Press("ButtonLoad"));
    ASSERT_NE(Question(), nullptr);
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_CONTENT_NO_INTERNET_SIGN_IN_REQUIRED"));
    EXPECT_EQ(Question()->txtButtonNamePositive->text, L("_DIALOG_BUTTON_TRY_AGAIN"));
    EXPECT_TRUE(Question()->CanBeClosedByPhysicalBackBtn());
    EXPECT_EQ(player.CountOpen<DialogSaveLoad>(), 0);

    // Still offline: the same question again.
    Question()->OnButtonYesClicked();
    Step(2);
    ASSERT_NE(Question(), nullptr);
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_CONTENT_NO_INTERNET_SIGN_IN_REQUIRED"));
    // The retry has to close the old question before asking again. A count of 2 would mean that
    // questions pile up with each failed retry.
    EXPECT_EQ(player.CountOpen<Dialog2Buttons>(), 1);

    // Back online, an under-age player goes straight to the slots.
    SetOnline(true);
    Question()->OnButtonYesClicked();
    Step(2);
    auto* slots = player.Top<DialogSaveLoad>();
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(slots->mTitle->text, L("_SAVE_LOAD_LOAD_TITLE"));
    EXPECT_FALSE(slots->mIsSaveMode);
    // Reaching the slots must not have tried a platform sign-in along the way.
    EXPECT_TRUE(platform().CallsNamed("Authenticate").empty());
    EXPECT_EQ(gm()->ModePlay(), PlayingMode::Single);
}

TEST_F(StartDialogTest, ASignedOutPlayerIsAskedToSignInBeforeLoading) {
    PutSave(0, "zero");
    ASSERT_NE(OpenStart(), nullptr);
    ASSERT_TRUE(Press("ButtonLoad"));
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_TITLE_SIGN_IN_REQUIRED"));
    EXPECT_EQ(player.CountOpen<DialogSaveLoad>(), 0);
    Question()->OnButtonNoClicked();
    player.Play(0.6);

    SignIn();
    // Declining left the start dialog open, so the same pointer can be pressed again after the
    // sign-in without reopening it.
    ASSERT_EQ(screen()->GetCurrentDialog(), start);
    ASSERT_TRUE(Press("ButtonLoad"));
    EXPECT_NE(player.Top<DialogSaveLoad>(), nullptr);
}

TEST_F(StartDialogTest, ALoadWaitsForTheRunningSyncAndThenShowsTheSlots) {
    PutSave(1, "one");
    SignIn();
    PutCloudSave("from the other device");
    ASSERT_NE(OpenStart(), nullptr);
    // The hold is set before the press, so the sync that the load waits for is still running when
    // the spinner is checked.
    HoldSync(vh::servers::Scripted::Delay(0.4));
    ASSERT_TRUE(Press("ButtonLoad"));
    ASSERT_NE(player.Top<DialogLoading>(), nullptr);
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_SAVE_SYNCING"));
    // The wait offers no way to cancel; it ends with the sync or with the time-out.
    EXPECT_FALSE(player.Find(player.Top<DialogLoading>(), "ButtonCancel")->activeSelf());
    EXPECT_EQ(player.CountOpen<DialogSaveLoad>(), 0);

    ASSERT_TRUE(Wait([&] { return player.Top<DialogSaveLoad>() != nullptr; }));
    EXPECT_EQ(player.CountOpen<DialogLoading>(), 0);
    auto* slots = player.Top<DialogSaveLoad>();
    EXPECT_EQ(slots->mTitle->text, L("_SAVE_LOAD_LOAD_TITLE"));
    // The cloud's save is there to load.
    EXPECT_EQ(FileOf(0), "from the other device");
    // Slot 0 was empty on the device and was filled by the sync. Its button being clickable shows
    // that the slots were read after the download and not before it.
    EXPECT_TRUE(slots->mListButton[0]->Button()->IsInteractable());
}

TEST_F(StartDialogTest, ASyncTimeOutAsksToTryAgainOrToContinueWithTheLocalSlots) {
    PutSave(1, "one");
    SignIn();
    PutCloudSave("from the other device");
    ASSERT_NE(OpenStart(), nullptr);
    // Without a delay argument the answer does not come within the wait, so the time-out has to
    // end it.
    HoldSync();
    ASSERT_TRUE(Press("ButtonLoad"));
    // The two steps bracket the limit: the spinner is still there at 14.8 s, and at 15.2 s the
    // question has replaced it.
    player.Play(14.8);
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_SAVE_SYNCING"));
    player.Play(0.4);
    ASSERT_NE(player.Top<Dialog2Buttons>(), nullptr);
    ExpectSyncTimeOutQuestion();

    // Trying again waits once more; the server answers this time.
    Question()->OnButtonYesClicked();
    Step();
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_SAVE_SYNCING"));
    ASSERT_TRUE(Wait([&] { return player.Top<DialogSaveLoad>() != nullptr; }));
    EXPECT_EQ(FileOf(0), "from the other device");
    EXPECT_EQ(player.CountOpen<DialogLoading>(), 0);
    player.Top<DialogSaveLoad>()->OnButtonCloseClicked();
    player.Play(0.6);

    // A second time-out, and continuing shows the slots as they are on the device.
    HoldSync();
    ASSERT_TRUE(Press("ButtonLoad"));
    player.Play(15.2);
    ASSERT_EQ(player.TopTitle(), L("_DIALOG_TITLE_SAVE_SYNCING_TIMEOUT"));
    // No means going on without the cloud. The slots open from what is on the device, and slot 1,
    // saved locally at the start, must be usable.
    Question()->OnButtonNoClicked();
    Step();
    auto* slots = player.Top<DialogSaveLoad>();
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(slots->mTitle->text, L("_SAVE_LOAD_LOAD_TITLE"));
    EXPECT_TRUE(slots->mListButton[1]->Button()->IsInteractable());
}

TEST_F(StartDialogTest, ALoadPressDuringAnotherSpinnerIsIgnored) {
    PutSave(0, "zero");
    SignIn();
    ASSERT_NE(OpenStart(), nullptr);
    HoldSync();
    // The backend sign-in's spinner, for example.
    DialogLoading* other = gm()->CreateLoadingDialog("", "signing in", nullptr);
    ASSERT_NE(other, nullptr);
    // The load press looks at this shared pointer to learn that a spinner is up, so creating the
    // dialog is not enough and it is registered here as well.
    GameManager::mLoadingDialog = engine::Ref<DialogLoading>(other);
    // It covers the start dialog: the press comes from a tap that the spinner just beat.
    start->OnLoadButtonClicked("");
    Step(2);
    // One spinner means that the press did not add its own, and the check below shows that the
    // first one is still on top.
    EXPECT_EQ(player.CountOpen<DialogLoading>(), 1);
    EXPECT_EQ(player.CountOpen<DialogSaveLoad>(), 0);
    EXPECT_EQ(screen()->GetCurrentDialog(), other);
    // The pointer is static and outlives the test, so it is cleared to keep later tests from
    // finding a spinner that is gone.
    GameManager::mLoadingDialog = {};
}
