// The slot dialog: faces and dates of the slots in each mode, the second title's slots, live
// save times, the refresh after being covered, and the cloud-mode control.
#include <gtest/gtest.h>

#include "emulation/play/ButtonSaveSlot.h"
#include "emulation/play/DialogSaveLoad.h"
#include "engine/core/Clock.h"
#include "framework/Dialog2Buttons.h"
#include "framework/GameConfigs.h"
#include "framework/MyTime.h"
#include "scenes/SaveLoadTemplates.h"
#include "tests/emulation/flows/FlowsFixture.h"

using namespace flowstest;

namespace {

// 2026-03-04 05:06:07 UTC
constexpr int64_t kSaveTime = 1772600767000LL;

// Each test opens the dialog through OpenSlots, reads the slot buttons through Face and Clickable,
// and drives saves and sign-in through the base fixture. The helpers work on public members, so a
// test can check a button's look and its clickability apart from each other.
class SlotDialogTest : public FlowsTest {
protected:
    // The cast gives null when what opened is not a slot dialog, so callers assert on the result
    // before touching any member.
    DialogSaveLoad* OpenSlots(const std::string& mode) {
        return dynamic_cast<DialogSaveLoad*>(Open(scenes::SaveLoadTemplates::SlotDialog(), mode));
    }
    // Which face a button shows.
    static std::string Face(ButtonSaveSlot* b) {
        // The names are joined in a fixed order, each with a trailing space that is cut at the
        // end: enable plus content gives "enable content ", then "enable content". The empty check
        // guards pop_back, which must not run on an empty string when no face is active.
        std::string f;
        if (b->mObjNew->activeSelf()) f += "new ";
        if (b->mObjEnable->activeSelf()) f += "enable ";
        if (b->mObjDisable->activeSelf()) f += "disable ";
        if (b->mObjContent->activeSelf()) f += "content ";
        if (!f.empty()) f.pop_back();
        return f;
    }
    static bool Clickable(ButtonSaveSlot* b) { return b->Button()->IsInteractable(); }
};

}  // namespace

TEST_F(SlotDialogTest, LoadModeOffersOnlyFilledSlotsWithTheirLocalDates) {
    // The offset is fixed because the expected dates are literal text. At two hours ahead,
    // 05:06:07 UTC shows as 07:06:07, and the second save, 61 seconds later, shows as 07:07:08.
    engine::SetLocalUtcOffsetOverride(2 * 3600);
    PutSave(0, "zero", kSaveTime);
    PutSave(2, "two", kSaveTime + 61000);
    auto* dialog = OpenSlots("load");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->mTitle->text, L("_SAVE_LOAD_LOAD_TITLE"));
    EXPECT_FALSE(dialog->multiLanguageROMInfo->activeSelf());
    ASSERT_EQ(dialog->mListButton.size(), 3u);
    auto* b0 = dialog->mListButton[0].get();
    auto* b1 = dialog->mListButton[1].get();
    auto* b2 = dialog->mListButton[2].get();
    EXPECT_EQ(Face(b0), "enable content");
    // In load mode an empty slot has nothing to offer, so it shows the disabled face and takes no
    // click, unlike in save mode, where it shows "new".
    EXPECT_EQ(Face(b1), "disable");
    EXPECT_EQ(Face(b2), "enable content");
    EXPECT_TRUE(Clickable(b0));
    EXPECT_FALSE(Clickable(b1));
    EXPECT_TRUE(Clickable(b2));
    EXPECT_EQ(b0->mTxtGame->text, "SLOT 1");
    EXPECT_EQ(b2->mTxtGame->text, "SLOT 3");
    EXPECT_EQ(b0->mTxtDate->text, "04/03/2026 07:06:07");
    EXPECT_EQ(b2->mTxtDate->text, "04/03/2026 07:07:08");
    EXPECT_FLOAT_EQ(b0->mTxtDate->color.a, 1.0f);
    EXPECT_FALSE(b0->mTxtLanguage->gameObject()->activeSelf());
    EXPECT_FALSE(b0->mTxtCheat->gameObject()->activeSelf());
}

TEST_F(SlotDialogTest, SaveAndUploadModesOfferEverySlot) {
    PutSave(1, "one", kSaveTime);
    // Both modes must give the same result, including the same title text, so one body checks them
    // in turn. Slot 1 is the filled one between two empty ones.
    for (const char* mode : {"save", "uploadLocalSave"}) {
        SCOPED_TRACE(mode);
        auto* dialog = OpenSlots(mode);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->mIsSaveMode);
        EXPECT_EQ(dialog->mTitle->text, L("_SAVE_LOAD_SAVE_TITLE"));
        EXPECT_EQ(Face(dialog->mListButton[0].get()), "new");
        EXPECT_FALSE(dialog->mListButton[0]->mObjIcon->activeSelf());
        EXPECT_EQ(Face(dialog->mListButton[1].get()), "enable content");
        EXPECT_EQ(Face(dialog->mListButton[2].get()), "new");
        for (auto& b : dialog->mListButton) EXPECT_TRUE(Clickable(b.get()));
        // The dialog is closed and 0.6 s played before the next mode opens its own, so the passes
        // do not overlap.
        dialog->OnButtonCloseClicked();
        player.Play(0.6);
    }
}

TEST_F(SlotDialogTest, TheSecondTitleShowsItsOwnSlotsAndFollowsSaveTimesAtOnce) {
    // The index is set before opening because it decides which slots the three buttons stand for.
    // With index 1 they are slots 3, 4 and 5, so the save in slot 4 belongs to the middle button.
    GameConfigs::SetIndexGame(1);
    PutSave(4, "four", kSaveTime);
    PutSave(1, "first title", kSaveTime);  // another title's slot: not shown
    auto* dialog = OpenSlots("load");
    ASSERT_NE(dialog, nullptr);
    auto* b0 = dialog->mListButton[0].get();
    auto* b1 = dialog->mListButton[1].get();
    EXPECT_EQ(Face(b0), "disable");
    EXPECT_EQ(Face(b1), "enable content");
    // The labels count from 1 within the title: slots 3 to 5 read SLOT 1 to SLOT 3, not SLOT 4 to
    // SLOT 6.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dialog->mListButton[i]->mTxtGame->text, "SLOT " + std::to_string(i + 1));

    // A save time written while the dialog shows: the date follows, the faces stay.
    const std::string before = b1->mTxtDate->text;
    // No frame runs between this write and the checks, so the text has to change within the call.
    // It also ties the middle button to slot 4: slot 1 was saved with the same time, so the date
    // alone could not tell the two apart before.
    store().SetSlotModifyTime(4, kSaveTime + 3600000);
    EXPECT_NE(b1->mTxtDate->text, before);
    // The expected text goes through the same local-time conversion and format as the button, so
    // the check holds in whatever time zone is in force.
    EXPECT_EQ(b1->mTxtDate->text, MyTime::GetTimeSinceUnixEpoch(kSaveTime + 3600000)
                                      .ToLocalTime()
                                      .ToString(ButtonSaveSlot::kDateFormat));
    // Slot 3 is the first button's slot. It is filled now, yet the button keeps the face it got
    // when the dialog opened.
    PutSave(3, "three", kSaveTime);
    EXPECT_EQ(Face(b0), "disable");  // faces change only with a refresh
}

TEST_F(SlotDialogTest, CoveredAndUncoveredItRefreshesItsSlots) {
    auto* dialog = OpenSlots("load");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Face(dialog->mListButton[0].get()), "disable");
    // A question covers the dialog; a save lands meanwhile.
    gm()->CreateYesNoDialog("", "Question", "", "Yes", "No", nullptr, nullptr, true, true, nullptr);
    EXPECT_TRUE(dialog->WasDisabled());
    PutSave(0, "zero", kSaveTime);
    // Answering No removes the question and uncovers the dialog. No frame is played afterwards, so
    // the refresh has to happen as part of the uncovering.
    player.Top<Dialog2Buttons>()->OnButtonNoClicked();
    EXPECT_EQ(screen()->GetCurrentDialog(), dialog);
    EXPECT_FALSE(dialog->WasDisabled());
    EXPECT_EQ(Face(dialog->mListButton[0].get()), "enable content");
}

TEST_F(SlotDialogTest, TheCloudControlTogglesWhenSignedInAndAsksForASignInOtherwise) {
    auto* dialog = OpenSlots("save");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->mCloudModeOn->gameObject()->activeSelf());  // signed out
    ASSERT_TRUE(player.Press(dialog, "ButtonCloud"));
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_TITLE_SIGN_IN_REQUIRED"));
    // The sign-in question takes the slot dialog's place instead of lying over it. The old pointer
    // is therefore not used again, and the dialog is opened anew after the sign-in.
    EXPECT_EQ(player.CountOpen<DialogSaveLoad>(), 0);
    player.Top<Dialog2Buttons>()->OnButtonNoClicked();
    player.Play(0.6);

    SignIn();
    dialog = OpenSlots("save");
    ASSERT_NE(dialog, nullptr);
    // Signing in leaves cloud saving on, so the first press below turns it off and the second
    // turns it on again. The indicator must agree with the account after each press.
    ASSERT_TRUE(account()->IsCloudSave());
    EXPECT_TRUE(dialog->mCloudModeOn->gameObject()->activeSelf());
    ASSERT_TRUE(player.Press(dialog, "ButtonCloud"));
    EXPECT_FALSE(account()->IsCloudSave());
    EXPECT_FALSE(dialog->mCloudModeOn->gameObject()->activeSelf());
    ASSERT_TRUE(player.Press(dialog, "ButtonCloud"));
    EXPECT_TRUE(account()->IsCloudSave());
    EXPECT_TRUE(dialog->mCloudModeOn->gameObject()->activeSelf());
    // When signed in, the toggle works in place: the same dialog stays on top and no question
    // appears.
    EXPECT_EQ(screen()->GetCurrentDialog(), dialog);
}

TEST_F(SlotDialogTest, TheInfoControlExplainsTheGameVersions) {
    auto* dialog = OpenSlots("load");
    ASSERT_NE(dialog, nullptr);
    // The handler is called directly, so this checks what it opens and not whether the control can
    // be reached in load mode.
    dialog->OnMultiLanguageInfoButtonPressed();
    EXPECT_EQ(player.TopContent(), L("_MULTI_GAME_VERSION_DETAILS"));
}
