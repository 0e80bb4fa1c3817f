// The main menu through the real frame loop on a manual clock, over the app's managers, the
// local backend and a recording stand-in for the platform's game services.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/AccountManager.h"
#include "backend/CorvaneSDK.h"
#include "backend/ServicesManager.h"
#include "crosspromo/CrossPromoManager.h"
#include "crosspromo/CrossPromoPane.h"
#include "emulation/play/DialogSaveLoad.h"
#include "engine/core/GameObject.h"
#include "engine/core/Memory.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "framework/AgeGatePolicy.h"
#include "framework/Dialog2Buttons.h"
#include "framework/DialogConfirmation.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "frontend/MainMenuScene.h"
#include "input/GameInputController.h"
#include "platform/sdk/PushSdk.h"
#include "platform/sdk/RecordingGameServices.h"
#include "saves/GameSave.h"
#include "scenes/MainMenu.h"
#include "services/AdsManager.h"
#include "services/KestrelAdsBannerController.h"
#include "tests/backend/BackendFixture.h"
#include "tests/support/player/PlayerDriver.h"

namespace {

using Services = platform::sdk::RecordingGameServices;
// SetUp uses this one code twice, for the player the game services report and for the account the
// backend maps it to. A sign-in through the services finds "menu-player" only while the two agree.
constexpr const char* kAuthCode = "menu-auth-code";

std::string L(const std::string& key) {
    return MyLocalizationManager::LoadKey(key);
}

// Counts how often the chooser scene is built. It is global because a scene builder is a plain
// function that can't reach the fixture, so SetUp sets it back to 0 for each test.
int chooserLoads = 0;
void ChooserStandIn(engine::Scene&) {
    ++chooserLoads;
}

// Each test arranges prefs and flags first and then calls Open, so that the menu's start already
// finds them. A test that changes something the start reads has to call Open again to see the
// effect.
class MainMenuTest : public vh::test::BackendTest {
protected:
    // The base set-up comes first because the backend is used a few lines below. The resets then
    // clear process-wide state, which would otherwise carry over from the test before.
    void SetUp() override {
        BackendTest::SetUp();
        engine::InputSystem::ResetForTesting();
        MyLocalizationManager::ResetForTesting();
        engine::Application::ResetForTesting();
        engine::Screen::SetSize(1280, 720);
        platform::sdk::PushSdk::ResetForTesting();
        services_ = std::make_shared<Services>();
        services_->SetPlayer("g-menu", "Menu Player", kAuthCode);
        // Ties the code to a backend player. It must be the code given to SetPlayer above, or the
        // backend would not know the player who signs in.
        backend->MapAuthCode(kAuthCode, "menu-player");
        platform::sdk::GameServices::Install(services_);
        GameSave::ResetForTesting();
        GameConfigs::LoadConfig();
        // Both cross-promotion flags are statics, so they are lowered by hand. A strip left marked
        // as loaded would let the silent sign-in start too early.
        CrossPromoPane::isLoadedCrossPromo = false;
        CrossPromoManager::completedCreateGif = false;
        chooserLoads = 0;
        // The menu gets its real builder and the chooser only a counter, so leaving the menu can
        // be observed without building the chooser's contents.
        engine::Scenes::Register(scenes::kMainMenuScene, &scenes::BuildMainMenuScene);
        engine::Scenes::Register(MainMenuScene::kChooseGameScene, &ChooserStandIn);
        // An adult who consented, on a later launch, online.
        engine::Prefs::SetInt(AccountManager::KEY_USER_AGE, 30);
        // The age of 30 lies above both limits, 13 and 16, so tests that change nothing run as an
        // adult. The under-age case further down uses 8, which lies below both.
        engine::Prefs::SetInt("KEY_SAVED_LIMIT_UNDER_AGE", 13);
        engine::Prefs::SetInt("KEY_SAVED_LIMIT_OVER_AGE", 16);
        GameConfigs::SetConsentAccepted(true);
        GameConfigs::SetFirstLaunch(false);
    }
    // The base is torn down while the game services are still installed, and only then are they
    // removed. The statics are reset last, so nothing that ends during the teardown can leave
    // marks in them.
    void TearDown() override {
        CrossPromoPane::isLoadedCrossPromo = false;
        BackendTest::TearDown();
        platform::sdk::GameServices::Install(nullptr);
        GameSave::ResetForTesting();
        // The threads that deliver auth codes are joined before the fixture lets go of the
        // services object. The check covers a set-up that ended before creating it.
        if (services_) services_->JoinAuthCodeThreads();
        services_.reset();
        engine::InputSystem::ResetForTesting();
        MyLocalizationManager::ResetForTesting();
        engine::Application::ResetForTesting();
    }

    // Loads the menu (again): its first frame runs the menu's start.
    MainMenuScene* Open() {
        // The scene is loaded at once, and two frames then run, so callers get a menu whose start
        // has already happened.
        world().LoadSceneNow(scenes::kMainMenuScene);
        play.Step(2);
        // The pointers are fetched afresh after each load, since a reload or a restarted world may
        // have replaced the objects they named.
        sdk = CorvaneSDK::instance();
        auto* gm = GameManager::instance();
        // Gives null if there is no game manager or its menu scene is of another type. Tests
        // therefore wrap Open in ASSERT_TRUE before they touch menu.
        menu = engine::Ref<MainMenuScene>(gm ? dynamic_cast<MainMenuScene*>(gm->MainMenuScene())
                                             : nullptr);
        return menu.get();
    }
    static void SetOnline(bool online) {
        engine::Application::SetInternetReachability(
            online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                   : engine::NetworkReachability::NotReachable);
    }
    AccountManager* account() { return AccountManager::instance(); }
    ServicesManager* gameServices() { return ServicesManager::instance(); }
    // Authenticate is recorded for other kinds of sign-in too, so only calls whose first argument
    // is "silent" count. The check for empty arguments has to come before the index.
    size_t SilentSignIns() const {
        size_t n = 0;
        for (const auto& call : services_->CallsNamed("Authenticate"))
            if (!call.args.empty() && call.args[0] == "silent") ++n;
        return n;
    }
    // A backend session through the game services, its confirmation closed.
    void SignIn() {
        // The services must report the player as authenticated before the server sign-in is asked
        // for. The waits then follow the order of events: session, save sync, confirmation dialog.
        // An ASSERT that fails here leaves only this helper, and the calling test runs on.
        services_->SetAuthenticated(true);
        gameServices()->SignInMarquelServer("");
        ASSERT_TRUE(Wait([&] { return account()->IsAuthenticated(); }));
        ASSERT_TRUE(Settle());
        ASSERT_TRUE(Wait([&] { return !account()->IsSaveSyncing(); }));
        ASSERT_TRUE(Wait([&] { return play.Top<DialogConfirmation>() != nullptr; }));
        play.Top<DialogConfirmation>()->OnButtonClicked();
        // Gives the closed confirmation time to go, so that later checks of the open dialogs don't
        // count it.
        play.Play(0.6);
    }
    // Opened in this order, "second" ends on top, so the first Back has to leave "first".
    void OpenTwoQuestions() {
        for (const char* title : {"first", "second"})
            GameManager::instance()->CreateYesNoDialog("", title, "", "yes", "no", nullptr, nullptr,
                                                       true, true, nullptr);
        play.Step(2);
    }

    vh::test::PlayerDriver play;
    std::shared_ptr<Services> services_;
    engine::Ref<MainMenuScene> menu;
};

// First launch and an earlier sign-in are both arranged, so the steps they would bring are due.
// That they don't happen can then be put down to the forced update alone.
TEST_F(MainMenuTest, UnderAForcedUpdateOnlyItsDialogOpensThePadStaysOffAndBackQuits) {
    engine::Prefs::SetInt(GameConfigs::KEY_IS_NEW_VERSION_AVAILABLE, 1);
    engine::Prefs::SetInt(ServicesManager::kSignedInOncePref, 1);
    GameConfigs::SetFirstLaunch(true);
    ASSERT_TRUE(Open());
    play.Play(1);
    ASSERT_TRUE(menu->dialogForceUpdateNewVersion);
    EXPECT_EQ(play.Dialogs().size(), 1u) << "only the forced-update dialog";
    EXPECT_FALSE(menu->padControllerOn());
    EXPECT_FALSE(GameInputController::instance()->enabled());
    ASSERT_TRUE(AdsManager::instance()->bannerController);
    // A handle of 0 means that no banner coroutine was started. The next test expects a handle
    // other than 0 from the same field.
    EXPECT_EQ(AdsManager::instance()->bannerController->bannerCorou, 0u) << "no banner set-up";
    EXPECT_TRUE(gameServices()->SingleSignOn) << "no sign-in";
    EXPECT_FALSE(gameServices()->isSigningServer);
    EXPECT_TRUE(GameConfigs::FirstLaunch()) << "the first-launch step did not run";
    EXPECT_TRUE(menu->_btnBack->activeSelf());
    play.Back();
    play.Step();
    // SetUp resets the application's state, so a count of 1 comes from the one Back above.
    EXPECT_EQ(engine::Application::quitCount(), 1);
    engine::Prefs::SetInt(GameConfigs::KEY_IS_NEW_VERSION_AVAILABLE, 0);
}

// The counterpart of the test above: with only SetUp's defaults, the steps that a forced update
// holds back all take place.
TEST_F(MainMenuTest, WithoutAForcedUpdateTheStartEndsWithThePadOnAndTheBackButtonShown) {
    ASSERT_TRUE(Open());
    play.Play(0.5);
    EXPECT_TRUE(menu->padControllerOn());
    EXPECT_TRUE(GameInputController::instance()->enabled());
    EXPECT_TRUE(GameInputController::instance()->isEnableUpdate);
    EXPECT_TRUE(menu->_btnBack->activeSelf());
    EXPECT_TRUE(AdsManager::instance()->isInited()) << "started by the menu on consent";
    EXPECT_NE(AdsManager::instance()->bannerController->bannerCorou, 0u) << "the banner set up";
    EXPECT_TRUE(play.Dialogs().empty());
}

// The silent sign-in starts only for a player who is not under age and signed in on an earlier
// run, once the cross-promotion strip has started all its tiles, with a valid token; once per
// run.
TEST_F(MainMenuTest, TheSilentSignInIsGatedAndRunsOncePerRun) {
    // One row of the gate. The first three rows each spoil a single condition of the last one, so
    // a sign-in that wrongly starts points at the condition that was ignored.
    struct Case {
        const char* name;
        int age;
        int signedInOnce;
        bool strip;
        size_t silentSignIns;
    };
    const std::vector<Case> cases{
        {"under age", 8, 1, true, 0},
        {"never signed in", 30, 0, true, 0},
        {"strip never loads", 30, 1, false, 0},
        {"all set", 30, 1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sign-in runs once per run, so each row needs a run of its own. Without the restart,
        // a row could expect 0 and pass merely because an earlier row had used up the attempt.
        RestartWorld();
        CrossPromoPane::isLoadedCrossPromo = false;
        // This first visit only brings up the managers, so that there is something to log in with
        // and to set flags on. The visit being tested is the second Open.
        ASSERT_TRUE(Open());
        ASSERT_TRUE(sdk);
        Login(kAuthCode);  // a valid token
        // The visit under test, with the run's sign-in state as the platform services left it.
        engine::Prefs::SetInt(GameConfigs::KEY_SAVED_LIMIT_UNDER_AGE, 13);
        engine::Prefs::SetInt(GameConfigs::KEY_SAVED_LIMIT_OVER_AGE, 16);
        engine::Prefs::SetInt(AccountManager::KEY_USER_AGE, c.age);
        // Sets both flags from the row: 1 makes them true, 0 makes them false.
        gameServices()->SingleSignOn = gameServices()->hasSignedInBefore = c.signedInOnce == 1;
        gameServices()->isSigningServer = false;
        services_->SetAuthenticated(false);
        services_->SetRemembered(true);
        // Drops what the first visit recorded, so the counts below belong to the second one.
        services_->ClearCalls();
        ASSERT_TRUE(Open());
        play.Play(0.5);
        EXPECT_EQ(SilentSignIns(), 0u) << "nothing before the strip";
        CrossPromoPane::isLoadedCrossPromo = c.strip;
        // For the rows that expect 0 this holds at once, as a count is never below 0. There it is
        // the Linger on the next line that gives an unwanted sign-in time to show up.
        ASSERT_TRUE(Wait([&] { return SilentSignIns() >= c.silentSignIns; }));
        Linger(0.3);
        EXPECT_EQ(SilentSignIns(), c.silentSignIns);
        if (!c.strip) {
            EXPECT_TRUE(gameServices()->isSigningServer) << "waits for the strip";
        }
        if (c.silentSignIns == 0) continue;
        // Back to the menu in the same run: not again.
        ASSERT_TRUE(Open());
        play.Play(0.5);
        Linger(0.3);
        // The calls were not cleared in between, so a total of 1 means that the return to the menu
        // added none.
        EXPECT_EQ(SilentSignIns(), 1u);
    }
}

TEST_F(MainMenuTest, AFirstLaunchRaisesTheConsentFlagsAndIsThenOver) {
    // The flags below are lowered by hand before the menu opens, so finding them true afterwards
    // shows that the first-launch step raised them.
    GameConfigs::SetFirstLaunch(true);
    AgeGatePolicy::SetIsSocialNetworksAvailable(false);
    AgeGatePolicy::SetIsAdsAvailable(false);
    ASSERT_TRUE(Open());
    play.Step(3);
    EXPECT_FALSE(GameConfigs::FirstLaunch());
    EXPECT_TRUE(AgeGatePolicy::IsSocialNetworksAvailable());
    EXPECT_TRUE(AgeGatePolicy::IsAdsAvailable());
}

// Offline on a later launch: a ping check of 2.5 s, then the notice, anchored upper centre.
// Online, or with the ping answered, no notice.
TEST_F(MainMenuTest, OfflineTheNoticeFollowsTheTwoAndAHalfSecondCheck) {
    // One row: whether the device is online, whether a ping gets an answer, and whether the notice
    // is expected.
    struct Case {
        const char* name;
        bool online;
        bool pingAnswers;
        bool notice;
    };
    for (const Case& c : std::vector<Case>{{"offline", false, false, true},
                                           {"ping answers", false, true, false},
                                           {"online", true, false, false}}) {
        SCOPED_TRACE(c.name);
        RestartWorld();
        SetOnline(c.online);
        // A number answers the ping, here with 5, and nullopt leaves it unanswered. The responder
        // refers to the row of the loop, so each row installs its own.
        engine::Network::SetPingResponder([&c](const std::string&) -> std::optional<int> {
            if (c.pingAnswers) return 5;
            return std::nullopt;
        });
        ASSERT_TRUE(Open());
        // The two steps straddle the 2.5 s mark: after 2.3 s no row may show a dialog, and after
        // 2.7 s only the offline row does.
        play.Play(2.3);
        EXPECT_TRUE(play.Dialogs().empty());
        play.Play(0.4);
        if (!c.notice) {
            EXPECT_TRUE(play.Dialogs().empty());
            continue;
        }
        ASSERT_NE(play.Top<DialogConfirmation>(), nullptr);
        EXPECT_EQ(play.TopTitle(), L("_BOOT_NO_INTERNET_TITLE"));
        EXPECT_EQ(play.TopContent(), L("_BOOT_NO_INTERNET_BODY"));
    }
    engine::Network::SetPingResponder(nullptr);
}

// A signed-in player with an offline save, online: the prompt once a visit; its OK opens the
// slot dialog to upload into. Under the consent mark the prompt is withheld and stays due.
TEST_F(MainMenuTest, TheTransferPromptOpensOnceAVisitAndNotUnderTheConsentMark) {
    // The first visit creates the account manager that the sign-in and the save path need. The
    // prompt is looked for only on the visits in the loop.
    ASSERT_TRUE(Open());
    SignIn();
    ASSERT_TRUE(engine::Files::WriteAtomic(account()->GameSaveManager()->GetSlotPath(-1), "x"));
    account()->SetHasLocalSaveForReconnect(true);
    ASSERT_TRUE(account()->HasLocalSaveForReconnect());
    // Visit 0 dismisses the prompt with Back and checks that it stays away. Visit 1 shows that
    // reopening the menu makes it due again, and follows its positive button.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        ASSERT_TRUE(Open());
        play.Play(0.5);
        ASSERT_NE(play.Top<Dialog2Buttons>(), nullptr);
        EXPECT_EQ(play.TopTitle(), L("_DIALOG_TITLE_CONNECTION_DETECTED"));
        EXPECT_EQ(play.TopContent(), L("_DIALOG_CONTENT_CONNECTION_DETECTED"));
        // Showing the prompt uses up the flag. Under the consent mark at the end the flag stays
        // true, which tells a withheld prompt from one already shown.
        EXPECT_FALSE(account()->IsReadyToPromptForCloudSaveTransfer);
        if (visit == 0) {
            play.Back();
            play.Play(0.6);
            EXPECT_TRUE(play.Dialogs().empty()) << "not again in this visit";
        } else {
            ASSERT_TRUE(play.PressOnTop("ButtonPositive"));
            play.Play(0.6);
            EXPECT_NE(play.Top<DialogSaveLoad>(), nullptr) << "the slots to upload into";
        }
    }
    // Set before the menu is opened again, so that its start meets the mark, and taken back at the
    // end of the test.
    GameConfigs::SetConsentUpdated(true);
    ASSERT_TRUE(Open());
    play.Play(1);
    EXPECT_EQ(play.CountOpen<Dialog2Buttons>(), 0);
    EXPECT_TRUE(account()->IsReadyToPromptForCloudSaveTransfer) << "still due";
    GameConfigs::SetConsentUpdated(false);
}

TEST_F(MainMenuTest, TabCyclesTheRomLanguagesWithWrap) {
    ASSERT_TRUE(Open());
    GameConfigs::romLanguages = {"EN", "JP"};
    struct Case {
        const char* stored;
        const char* chosen;
    };
    // With the list EN, JP: JP is the last entry and wraps to EN, EN moves on to JP, and XX, which
    // is not in the list, starts at the first entry, EN.
    for (const Case& c : std::vector<Case>{{"JP", "EN"}, {"EN", "JP"}, {"XX", "EN"}, {"", "EN"}}) {
        SCOPED_TRACE(c.stored);
        engine::Prefs::SetString("key_rom_language", c.stored);
        play.PressKey(engine::Key::Tab);
        // A press has to change three places together: the stored language, the ROM name built
        // from it (EN gives "ROMs/R_1EN") and the language the saves are kept under.
        EXPECT_EQ(engine::Prefs::GetString("key_rom_language"), c.chosen);
        EXPECT_EQ(GameConfigs::selectedRomName, std::string("ROMs/R_1") + c.chosen);
        EXPECT_EQ(GameSave::Instance()->CurrentSaveLanguage(), c.chosen);
    }
    // "none" is not taken as a language: the EN left by the last row stays stored and selected.
    menu->ChangeRomLanguage("none");
    EXPECT_EQ(engine::Prefs::GetString("key_rom_language"), "EN");
    EXPECT_EQ(GameConfigs::selectedRomName, "ROMs/R_1EN");
    // An empty list yields "none", the very value that ChangeRomLanguage was just shown to ignore.
    EXPECT_EQ(MainMenuScene::NextRomLanguage({}, "EN"), "none");
}

TEST_F(MainMenuTest, BackClosesOnlyTheTopDialogThenGoesToTheChooserOnce) {
    ASSERT_TRUE(Open());
    play.Play(0.5);
    OpenTwoQuestions();
    ASSERT_EQ(play.Dialogs().size(), 2u);
    play.Back();
    EXPECT_EQ(play.Dialogs().size(), 1u);
    EXPECT_EQ(play.TopTitle(), "first");
    // This Back comes too soon after the one before and is swallowed. After another 0.2 s the same
    // key closes the remaining dialog.
    play.Back();
    EXPECT_EQ(play.Dialogs().size(), 1u) << "the next back only 0.2 s later";
    play.Play(0.2);
    play.Back();
    EXPECT_TRUE(play.Dialogs().empty());
    play.Play(0.6);

    // Both counters have been running since before this point, so their values are noted here and
    // only the increase is checked.
    const int releases = world().unusedAssetReleases();
    const uint64_t collections = engine::GC::CollectionCount();
    // Four presses 0.1 s apart try to leave the menu more than once. One chooser load, one asset
    // release and one collection show that a single departure was begun.
    for (int i = 0; i < 4; ++i) {
        play.Back();
        play.Play(0.1);
    }
    play.Play(1.5);
    EXPECT_EQ(chooserLoads, 1);
    ASSERT_TRUE(world().activeScene());
    EXPECT_EQ(world().activeScene()->name(), MainMenuScene::kChooseGameScene);
    EXPECT_EQ(world().unusedAssetReleases(), releases + 1);
    EXPECT_EQ(engine::GC::CollectionCount(), collections + 1);
}

// The news: polled 0.5 s after the menu opens, then every 120 s, only while online.
TEST_F(MainMenuTest, TheNewsIsPolledAfterHalfASecondThenEveryTwoMinutesOnline) {
    ASSERT_TRUE(Open());
    int polls = 0;
    // Puts a counter in place of the news source. It refers to the local polls, so it has to be
    // removed before the test returns.
    account()->newsLinkSource = [&polls] {
        ++polls;
        return std::string();
    };
    play.Play(0.4);
    EXPECT_EQ(polls, 0);
    play.Play(0.2);
    EXPECT_EQ(polls, 1);
    // The first poll came at about 0.5 s, so the next is due at about 120.5 s. This step reaches
    // 119.6 s, still too early, and the following one 121.1 s.
    play.Play(119);
    EXPECT_EQ(polls, 1);
    play.Play(1.5);
    EXPECT_EQ(polls, 2);
    SetOnline(false);
    // 125 s is longer than one interval, so a poll falls due while offline and is held back.
    play.Play(125);
    EXPECT_EQ(polls, 2) << "offline: no poll";
    SetOnline(true);
    // Two frames are enough for the overdue poll, so coming online doesn't start a new wait of 120
    // s.
    play.Step(2);
    EXPECT_EQ(polls, 3) << "due, and online again";
    account()->newsLinkSource = nullptr;
}

}  // namespace
