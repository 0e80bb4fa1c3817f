// The start, settings, controls and news regions through presses and the frame loop: the
// resume prompt and its two answers, the start dialog then the rate-us prompt, the scene change
// a frame later, the settings list, the controls by input mode, the news page on TOUCH at once
// and on HANDHELD at the release of Submit, and the boot event once per run.
#include <gtest/gtest.h>

#include <algorithm>

#include "backend/AccountManager.h"
#include "emulation/play/DialogStartGame.h"
#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "framework/AnalyticsCounters.h"
#include "framework/Dialog2Buttons.h"
#include "frontend/DialogSettings.h"
#include "input/DialogControllerMapping.h"
#include "input/DialogControls.h"
#include "input/GameInputController.h"
#include "saves/GameSave.h"
#include "services/WebviewManager.h"
#include "tests/frontend/regions/RegionsFixture.h"

namespace regionstest {
namespace {

using Type = EnumCollection::SettingsType;

// Adds the offline save set-up and the resume prompt steps that the two answers share.
class StartRegionTest : public RegionsTest {
protected:
    // An offline save in the offline slot, marked as waiting.
    void PutOfflineSave() {
        auto* store = GameSave::Instance();
        ASSERT_NE(store, nullptr);
        // Only the path and the existence of this file are checked later, so its content need not
        // be a playable save.
        ASSERT_TRUE(engine::Files::WriteAtomic(store->GetSlotPath(-1), "OFFLINE"));
        AccountManager::instance()->SetHasLocalSaveForReconnect(true);
        ASSERT_TRUE(AccountManager::instance()->HasLocalSaveForReconnect());
    }
    // Takes the answer to give: true presses resume, false presses start over.
    void AnswerResumePrompt(bool resume);
    std::string ActiveScene() { return world().activeScene() ? world().activeScene()->name() : ""; }
};

TEST_F(StartRegionTest, WithoutAnOfflineSaveTheStartDialogOpensAtOnce) {
    ASSERT_TRUE(player.Press(menu(), "ButtonStart"));
    EXPECT_NE(player.Top<DialogStartGame>(), nullptr);
    // Counting the dialogs, and not just looking at the top one, also rules out a prompt lying
    // underneath.
    EXPECT_EQ(player.Dialogs().size(), 1u) << "no rate-us prompt on the first opening";
}

// The resume prompt, then its answer; play starts a frame later, with the mark cleared.
void StartRegionTest::AnswerResumePrompt(bool resume) {
    PutOfflineSave();
    // Read before the press, so the later checks compare against the slot as it was when the
    // prompt opened.
    const std::string slot = GameSave::Instance()->GetSlotPath(-1);
    ASSERT_TRUE(player.Press(menu(), "ButtonStart"));
    auto* question = player.Top<Dialog2Buttons>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_TITLE_HAVE_LOCAL_SAVE_NO_INTERNET"));
    EXPECT_EQ(player.TopContent(), L("_DIALOG_CONTENT_HAVE_LOCAL_SAVE_NO_INTERNET"));
    EXPECT_EQ(question->txtButtonNamePositive->text, L("_DIALOG_BUTTON_RESUME"));
    EXPECT_EQ(question->txtButtonNameNegative->text, L("_DIALOG_BUTTON_START_OVER"));
    EXPECT_TRUE(question->btnClose->activeSelf());
    EXPECT_TRUE(question->CanBeClosedByPhysicalBackBtn());
    // The start dialog must not open behind the question; the answer alone decides how play
    // begins.
    EXPECT_EQ(player.CountOpen<DialogStartGame>(), 0);

    ASSERT_TRUE(player.PressOnTop(resume ? "ButtonPositive" : "ButtonNegative"));
    // The scene changes in a later frame, after the answer has returned.
    EXPECT_EQ(ActiveScene(), kMenuScene);
    EXPECT_TRUE(starts.empty());
    // At least one queued main-thread job shows that the scene change has been handed over but has
    // not run yet.
    EXPECT_GE(engine::MainThread::Pending(), 1u);
    // Stops at the first recorded start; 240 is the upper limit, after which the test fails
    // instead of hanging.
    ASSERT_TRUE(player.StepUntil([&] { return !starts.empty(); }, 240));
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].mode, PlayingMode::Single);
    // One flag drives both expectations: with true, play starts from the slot's path and the file
    // is kept; with false, the file has been deleted.
    EXPECT_EQ(starts[0].path, resume ? slot : "");
    EXPECT_EQ(engine::Files::Exists(slot), resume);
    // The default of -1 tells a missing key from a stored 0, so this passes only if the mark was
    // written back as 0.
    EXPECT_EQ(engine::Prefs::GetInt("has_local_save_for_reconnect", -1), 0);
}

TEST_F(StartRegionTest, ResumePlaysTheOfflineSlotAndClearsTheMark) {
    AnswerResumePrompt(true);
}

TEST_F(StartRegionTest, StartOverDeletesTheOfflineSlotAndPlaysAFreshGame) {
    AnswerResumePrompt(false);
}

TEST_F(StartRegionTest, TheRateUsPromptOpensOverTheStartDialogAndRateOpensOnlyTheStore) {
    // Set after the menu has loaded, so the count has to be taken into account at the press. With
    // 2 stored the prompt is due, unlike in the first-opening test above.
    engine::Prefs::SetInt(AnalyticsCounters::kAppOpenPref, 2);
    ASSERT_TRUE(player.Press(menu(), "ButtonStart"));
    auto dialogs = player.Dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    // Dialogs are listed from bottom to top: index 0 is the start dialog and index 1 the prompt
    // over it, so PressOnTop below reaches the prompt.
    EXPECT_NE(dynamic_cast<DialogStartGame*>(dialogs[0]), nullptr);
    auto* rate = dynamic_cast<Dialog2Buttons*>(dialogs[1]);
    ASSERT_NE(rate, nullptr);
    // Later checks compare against this count, so addresses opened before the press do not matter.
    const size_t opened = engine::Application::openedUrls().size();
    ASSERT_TRUE(player.PressOnTop("ButtonPositive"));
    // Gives the prompt time to close before the open dialogs are counted.
    player.Play(0.6);
    const auto urls = engine::Application::openedUrls();
    ASSERT_EQ(urls.size(), opened + 1);
    // The store page is recognised by the app identifier inside its address, which leaves the rest
    // of the address free to differ by platform.
    EXPECT_NE(urls.back().find(engine::Application::identifier()), std::string::npos);
    // Nothing more opens: the start dialog stays as it was, alone.
    ASSERT_EQ(player.Dialogs().size(), 1u);
    EXPECT_NE(player.Top<DialogStartGame>(), nullptr);
    EXPECT_TRUE(starts.empty());

    // Rated: the prompt is not offered again.
    player.Back();
    // The start dialog has to be gone before the second press, or it would be counted along with
    // the newly opened one.
    player.Play(0.6);
    ASSERT_TRUE(player.Press(menu(), "ButtonStart"));
    EXPECT_EQ(player.Dialogs().size(), 1u);
}

// The prompt's feedback answer (its button is hidden in this title's prompt).
TEST_F(StartRegionTest, FeedbackOfflineAsksToRetryAndOnlineOpensTheContactPageThenTheStartDialog) {
    auto* start = region<RegionStart>();
    ASSERT_NE(start, nullptr);
    SetOnline(false);
    start->OpenFeedbackDialog("");
    player.Play(0.3);
    ASSERT_NE(player.Top<Dialog2Buttons>(), nullptr);
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_TITLE_NO_INTERNET"));

    // The network comes back before the retry is pressed, because the retry checks it again.
    SetOnline(true);
    ASSERT_TRUE(player.PressOnTop("ButtonPositive"));  // try again
    auto* web = WebviewManager::instance();
    ASSERT_NE(web, nullptr);
    ASSERT_TRUE(player.StepUntil([&] { return web->isShow(); }));
    // The start dialog must wait while the page is showing; closing the page is what lets it open.
    EXPECT_EQ(player.CountOpen<DialogStartGame>(), 0);
    web->CloseWebView();
    ASSERT_TRUE(player.StepUntil([&] { return player.CountOpen<DialogStartGame>() == 1; }));
}

TEST_F(RegionsTest, SettingsOpenWithTheMenusListAndAreNotClosedIndirectly) {
    ASSERT_TRUE(player.Press(menu(), "ButtonSettings"));
    auto* settings = player.Top<DialogSettings>();
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->CanBeClosedIndirectly());
    // The order counts as well, since the vectors are compared element by element.
    const std::vector<Type> expected{
        Type::GameCenter,        Type::GooglePlus,      Type::Invite,        Type::CloudSave,
        Type::TolvoShop,         Type::Music,           Type::GraphicFilter, Type::GraphicSetting,
        Type::ControlSettings,   Type::GameVersion,     Type::Notification,  Type::Information,
        Type::ZendeskHelpCenter, Type::InterestBasedAds};
    auto* region = this->region<RegionSettings>();
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->enabledSettingTypeList(), expected);
    // Compares addresses, not contents: the getter must hand out the same stored list on each call
    // and not build a new one.
    EXPECT_EQ(&region->enabledSettingTypeList(), &region->enabledSettingTypeList());
    // The dialog shows exactly those of its buttons (the cloud-save one is always hidden).
    auto* group = settings->mGroupButton.get();
    ASSERT_NE(group, nullptr);
    // The child index is used as the SettingsType value, so the buttons in the group must stand in
    // enum order. Inserting an enum value without a matching child would shift every later check.
    for (int k = 0; k < group->childCount(); ++k) {
        const auto type = static_cast<Type>(k);
        const bool listed = std::find(expected.begin(), expected.end(), type) != expected.end();
        EXPECT_EQ(group->GetChild(k)->activeSelf(), listed && type != Type::CloudSave) << k;
    }
}

TEST_F(RegionsTest, ControlsOpenTheTouchControlsOrTheControllerMappingByInputMode) {
    auto* controls = region<RegionControlsAndLeaders>();
    ASSERT_NE(controls, nullptr);
    // Shown as the controls button: no leaderboard icon, the controls label centred.
    EXPECT_FALSE(player.Shown(menu(), "ButtonControls/Icon"));
    engine::Text* label = player.TextAt(menu(), "ButtonControls/Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, L("_SETTINGS_CONTROL_SETTINGS"));
    EXPECT_EQ(label->gameObject()->rect().anchoredPosition.x, 0);
    EXPECT_EQ(label->gameObject()->rect().anchoredPosition.y, 3);

    ASSERT_TRUE(player.Press(menu(), "ButtonControls"));
    EXPECT_NE(player.Top<DialogControls>(), nullptr);
    player.Back();
    player.Play(0.6);
    // The first dialog must be fully closed here, otherwise the count of DialogControls at the end
    // could not be 0.
    ASSERT_EQ(player.TopDialog(), nullptr);

    // The mode changes without reloading the menu, so the region has to read it at each press and
    // not keep the value from its start.
    GameInputController::currentInputMode = InputMode::HANDHELD;
    ASSERT_TRUE(player.Press(menu(), "ButtonControls"));
    EXPECT_NE(player.Top<DialogControllerMapping>(), nullptr);
    EXPECT_EQ(player.CountOpen<DialogControls>(), 0);
}

TEST_F(RegionsTest, NewsOpensOnTouchAtOnceAndMarksTheNewsRead) {
    auto* account = AccountManager::instance();
    account->SetNewsNewDay("2026-12-27");
    auto* news = region<RegionNewsAndCredits>();
    ASSERT_NE(news, nullptr);
    // Called by hand because the news date was changed after the menu had already loaded.
    news->RefreshAlert();
    EXPECT_TRUE(player.Shown(menu(), "ButtonNews/Alert"));

    const size_t opened = engine::Application::openedUrls().size();
    ASSERT_TRUE(player.Press(menu(), "ButtonNews"));
    // Read with no further frame after the press, so the page must have been opened within the
    // press itself.
    const auto urls = engine::Application::openedUrls();
    ASSERT_EQ(urls.size(), opened + 1);
    EXPECT_EQ(urls.back(), WebviewManager::instance()->LinkNews());
    EXPECT_FALSE(account->IsNewNews());
    // The test does not call RefreshAlert again, so the press has to hide the alert as well as
    // mark the news read.
    EXPECT_FALSE(player.Shown(menu(), "ButtonNews/Alert"));
}

TEST_F(RegionsTest, NewsOnHandheldWaitsForTheReleaseOfSubmit) {
    GameInputController::currentInputMode = InputMode::HANDHELD;
    const size_t opened = engine::Application::openedUrls().size();
    player.Hold(engine::Key::Enter);  // Submit held, as the controller press that chose it
    // Lets one frame see the key go down, so Submit already counts as held when the button is
    // pressed.
    player.Step();
    ASSERT_TRUE(player.Press(menu(), "ButtonNews"));
    player.Step(5);
    EXPECT_EQ(engine::Application::openedUrls().size(), opened) << "not while Submit is held";
    player.Release(engine::Key::Enter);
    player.Step();
    EXPECT_EQ(engine::Application::openedUrls().size(), opened + 1);
    // Extra frames after the release show that the wait has ended and does not open the page again
    // in each frame.
    player.Step(5);
    EXPECT_EQ(engine::Application::openedUrls().size(), opened + 1) << "once";
}

// The four buttons belong to different regions, yet the count stays at 1. The once-only mark must
// therefore be shared between the regions; one mark per region would give 4.
TEST_F(RegionsTest, TheFirstPressOfStartSettingsControlsOrNewsSendsTheBootEventOnce) {
    EXPECT_EQ(Reported("emu_boot"), 0);
    ASSERT_TRUE(player.Press(menu(), "ButtonNews"));
    EXPECT_EQ(Reported("emu_boot"), 1);
    for (const char* button : {"ButtonSettings", "ButtonControls", "ButtonStart"}) {
        // Closes what the previous press opened, so that the next menu button can be reached.
        player.Back();
        player.Play(0.6);
        ASSERT_TRUE(player.Press(menu(), button)) << button;
    }
    EXPECT_EQ(Reported("emu_boot"), 1);
}

}  // namespace
}  // namespace regionstest
