// The slot dialog's load and upload modes and its spinner while the account syncs cloud
// saves: loading a slot into a new game with the checks on the way, uploading the offline save
// into a slot, and the sync's time-out and failure questions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulation/play/ButtonSaveSlot.h"
#include "emulation/play/DialogSaveLoad.h"
#include "emulation/play/DialogStartGame.h"
#include "engine/io/Files.h"
#include "framework/Dialog2Buttons.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogLoading.h"
#include "framework/GameConfigs.h"
#include "framework/MyTime.h"
#include "framework/StringFormat.h"
#include "scenes/MainMenu.h"
#include "scenes/SaveLoadTemplates.h"
#include "tests/emulation/flows/FlowsFixture.h"

using namespace flowstest;
namespace be = vh::test::backend;
using vh::servers::Scripted;

namespace {

// 2026-03-04 05:06:07 UTC
constexpr int64_t kSaveTime = 1772600767000LL;

// Shared base for the slot dialog tests. Press, Slot and the face checks work on `slots`, so a
// test must open the dialog, or set the pointer itself, before using them.
class SlotFlowsTest : public GameStartsTest {
protected:
    // The mode string is the dialog's data: these tests use "load", "save" and "uploadLocalSave".
    // The result is null if the dialog did not open or is of another type.
    DialogSaveLoad* OpenSlots(const std::string& mode) {
        slots = dynamic_cast<DialogSaveLoad*>(Open(scenes::SaveLoadTemplates::SlotDialog(), mode));
        return slots;
    }
    // Buttons count from 0 within the selected title, unlike store slots: button 0 of title 1
    // stands for slot 3.
    bool Press(int button) { return player.Press(slots, "Slots/Slot" + std::to_string(button)); }
    Dialog2Buttons* Question() { return player.Top<Dialog2Buttons>(); }
    ButtonSaveSlot* Slot(int button) { return slots->mListButton[button].get(); }
    // Reduces the slot's active objects to one word. "new" is tested first and so wins over the
    // others; "?" means that no known combination is active, which makes a failed comparison
    // readable.
    static std::string Face(ButtonSaveSlot* b) {
        if (b->mObjNew->activeSelf()) return "new";
        if (b->mObjEnable->activeSelf() && b->mObjContent->activeSelf()) return "filled";
        if (b->mObjDisable->activeSelf()) return "empty";
        return "?";
    }

    DialogSaveLoad* slots = nullptr;
};

// The three names add nothing to the fixture; they group the tests by load, upload and sync in the
// results.
class LoadFlowTest : public SlotFlowsTest {};
class UploadFlowTest : public SlotFlowsTest {};
class SyncSpinnerTest : public SlotFlowsTest {};

}  // namespace

// ---- load

TEST_F(LoadFlowTest, FromTheStartDialogAFilledSlotStartsTheGameFromItsState) {
    SignIn();
    // Slot 1 is filled after the sign-in has finished its sync, and with cheats on, so the flag
    // can be followed into the start.
    PutSave(1, "one", kSaveTime, "EN", /*cheat=*/true);
    ASSERT_TRUE(player.Press(menu(), kStartButton));
    auto* start = player.Top<DialogStartGame>();
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(player.Press(start, "ButtonLoad"));
    slots = player.Top<DialogSaveLoad>();
    ASSERT_NE(slots, nullptr);
    EXPECT_FALSE(Press(0)) << "an empty slot cannot be loaded";
    ASSERT_TRUE(Press(1));
    ASSERT_TRUE(WaitForStart());
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].path, store().GetSlotPath(1));
    EXPECT_TRUE(starts[0].cheat);
    EXPECT_EQ(starts[0].mode, PlayingMode::Single);
    EXPECT_EQ(menu(), nullptr) << "the main menu has gone with its dialogs";
}

// The account is under age and never signs in here, yet each load goes through; the last check
// confirms that no sign-in was even attempted.
TEST_F(LoadFlowTest, UnderAgeTheButtonLoadsTheSlotOfTheSelectedTitle) {
    SetUnderAge();
    struct Case {
        int title;
        int button;
        int slot;
    };
    // The slot is title * 3 + button: title 1 with button 0 gives 3, and title 2 with button 1
    // gives 2 * 3 + 1 = 7.
    for (const Case c : {Case{0, 2, 2}, Case{1, 0, 3}, Case{2, 1, 7}}) {
        SCOPED_TRACE("title " + std::to_string(c.title) + " button " + std::to_string(c.button));
        // A start replaces the main menu, so every round after the first has to load it again
        // before a dialog can open.
        if (!menu()) {
            world().LoadSceneNow(scenes::kMainMenuScene);
            Step();
        }
        // Without this, the wait below would be satisfied at once by the previous round's start.
        starts.clear();
        GameConfigs::SetIndexGame(c.title);
        PutSave(c.slot, "save");
        ASSERT_NE(OpenSlots("load"), nullptr);
        ASSERT_TRUE(Press(c.button));
        ASSERT_TRUE(WaitForStart());
        EXPECT_EQ(starts[0].path, store().GetSlotPath(c.slot));
        EXPECT_FALSE(starts[0].cheat);
        player.Play(0.6);  // the curtain lifts
    }
    EXPECT_TRUE(platform().CallsNamed("Authenticate").empty());
}

TEST_F(LoadFlowTest, SignedOutOrOfflineNothingLoadsAndTheRetryChecksAgain) {
    PutSave(0, "zero");
    ASSERT_NE(OpenSlots("load"), nullptr);
    ASSERT_TRUE(Press(0));
    Step(2);
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_TITLE_SIGN_IN_REQUIRED"));
    Question()->OnButtonNoClicked();
    player.Play(0.6);
    EXPECT_TRUE(starts.empty());

    // Being offline is reported ahead of being signed out: the player is still signed out here,
    // but the question is now the one about the connection.
    SetOnline(false);
    ASSERT_TRUE(Press(0));
    Step(2);
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_CONTENT_NO_INTERNET_SIGN_IN_REQUIRED"));
    EXPECT_EQ(Question()->txtButtonNamePositive->text, L("_DIALOG_BUTTON_TRY_AGAIN"));
    // Still offline: the retry asks again.
    Question()->OnButtonYesClicked();
    Step(2);
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_CONTENT_NO_INTERNET_SIGN_IN_REQUIRED"));
    // The retry leaves one question open, so repeated attempts do not stack dialogs.
    EXPECT_EQ(player.CountOpen<Dialog2Buttons>(), 1);

    // Online and signed in, the retry loads.
    SetOnline(true);
    Question()->OnButtonNoClicked();
    player.Play(0.6);
    SignIn();
    // The connection drops after the sign-in, so the press raises the question once more. Going
    // online before answering lets the retry itself start the game, with no second press on the
    // slot.
    SetOnline(false);
    ASSERT_TRUE(Press(0));
    Step(2);
    SetOnline(true);
    Question()->OnButtonYesClicked();
    ASSERT_TRUE(WaitForStart());
    EXPECT_EQ(starts[0].path, store().GetSlotPath(0));
}

TEST_F(LoadFlowTest, AnExpiredTokenStartsASilentSignInAndLoadsNothing) {
    SignIn();
    PutSave(0, "zero");
    // The clock moves after the sign-in, so the token was issued 40 days earlier from the server's
    // view. That is 3,456,000,000 ms, beyond a 32-bit int, hence the LL.
    backend->SetServerTimeMs(kStartMs + 40LL * 86400000);
    // Clears the calls of the first sign-in, so the count below can rise only through the press.
    platform().ClearCalls();
    ASSERT_NE(OpenSlots("load"), nullptr);
    ASSERT_TRUE(Press(0));
    ASSERT_TRUE(Wait([&] { return platform().CountOf("Authenticate") > 0; }));
    EXPECT_EQ(platform().CallsNamed("Authenticate")[0].args[0], "silent");
    player.Play(0.6);
    EXPECT_TRUE(starts.empty());

    // Signed in again, the next press loads.
    backend->SetServerTimeMs(kStartMs);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Wait([&] { return player.Top<DialogConfirmation>() != nullptr; }));
    player.Top<DialogConfirmation>()->OnButtonClicked();
    // The sign-in's save sync may still hold its spinner over the slots on a busy machine.
    ASSERT_TRUE(player.WaitUntil(
        [&] { return screen()->GetCurrentDialog() == slots && !account()->IsSaveSyncing(); }, 15))
        << "on top: " << player.TopTitle();
    player.Play(0.6);  // past the closed dialog's 0.5 s
    ASSERT_TRUE(Press(0));
    ASSERT_TRUE(WaitForStart());
    EXPECT_EQ(starts[0].path, store().GetSlotPath(0));
}

// ---- upload

TEST_F(UploadFlowTest, TheOfflineSaveGoesIntoAnEmptySlotWithoutAQuestion) {
    SignIn();
    // Slot -1 is where the offline save lives, outside the numbered slots of the titles. The flag
    // set next is what marks it as waiting for a transfer.
    PutSave(-1, "played offline", kSaveTime, "EN");
    account()->SetHasLocalSaveForReconnect(true);
    // As the menu's transfer prompt leaves it, whose OK opens these slots.
    account()->IsReadyToPromptForCloudSaveTransfer = false;
    ASSERT_NE(OpenSlots("uploadLocalSave"), nullptr);
    // In upload mode an empty slot is a valid target and shows "new", whereas load mode shows it
    // as "empty" and refuses the press.
    EXPECT_EQ(Face(Slot(2)), "new");
    ASSERT_TRUE(Press(2));
    Step(3);
    ASSERT_NE(player.Top<DialogLoading>(), nullptr) << "no question over an empty slot";
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_SAVING"));
    // The cancel button is hidden, so the player cannot break off the transfer halfway.
    EXPECT_FALSE(player.Find(player.Top<DialogLoading>(), "ButtonCancel")->activeSelf());

    ASSERT_TRUE(Wait([&] { return player.CountOpen<DialogLoading>() == 0; }));
    Step(2);
    auto cells = backend->Cells(Player());
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].file, "played offline");
    EXPECT_EQ(FileOf(2), "played offline");
    // The flag drops once the transfer has succeeded, which ends the offer of the offline save.
    EXPECT_FALSE(account()->HasLocalSaveForReconnect());
    EXPECT_EQ(screen()->GetCurrentDialog(), slots);
    EXPECT_EQ(Face(Slot(2)), "filled");
    // The cell keeps the offline save's time, and the slot shows it.
    EXPECT_EQ(cells[0].dateUpdate, vh::servers::StudioBackend::FormatDate(kSaveTime));
    EXPECT_EQ(Slot(2)->mTxtDate->text,
              MyTime::GetTimeSinceUnixEpoch(kSaveTime).ToLocalTime().ToString(
                  ButtonSaveSlot::kDateFormat));
}

TEST_F(UploadFlowTest, OverAFilledSlotItAsksFirst) {
    SignIn();
    PutSave(0, "older save");
    PutSave(-1, "played offline");
    account()->SetHasLocalSaveForReconnect(true);
    // As the menu's transfer prompt leaves it, whose OK opens these slots.
    account()->IsReadyToPromptForCloudSaveTransfer = false;
    ASSERT_NE(OpenSlots("uploadLocalSave"), nullptr);
    ASSERT_TRUE(Press(0));
    Step(2);
    ASSERT_NE(Question(), nullptr);
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_TITLE_SAVE_CONFIRMATION"));
    // The text counts slots from 1 while the data below keeps the index from 0, so button 0 reads
    // as slot 1 and travels as "0".
    EXPECT_EQ(player.TopContent(), StringFormat(L("_DIALOG_CONTENT_SAVE_CONFIRMATION"), 1));
    EXPECT_EQ(Question()->dataString, R"({"slot":"0"})");
    // Answering the question must not close the slot dialog beneath it, which the player returns
    // to either way.
    EXPECT_FALSE(Question()->forceCloseAllDialogsWhenClose);

    // Cancelled: nothing moves.
    Question()->OnButtonNoClicked();
    player.Play(0.6);
    EXPECT_EQ(screen()->GetCurrentDialog(), slots);
    // The older save was put on disk only, so an empty cell list proves that cancelling uploaded
    // nothing.
    EXPECT_TRUE(backend->Cells(Player()).empty());
    EXPECT_EQ(FileOf(0), "older save");
    EXPECT_TRUE(account()->HasLocalSaveForReconnect());

    ASSERT_TRUE(Press(0));
    Step(2);
    Question()->OnButtonYesClicked();
    // The cleared flag marks the end of the transfer, so the slot file and the cell are checked
    // after it.
    ASSERT_TRUE(Wait([&] { return !account()->HasLocalSaveForReconnect(); }));
    EXPECT_EQ(FileOf(0), "played offline");
    ASSERT_EQ(backend->Cells(Player()).size(), 1u);
    EXPECT_EQ(backend->Cells(Player())[0].file, "played offline");
    Step(2);
    EXPECT_EQ(player.CountOpen<DialogLoading>(), 0);
    EXPECT_EQ(screen()->GetCurrentDialog(), slots);
}

TEST_F(UploadFlowTest, AFailedUploadKeepsTheSlotAndTheOfflineSaveOnOffer) {
    SignIn();
    PutSave(1, "older save");
    PutSave(-1, "played offline");
    account()->SetHasLocalSaveForReconnect(true);
    // The header upload is answered with an error, so the transfer fails after the player has
    // agreed to overwrite the slot.
    backend->Script(be::kUploadHeader, Scripted::HttpError(500), -1);
    // As the menu's transfer prompt leaves it, whose OK opens these slots.
    account()->IsReadyToPromptForCloudSaveTransfer = false;
    ASSERT_NE(OpenSlots("uploadLocalSave"), nullptr);
    ASSERT_TRUE(Press(1));
    Step(2);
    Question()->OnButtonYesClicked();
    // Waits for at least one request rather than an exact number, so the test does not depend on
    // how often the upload is retried.
    ASSERT_TRUE(Wait([&] { return backend->Requests(be::kUploadHeader).size() >= 1; }));
    ASSERT_TRUE(Settle());
    Step(2);
    EXPECT_EQ(player.CountOpen<DialogLoading>(), 0);
    EXPECT_EQ(screen()->GetCurrentDialog(), slots);
    // The local slot is not overwritten ahead of a successful upload: after the failure it still
    // holds its old bytes.
    EXPECT_EQ(FileOf(1), "older save");
    EXPECT_EQ(Face(Slot(1)), "filled");
    // The offline save was not transferred: the main menu still offers it.
    EXPECT_EQ(FileOf(-1), "played offline");
    EXPECT_TRUE(account()->HasLocalSaveForReconnect());
}

// ---- the spinner while the account syncs

TEST_F(SyncSpinnerTest, ASyncTimeOutAsksToTryAgainAndASuccessfulRetryRefreshesTheSlots) {
    SignIn();
    // The cloud save is added after the sign-in's sync has ended, so it can reach the slots only
    // through the sync started next.
    PutCloudSave("from the other device");
    HoldSync();
    ASSERT_NE(OpenSlots("load"), nullptr);
    Step();
    ASSERT_NE(player.Top<DialogLoading>(), nullptr) << "the spinner from the first frame";
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_SAVE_SYNCING"));
    EXPECT_FALSE(player.Find(player.Top<DialogLoading>(), "ButtonCancel")->activeSelf());
    // The two plays bracket a limit of about 15 seconds: at 14.8 the spinner is still up, and 0.4
    // later, at 15.2, the question has replaced it.
    player.Play(14.8);
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_SAVE_SYNCING"));
    player.Play(0.4);
    ASSERT_NE(player.Top<Dialog2Buttons>(), nullptr);
    ExpectSyncTimeOutQuestion();

    Question()->OnButtonYesClicked();
    Step();
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_SAVE_SYNCING"));
    // The held answer was used up by the first sync, so the retry's list request is answered at
    // once and the spinner closes by itself.
    ASSERT_TRUE(Wait([&] { return screen()->GetCurrentDialog() == slots; }));
    EXPECT_EQ(player.CountOpen<DialogLoading>(), 0);
    EXPECT_EQ(FileOf(0), "from the other device");
    EXPECT_EQ(Face(Slot(0)), "filled");
    EXPECT_EQ(Face(Slot(1)), "empty");
}

// Both ways a sync can end badly lead to the same result when the player continues: the dialog
// stays usable and shows the local slots without the cloud save.
TEST_F(SyncSpinnerTest, ContinuingAfterATimeOutOrAnErrorLeavesTheSlotsAsTheyAre) {
    struct Case {
        const char* name;
        double seconds;  // until the question
        const char* title;
        const char* content;
    };
    Scripted failing = Scripted::HttpError(500);
    // The short delay keeps the sync running long enough for the spinner to be seen before the
    // error arrives.
    failing.delaySeconds = 0.2;
    const Case cases[] = {
        {"time-out", 15.2, "_DIALOG_TITLE_SAVE_SYNCING_TIMEOUT",
         "_DIALOG_CONTENT_SAVE_SYNCING_TIMEOUT"},
        {"error", 0, "_DIALOG_TITLE_SAVE_SYNCING_ERROR", "_DIALOG_CONTENT_SAVE_SYNCING_ERROR"},
    };
    SignIn();
    PutSave(1, "one", kSaveTime);
    PutCloudSave("from the other device");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A positive time selects the held answer and is played through to pass the limit; 0
        // selects the failing answer, whose question comes without a long wait.
        HoldSync(c.seconds > 0 ? Scripted::Delay(5) : failing);
        ASSERT_NE(OpenSlots("save"), nullptr);
        Step();
        ASSERT_EQ(player.TopTitle(), L("_DIALOG_SAVE_SYNCING"));
        if (c.seconds > 0) player.Play(c.seconds);
        ASSERT_TRUE(Wait([&] { return Question() != nullptr; }));
        EXPECT_EQ(player.TopTitle(), L(c.title));
        EXPECT_EQ(player.TopContent(), L(c.content));
        Question()->OnButtonNoClicked();
        // A full second gives an unwanted second spinner the time to show up before the check.
        player.Play(1);
        EXPECT_EQ(screen()->GetCurrentDialog(), slots) << "no new spinner";
        // Slot 0 stays free although the cloud has a save for it, since neither sync completed.
        // Save mode shows a free slot as "new".
        EXPECT_EQ(Face(Slot(0)), "new");
        EXPECT_EQ(Face(Slot(1)), "filled");
        EXPECT_EQ(FileOf(0), "<none>");
        // The dialog is closed so that the next case opens its own over a fresh sync.
        slots->OnButtonCloseClicked();
        player.Play(0.6);
    }
}
