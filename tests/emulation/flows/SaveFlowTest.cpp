// The save flow through the slot dialog in save mode: the offline question, the sign-in and
// token checks, the overwrite question, the spinner, the account's save and upload, and the
// result handed to the opener.
#include <gtest/gtest.h>

#include <optional>

#include "emulation/play/DataGameFlow.h"
#include "emulation/play/DialogSaveLoad.h"
#include "engine/io/Files.h"
#include "framework/Dialog2Buttons.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogLoading.h"
#include "framework/GameConfigs.h"
#include "framework/StringFormat.h"
#include "scenes/SaveLoadTemplates.h"
#include "tests/emulation/flows/FlowsFixture.h"

using namespace flowstest;
namespace be = vh::test::backend;

namespace {

class SaveFlowTest : public FlowsTest {
protected:
    DialogSaveLoad* OpenSave() {
        auto* d = dynamic_cast<DialogSaveLoad*>(
            Open(scenes::SaveLoadTemplates::SlotDialog(), DialogSaveLoad::kSave));
        if (d) d->onSaveCompleted = [this](const std::string& r) { result = r; };
        slots = d;
        return d;
    }
    bool Press(int button) { return player.Press(slots, "Slots/Slot" + std::to_string(button)); }
    Dialog2Buttons* Question() { return player.Top<Dialog2Buttons>(); }

    DialogSaveLoad* slots = nullptr;
    std::optional<std::string> result;
};

}  // namespace

TEST_F(SaveFlowTest, OfflineItAsksOnceAndSavesIntoTheOfflineSlotWithoutAnOverwriteQuestion) {
    PutSave(1, "old save");
    SetOnline(false);
    holdSaves = true;
    ASSERT_NE(OpenSave(), nullptr);
    ASSERT_TRUE(Press(1));
    Step();
    ASSERT_NE(Question(), nullptr);
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_TITLE_SAVE_WITHOUT_INTERNET"));
    EXPECT_EQ(player.TopContent(), L("_DIALOG_CONTENT_SAVE_WITHOUT_INTERNET"));
    EXPECT_EQ(Question()->txtButtonNamePositive->text, L("_DIALOG_BUTTON_OK"));
    EXPECT_EQ(Question()->txtButtonNameNegative->text, L("_DIALOG_BUTTON_CANCEL"));
    EXPECT_TRUE(Question()->btnClose->activeSelf());
    EXPECT_TRUE(Question()->CanBeClosedByPhysicalBackBtn());

    Question()->OnButtonYesClicked();
    Step(3);
    ASSERT_NE(player.Top<DialogLoading>(), nullptr) << "no overwrite question offline";
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_SAVING"));
    EXPECT_FALSE(player.Find(player.Top<DialogLoading>(), "ButtonCancel")->activeSelf());
    EXPECT_FALSE(result.has_value());

    AnswerSave();
    EXPECT_EQ(result, "True");
    EXPECT_EQ(FileOf(-1), "STATE-1:1");
    EXPECT_EQ(FileOf(1), "old save");
    EXPECT_EQ(player.CountOpen<DialogLoading>(), 0);
    EXPECT_EQ(screen()->GetCurrentDialog(), slots) << "the opener decides what comes next";

    // Cancelling the offline question saves nothing.
    ASSERT_TRUE(Press(0));
    Step();
    Question()->OnButtonNoClicked();
    Step(3);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(screen()->GetCurrentDialog(), slots);
}

// With no backend at all (none named in the settings), an adult's save takes the offline path:
// no sign-in is asked for and the save waits in the offline slot for an upload.
TEST_F(SaveFlowTest, WithoutABackendTheSaveTakesTheOfflinePath) {
    engine::Destroy(sdk);
    Step();
    ASSERT_EQ(CorvaneSDK::instance(), nullptr);
    ASSERT_FALSE(AccountManager::IsCloudReachable());
    ASSERT_NE(OpenSave(), nullptr);
    ASSERT_TRUE(Press(0));
    Step();
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_TITLE_SAVE_WITHOUT_INTERNET"));
    Question()->OnButtonYesClicked();
    Step(3);
    EXPECT_EQ(result, "True");
    EXPECT_EQ(FileOf(-1), "STATE-1:1");
    EXPECT_FALSE(store().IsExist(0));
    EXPECT_TRUE(account()->HasLocalSaveForReconnect());
    EXPECT_EQ(screen()->GetCurrentDialog(), slots) << "nothing asks for a sign-in";
}

TEST_F(SaveFlowTest, ASignedOutPlayerIsAskedToSignInAndNothingIsSaved) {
    ASSERT_NE(OpenSave(), nullptr);
    ASSERT_TRUE(Press(0));
    Step(3);
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_TITLE_SIGN_IN_REQUIRED"));
    Question()->OnButtonNoClicked();
    Step(3);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(screen()->GetCurrentDialog(), slots);
    EXPECT_FALSE(result.has_value());
}

TEST_F(SaveFlowTest, UnderAgeItSkipsTheSignInAndAsksBeforeOverwritingTheTitlesSlot) {
    SetUnderAge();
    // The second title: its first button is slot 3.
    GameConfigs::SetIndexGame(1);
    PutSave(3, "old save");
    ASSERT_NE(OpenSave(), nullptr);
    ASSERT_TRUE(Press(0));
    Step(2);
    ASSERT_NE(Question(), nullptr);
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_TITLE_SAVE_CONFIRMATION"));
    EXPECT_EQ(player.TopContent(), StringFormat(L("_DIALOG_CONTENT_SAVE_CONFIRMATION"), 1));
    EXPECT_EQ(Question()->dataString, R"({"slot":"0"})");
    EXPECT_EQ(Question()->txtButtonNamePositive->text, L("_DIALOG_BUTTON_SAVE"));
    EXPECT_FALSE(Question()->forceCloseAllDialogsWhenClose);

    // Closing the question leaves the slot dialog open and saves nothing.
    Question()->OnCloseAllDialog();
    Step(3);
    EXPECT_EQ(screen()->GetCurrentDialog(), slots);
    EXPECT_EQ(saves, 0);

    ASSERT_TRUE(Press(0));
    Step(2);
    Question()->OnButtonYesClicked();
    Step(3);
    EXPECT_EQ(result, "True");
    EXPECT_EQ(FileOf(3), "STATE3:1");
    EXPECT_TRUE(platform().CallsNamed("Authenticate").empty());
}

TEST_F(SaveFlowTest, AnExpiredTokenStartsASilentSignInAndTheNextPressStartsOverWithItsSlot) {
    SignIn();
    PutSave(0, "zero");
    PutSave(1, "one");
    // The server's clock is past the token's expiry.
    backend->SetServerTimeMs(kStartMs + 40LL * 86400000);
    platform().ClearCalls();
    ASSERT_NE(OpenSave(), nullptr);
    ASSERT_TRUE(Press(0));
    ASSERT_TRUE(Wait([&] { return platform().CountOf("Authenticate") > 0; }));
    EXPECT_EQ(platform().CallsNamed("Authenticate")[0].args[0], "silent");
    player.Play(0.5);
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(player.CountOpen<DialogSaveLoad>(), 1);

    // The clock is right again: the next press goes its own way (slot 2, empty: no question).
    backend->SetServerTimeMs(kStartMs);
    ASSERT_TRUE(Settle());
    // The silent sign-in that the expiry started ends with its confirmation.
    ASSERT_TRUE(Wait([&] { return player.Top<DialogConfirmation>() != nullptr; }));
    player.Top<DialogConfirmation>()->OnButtonClicked();
    // The sign-in's save sync may still hold its spinner over the slots on a busy machine.
    ASSERT_TRUE(player.WaitUntil(
        [&] { return screen()->GetCurrentDialog() == slots && !account()->IsSaveSyncing(); }, 15))
        << "on top: " << player.TopTitle();
    player.Play(0.6);  // past the closed dialog's 0.5 s
    ASSERT_TRUE(Press(2));
    ASSERT_TRUE(Wait([&] { return result.has_value(); }));
    EXPECT_EQ(result, "True");
    EXPECT_EQ(account()->SaveSlotIndex(), 2);
    EXPECT_EQ(FileOf(0), "zero");
}

TEST_F(SaveFlowTest, ASignedInSaveAnswersAfterItsUploadAndLeavesNoSpinner) {
    SignIn();
    ASSERT_NE(OpenSave(), nullptr);
    ASSERT_TRUE(Press(0));
    ASSERT_TRUE(Wait([&] { return player.Top<DialogLoading>() != nullptr; }));
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(result.has_value()) << "the answer waits for the upload";
    ASSERT_TRUE(Wait([&] { return result.has_value(); }));
    EXPECT_EQ(result, "True");
    auto cells = backend->Cells(Player());
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].file, engine::Files::ReadText(store().GetSlotPath(0)));
    EXPECT_EQ(FileOf(0), "STATE0:1");
    EXPECT_EQ(player.CountOpen<DialogLoading>(), 0);
    EXPECT_EQ(screen()->GetCurrentDialog(), slots);

    // Into the now filled slot: the overwrite question first.
    result.reset();
    ASSERT_TRUE(Press(0));
    ASSERT_TRUE(Wait([&] { return Question() != nullptr; }));
    EXPECT_EQ(player.TopContent(), StringFormat(L("_DIALOG_CONTENT_SAVE_CONFIRMATION"), 1));
}

TEST_F(SaveFlowTest, AFailedSaveReachesTheOpenerAsFalse) {
    SetUnderAge();
    coreWrites = false;
    ASSERT_NE(OpenSave(), nullptr);
    ASSERT_TRUE(Press(2));
    Step(4);
    EXPECT_EQ(result, "False");
    EXPECT_EQ(player.CountOpen<DialogLoading>(), 0);
}

TEST_F(SaveFlowTest, ASpinnerOfAnotherStepIsClosedWithTheSavesAnswer) {
    SetUnderAge();
    holdSaves = true;
    ASSERT_NE(OpenSave(), nullptr);
    ASSERT_TRUE(Press(2));
    Step(4);
    ASSERT_NE(player.Top<DialogLoading>(), nullptr);
    // Another step's spinner comes up over the save's own and covers it.
    gm()->CreateLoadingDialog("", "another step", nullptr);
    EXPECT_EQ(player.CountOpen<DialogLoading>(), 2);
    AnswerSave();
    EXPECT_EQ(result, "True");
    Step(2);  // uncovered, the save's spinner closes on its next frame
    EXPECT_EQ(player.CountOpen<DialogLoading>(), 0);
    EXPECT_EQ(screen()->GetCurrentDialog(), slots);
}
