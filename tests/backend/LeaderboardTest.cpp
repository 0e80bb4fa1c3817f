// The leaderboard dialog and the social dialog over the platform's scores.
#include <gtest/gtest.h>

#include "backend/DialogLeaderBoards.h"
#include "backend/DialogSocial.h"
#include "backend/LeaderboardUserController.h"
#include "backend/PlayerLeaderboards.h"
#include "backend/TapButtonController.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "framework/DialogOpener.h"
#include "scenes/AccountTemplates.h"
#include "tests/backend/AccountFixture.h"

using namespace vh::test;
using Entry = platform::sdk::RecordingGameServices::BoardEntry;

namespace {

// The tests fill the platform's recorded board, open a dialog on it and then look at two sides:
// the rows that the dialog built, and the arguments of the score requests that it sent. Entries
// must be added before the answers are given, or the dialog will not show them.
class LeaderboardTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        platform().SetAuthenticated(true);
        // The signed-in user's ID, so that a test can put the player's own entry on the board.
        // Without such an entry the player counts as not ranked.
        me = platform().localUser().id;
    }

    // `n` other players with falling scores (the best 1000), on the daily board.
    void AddPlayers(int n, bool friends = false, int daysAgo = 0) {
        // Scores fall by one from 1000, so the order on the board is that of the IDs: u1 has 1000,
        // u2 has 999. A second call starts at u1 again.
        for (int i = 0; i < n; ++i)
            platform().AddScore({"u" + std::to_string(i + 1), "User " + std::to_string(i + 1),
                                 1000 - i, friends, daysAgo});
    }
    DialogLeaderBoards* OpenBoard() {
        // The cast gives null if the template builds another dialog, which the tests catch with
        // ASSERT_TRUE.
        auto* d = gm()->DIALOG_OPENER()->OpenDialog(scenes::AccountTemplates::LeaderBoards(), "");
        return dynamic_cast<DialogLeaderBoards*>(d);
    }
    DialogSocial* OpenSocial() {
        auto* d = gm()->DIALOG_OPENER()->OpenDialog(scenes::AccountTemplates::Social(), "");
        return dynamic_cast<DialogSocial*>(d);
    }
    // Live rows under a list (rows being destroyed are gone a frame later).
    std::vector<engine::GameObject*> Rows(engine::GameObject* list) {
        std::vector<engine::GameObject*> out;
        for (auto* c : list->children())
            if (c->activeSelf()) out.push_back(c);
        return out;
    }
    std::vector<std::string> RankTexts(DialogLeaderBoards* d) {
        std::vector<std::string> out;
        for (auto* r : Rows(d->obList.get()))
            out.push_back(r->GetComponent<PlayerLeaderboards>()->textRank->text);
        return out;
    }
    // The own entry and the list are separate requests with separate answers, so both flags are
    // needed. Tests step one more frame before counting rows, because old rows take that long to
    // go.
    bool Ready(DialogLeaderBoards* d) {
        return d->isLeaderBoardLoaded && d->isPlayerLeaderBoardLoaded;
    }
    // True only if all six buttons are on; a single one still locked gives false.
    bool ButtonsOn(DialogLeaderBoards* d) {
        for (auto* b : {d->btnGlobals.get(), d->btnFriends.get(), d->btnToday.get(),
                        d->btnThisWeek.get(), d->btnAllTIme.get(), d->btnDone.get()})
            if (!b->interactable()) return false;
        return true;
    }
    size_t Loads(const std::string& name) { return platform().CountOf(name); }

    std::string me;
};

}  // namespace

TEST_F(LeaderboardTest, OpensOnThePublicBoardForTodayWithTheOwnRow) {
    AddPlayers(5);
    platform().AddScore({me, "Me", 995, false, 0});  // rank 3 of 6 between 996 and 995
    auto* d = OpenBoard();
    ASSERT_TRUE(d);
    // Both requests went out from the opening; their answers come before the dialog's first
    // frame and are kept.
    auto calls = platform().CallsNamed("LoadScores");
    // The own entry is asked for first, and the indexes below rely on that order.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args[1], "2");  // the player's own entry
    EXPECT_EQ(calls[1].args[1], "1");  // top scores
    for (auto& c : calls) {
        EXPECT_EQ(c.args[3], "1");  // public
        EXPECT_EQ(c.args[4], "1");  // daily
    }
    ASSERT_TRUE(Wait([&] { return Ready(d); }));
    Step();
    EXPECT_EQ(RankTexts(d), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    auto* own = d->myInfo->GetComponent<PlayerLeaderboards>();
    EXPECT_TRUE(d->myInfo->activeSelf());
    // The five others score 1000 down to 996, so 995 comes sixth.
    EXPECT_EQ(own->textRank->text, "6");
    EXPECT_EQ(own->textName->text, platform().localUser().userName);
    EXPECT_EQ(own->textScore->text, "995");
    EXPECT_EQ(own->textName->color, PlayerLeaderboards::kOwnRowColor);
    // The player's row in the list is marked too, the others keep their colour.
    auto rows = Rows(d->obList.get());
    // Index 5 is rank 6, the player's place.
    EXPECT_EQ(rows[5]->GetComponent<PlayerLeaderboards>()->textName->color,
              PlayerLeaderboards::kOwnRowColor);
    EXPECT_NE(rows[0]->GetComponent<PlayerLeaderboards>()->textName->color,
              PlayerLeaderboards::kOwnRowColor);
    EXPECT_TRUE(ButtonsOn(d));
    EXPECT_FALSE(d->obIconLoading->activeSelf());

    // The tab already shown loads nothing.
    const size_t before = Loads("LoadScores");
    ASSERT_TRUE(d->btnToday->Click());
    ASSERT_TRUE(d->btnGlobals->Click());
    EXPECT_EQ(Loads("LoadScores"), before);
}

TEST_F(LeaderboardTest, AFullPageArmsTheNextPageAndAShortOneDoesNot) {
    struct Case {
        int players;
        std::vector<size_t> pages;  // rows after each page
    };
    // A page holds 20 rows. With 19 players the first page is short and nothing follows. With 20
    // it is full, so a second page is asked for and brings no rows: the count stays at 20. With 45
    // the pages bring 20, 20 and 5.
    const Case cases[] = {{19, {19}}, {20, {20, 20}}, {45, {20, 40, 45}}};
    for (const auto& c : cases) {
        // The board keeps its entries between dialogs, so each case clears it before adding its
        // own players.
        platform().ClearBoard();
        AddPlayers(c.players);
        auto* d = OpenBoard();
        for (size_t page = 0; page < c.pages.size() + 1; ++page) {
            ASSERT_TRUE(Wait([&] { return Ready(d); }));
            Step();
            if (page < c.pages.size()) {
                EXPECT_EQ(Rows(d->obList.get()).size(), c.pages[page]) << c.players;
            }
            // At the end of the list: a further page only 1.5 s after a full one was shown.
            d->scroolRect->SetVerticalNormalizedPosition(0);
            const size_t asked = Loads("LoadMoreScores");
            // 1.4 s is just short of the delay and nothing may be asked; 0.2 s more makes 1.6 s,
            // just past it.
            player.Play(1.4);
            EXPECT_EQ(Loads("LoadMoreScores"), asked);
            player.Play(0.2);
            // Whether the page just shown was full is worked out from the growth of the row count.
            // For 45 players that is 20, then 40 - 20 = 20, then 45 - 40 = 5, so the third round
            // expects no request and leaves the loop.
            const bool full =
                page < c.pages.size() && c.pages[page] - (page ? c.pages[page - 1] : 0) == 20;
            EXPECT_EQ(Loads("LoadMoreScores"), asked + (full ? 1 : 0))
                << c.players << " page " << page;
            if (!full) break;
            EXPECT_EQ(platform().CallsNamed("LoadMoreScores").back().args[1], "20");
        }
        // The dialog is closed and given 0.6 s before the next case opens a new one on the same
        // screen.
        d->OnCloseClicked(std::string());
        player.Play(0.6);
    }
}

TEST_F(LeaderboardTest, RowRulesForZeroScoresAndAMissingOwnEntry) {
    platform().AddScore({"u1", "Zero", 0, false, 0});
    auto* d = OpenBoard();
    ASSERT_TRUE(Wait([&] { return Ready(d); }));
    Step();
    auto rows = Rows(d->obList.get());
    ASSERT_EQ(rows.size(), 1u);
    // On this board a score of zero is shown as dashes, the same text as for a player without an
    // entry; the rank tells the two apart.
    EXPECT_EQ(rows[0]->GetComponent<PlayerLeaderboards>()->textScore->text, "-----");
    // Not on the board: rank "---", the local user's name, no score.
    auto* own = d->myInfo->GetComponent<PlayerLeaderboards>();
    EXPECT_EQ(own->textRank->text, "---");
    EXPECT_EQ(own->textName->text, platform().localUser().userName);
    EXPECT_EQ(own->textScore->text, "-----");
}

TEST_F(LeaderboardTest, WithoutAnswersTheButtonsComeBackAfterTenSeconds) {
    AddPlayers(3);
    // The answers are held back before the opening, as the dialog sends its requests from there.
    platform().HoldLeaderboardAnswers(true);
    auto* d = OpenBoard();
    player.Play(0.1);
    EXPECT_FALSE(ButtonsOn(d));
    EXPECT_TRUE(d->obIconLoading->activeSelf());
    // 0.1 + 9.7 = 9.8 s is still within the ten seconds; the next 0.3 s end at 10.1 s.
    player.Play(9.7);
    EXPECT_FALSE(ButtonsOn(d));
    player.Play(0.3);
    EXPECT_TRUE(ButtonsOn(d));
    EXPECT_FALSE(d->obIconLoading->activeSelf());
    // Giving up only unlocks the dialog; it does not fill the list with anything.
    EXPECT_TRUE(Rows(d->obList.get()).empty());
}

TEST_F(LeaderboardTest, TabsReloadTheirBoardAndShowWhichIsSelected) {
    AddPlayers(4);           // strangers, today
    AddPlayers(2, true, 3);  // friends, three days ago (u1, u2 again: same ids)
    // An entry from thirty days ago, which can only show up under all time.
    platform().AddScore({"f9", "Friend", 50, true, 30});
    auto* d = OpenBoard();
    ASSERT_TRUE(Wait([&] { return Ready(d); }));

    ASSERT_TRUE(d->btnFriends->Click());
    // No frame has passed since the click, so the tabs must change at once and not with the
    // answer.
    EXPECT_TRUE(d->bgFakeFriend->activeSelf());
    EXPECT_FALSE(d->bgFakeGlobal->activeSelf());
    // Index 1 of a sprite pair is the selected look and index 0 the other.
    EXPECT_EQ(d->btnFriends->GetComponent<engine::Image>()->sprite, d->mFriendSprite[1]);
    EXPECT_EQ(d->btnGlobals->GetComponent<engine::Image>()->sprite, d->mGlobalSprite[0]);
    auto last = platform().CallsNamed("LoadScores").back();
    EXPECT_EQ(last.args[3], "2");  // social
    // The click has to reset both flags. If they stayed set from the first board, this wait would
    // end at once and the rows would be checked too early.
    ASSERT_TRUE(Wait([&] { return Ready(d); }));
    Step();
    EXPECT_TRUE(Rows(d->obList.get()).empty());  // no friend scored today

    ASSERT_TRUE(d->btnAllTIme->Click());
    EXPECT_EQ(platform().CallsNamed("LoadScores").back().args[4], "3");
    ASSERT_TRUE(Wait([&] { return Ready(d); }));
    Step();
    // The two friends from three days ago and the one from thirty count for all time. The entries
    // of the four strangers stay out, because the friends tab is still selected.
    EXPECT_EQ(Rows(d->obList.get()).size(), 3u);
    // The selected time tab is drawn last, white and full size; the others smaller and blue.
    auto* parent = d->btnAllTIme->gameObject()->parent();
    EXPECT_EQ(parent->GetChild(parent->childCount() - 1), d->btnAllTIme->gameObject());
    auto* label = d->btnAllTIme->gameObject()->GetComponentInChildren<engine::Text>(true);
    EXPECT_EQ(label->color, engine::Color::white());
    auto* other = d->btnToday->gameObject()->GetComponentInChildren<engine::Text>(true);
    EXPECT_EQ(other->color, DialogLeaderBoards::kInactiveTabColor);
    EXPECT_FLOAT_EQ(d->btnToday->gameObject()->rect().localScale.x, 0.9f);
    EXPECT_EQ(d->btnAllTIme->GetComponent<engine::Image>()->sprite, d->mDayActiveSprite[1]);
    EXPECT_EQ(d->btnToday->GetComponent<engine::Image>()->sprite, d->mDayActiveSprite[0]);
}

TEST_F(LeaderboardTest, AnswersForABoardNoLongerShownAreDropped) {
    AddPlayers(5);
    platform().AddScore({"f1", "Friend", 10, true, 0});
    platform().HoldLeaderboardAnswers(true);
    auto* d = OpenBoard();
    Step();
    EXPECT_FALSE(d->btnFriends->interactable());  // while loading
    // Called directly because the button is locked while loading. Now requests for two boards are
    // open at the same time.
    d->OnFriendClick();
    platform().HoldLeaderboardAnswers(false);
    // The answers for both boards arrive together. Those for the public board must neither add
    // rows nor count as the answer that the dialog waits for.
    platform().ReleaseHeldAnswers();
    ASSERT_TRUE(Wait([&] { return Ready(d); }));
    Step();
    auto rows = Rows(d->obList.get());
    // The public board has six entries, so a single row shows that its answer was dropped.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->GetComponent<PlayerLeaderboards>()->textName->text, "Friend");
}

TEST_F(LeaderboardTest, ThePlatformUserSignedOutClosesTheDialogAtOnce) {
    // Takes back the sign-in of the set-up before the dialog opens, since the opening is where it
    // is checked.
    platform().SetAuthenticated(false);
    auto* d = OpenBoard();
    ASSERT_TRUE(d);
    // No frame is stepped before this check. The dialog object still exists, so the pointer is
    // usable, but the screen no longer shows it.
    EXPECT_EQ(screen()->GetCurrentDialog(), nullptr);
    EXPECT_EQ(platform().CountOf("LoadScores"), 0u);
}

TEST_F(LeaderboardTest, ScrollToTheTopEndsAtTheTop) {
    AddPlayers(30);
    auto* d = OpenBoard();
    ASSERT_TRUE(Wait([&] { return Ready(d); }));
    // Position 0 is the bottom of the list and 1 the top.
    d->scroolRect->SetVerticalNormalizedPosition(0);
    ASSERT_TRUE(player.Press(d, "ButtonTop"));
    player.Play(0.2);
    // A value strictly between the ends shows that the list glides instead of jumping.
    const float midway = d->scroolRect->verticalNormalizedPosition();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 1);
    player.Play(1);
    EXPECT_FLOAT_EQ(d->scroolRect->verticalNormalizedPosition(), 1);
}

// ---- the social dialog

TEST_F(LeaderboardTest, SocialTabsLoadTheirBoardOnlyWhenTheyChange) {
    AddPlayers(3);
    platform().AddScore({"f1", "Friend", 2000, true, 40});
    auto* d = OpenSocial();
    ASSERT_TRUE(d);
    auto calls = platform().CallsNamed("LoadScores");
    // Unlike the leaderboard dialog, this one sends a single request and has no separate one for
    // the player's own entry.
    ASSERT_EQ(calls.size(), 1u);
    // Twenty rows from the top of the public board over all time. That is why the friend's score
    // from forty days ago is among the four rows expected next.
    EXPECT_EQ(calls[0].args,
              (std::vector<std::string>{gameServices()->GetLeaderboardID(), "1", "20", "1", "3"}));
    ASSERT_TRUE(Wait([&] { return Rows(d->mLeaderBoardContentTf.get()).size() == 4; }));

    ASSERT_TRUE(player.Press(d, "Tabs/Global"));  // already active
    EXPECT_EQ(platform().CountOf("LoadScores"), 1u);
    ASSERT_TRUE(player.Press(d, "Tabs/Friend"));
    EXPECT_EQ(platform().CountOf("LoadScores"), 2u);
    EXPECT_EQ(platform().CallsNamed("LoadScores").back().args[3], "2");
    EXPECT_TRUE(d->mFriendTap->mActiveObj->activeSelf());
    EXPECT_FALSE(d->mFriendTap->mInActiveObj->activeSelf());
    EXPECT_FALSE(d->mGlobalTap->mActiveObj->activeSelf());
    EXPECT_TRUE(d->mGlobalTap->mInActiveObj->activeSelf());
    // The rows of the public board are destroyed with the frame; these steps keep them out of the
    // count.
    Step(2);
    ASSERT_TRUE(Wait([&] { return Rows(d->mLeaderBoardContentTf.get()).size() == 1; }));
    auto* row = Rows(d->mLeaderBoardContentTf.get())[0]->GetComponent<LeaderboardUserController>();
    EXPECT_EQ(row->mNameText->text, "Friend");
    EXPECT_EQ(row->gameObject()->name(), "1");
}

// The scores are in falling order, so the row index plus one is the rank: the player is third and
// the zero score fourth.
TEST_F(LeaderboardTest, SocialRowsShowZeroPodiumColoursAndTheOwnOutline) {
    platform().AddScore({"u1", "First", 30, false, 0});
    platform().AddScore({"u2", "Second", 20, false, 0});
    platform().AddScore({me, "Me", 10, false, 0});
    platform().AddScore({"u4", "Fourth", 0, false, 0});
    auto* d = OpenSocial();
    ASSERT_TRUE(Wait([&] { return Rows(d->mLeaderBoardContentTf.get()).size() == 4; }));
    auto rows = Rows(d->mLeaderBoardContentTf.get());
    auto row = [&](int i) { return rows[i]->GetComponent<LeaderboardUserController>(); };
    EXPECT_EQ(row(0)->mRankText->color, row(0)->mFirstPlaceColor);
    EXPECT_EQ(row(1)->mRankText->color, row(1)->mSecondPlaceColor);
    // The player's own third place keeps the template colour and gets its outlines.
    EXPECT_NE(row(2)->mRankText->color, row(2)->mThirdPlaceColor);
    EXPECT_TRUE(row(2)->mNameText->GetComponent<engine::Outline>()->enabled());
    EXPECT_FALSE(row(0)->mNameText->GetComponent<engine::Outline>()->enabled());
    // Zero is a score like any other here, where the leaderboard dialog shows dashes.
    EXPECT_EQ(row(3)->mScoreText->text, "0");
}

TEST_F(LeaderboardTest, SocialWithoutThePlatformUserStaysEmptyAndAsksNothing) {
    platform().SetAuthenticated(false);
    auto* d = OpenSocial();
    ASSERT_TRUE(d);
    player.Play(0.2);
    // Unlike the leaderboard dialog, this one stays open without a platform user and just shows an
    // empty list.
    EXPECT_EQ(screen()->GetCurrentDialog(), d);
    EXPECT_EQ(platform().CountOf("LoadScores"), 0u);
    EXPECT_TRUE(Rows(d->mLeaderBoardContentTf.get()).empty());
}

TEST_F(LeaderboardTest, ASocialRowTemplateWithoutTheRowComponentIsShownUnfilled) {
    AddPlayers(2);
    auto* d = OpenSocial();
    // The template is exchanged after the opening, so the board has to be loaded again for it to
    // be used.
    d->LeaderboardTemplate = {"Plain", [](engine::GameObject& root) { root.SetActive(false); }};
    // Called directly, since pressing the tab that is already active would load nothing.
    d->ShowGlobalLeaderboard();
    // The plain root starts inactive and Rows counts active children, so a row from this template
    // counts only once the dialog has switched it on.
    ASSERT_TRUE(Wait([&] { return Rows(d->mLeaderBoardContentTf.get()).size() == 2; }));
    for (auto* r : Rows(d->mLeaderBoardContentTf.get())) EXPECT_TRUE(r->activeSelf());
}

TEST_F(LeaderboardTest, TheInviteButtonGoesToTheRegisteredHandler) {
    auto* d = OpenSocial();
    ASSERT_TRUE(player.Press(d, "ButtonInvite"));  // no handler: nothing
    engine::GameObject* got = nullptr;
    d->onInviteBtnClicked = [&](engine::GameObject* o) { got = o; };
    ASSERT_TRUE(player.Press(d, "ButtonInvite"));
    // The handler gets the dialog's own object, not the button's.
    EXPECT_EQ(got, d->gameObject());
}
