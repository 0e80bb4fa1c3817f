// The logo scene and the splash screen through the frame loop: the held load of the splash,
// the splash's start modes, its bar and the routing to the age gate or the game chooser.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "backend/AccountManager.h"
#include "crosspromo/CrossPromoManager.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Slider.h"
#include "engine/video/VideoPlayer.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/SceneController.h"
#include "frontend/LogoTolvo.h"
#include "frontend/SplashScene.h"
#include "scenes/StartupScenes.h"
#include "tests/support/WorldFixture.h"

namespace {

using engine::NetworkReachability;
using Flow = GameConfigs::CONSENT_FLOW_VERSION;

// Stands in for the scenes the splash routes to.
void EmptyScene(engine::Scene&) {}

// Runs the logo and splash scenes from known preferences, offline unless a test says otherwise.
// The usual order is to set the answers and the age, call OpenSplash, then advance the clock and
// read where the splash routed.
class StartupTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        GameConfigs::ResetForTesting();
        engine::Screen::SetSize(1280, 720);
        // This flag is static and outlives a world, so it is cleared both before and after each
        // test.
        CrossPromoManager::completedCreateGif = false;
        Online(false);
        engine::Scenes::Register(scenes::kLogoScene, &scenes::BuildLogoScene);
        engine::Scenes::Register(scenes::kSplashScene, &scenes::BuildSplashScene);
        engine::Scenes::Register(SplashScene::kAgeGateScene, &EmptyScene);
        engine::Scenes::Register(SplashScene::kChooserScene, &EmptyScene);
    }
    void TearDown() override {
        engine::VideoPlayer::ClearScripts();
        CrossPromoManager::completedCreateGif = false;
        GameConfigs::ResetForTesting();
        WorldTest::TearDown();
    }
    static void Online(bool on) {
        engine::Application::SetInternetReachability(
            on ? NetworkReachability::ReachableViaLocalAreaNetwork
               : NetworkReachability::NotReachable);
    }
    // Frames (with real time for the SDK threads) until the splash has routed: the consented
    // route first awaits the outside services' start, which their SDKs answer a little later.
    void AwaitRoute() {
        // Stops when a route is chosen, when the splash is gone, or after 400 frames, which take
        // at least two seconds of real time. Running out is not reported here; the caller's next
        // check fails instead.
        for (int frame = 0; frame < 400 && splash && splash->routedTo().empty(); ++frame) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Waits under the same limit as AwaitRoute, but for the active scene, and returns whether it
    // was reached.
    bool AwaitScene(const std::string& name) {
        for (int frame = 0; frame < 400 && ActiveScene() != name; ++frame) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return ActiveScene() == name;
    }
    // Everything the routing asks for answered: an age, consent, the current flow version.
    static void Consented() {
        // Consent alone is not enough: with an older version stored, the splash clears it and goes
        // to the age gate.
        GameConfigs::SetConsentFlowVersion(static_cast<int>(Flow::NEW_ATT));
        GameConfigs::SetConsentAccepted(true);
        GameConfigs::SetLegalReferenceUpdated(false);
        GameConfigs::SetConsentUpdated(false);
    }
    // A new world over an empty preference store.
    void Fresh() {
        // The old world goes first, so that anything it stores on its way out is deleted as well.
        RestartWorld();
        engine::Prefs::DeleteAll();
        GameConfigs::ResetForTesting();
    }
    // The age is set after the load, when the account manager can exist, and before the two frames
    // in which the splash starts its work. Returns null if no splash is found.
    SplashScene* OpenSplash() {
        world().LoadSceneNow(scenes::kSplashScene);
        if (auto* account = AccountManager::instance()) account->SetUserAge(age);
        Step(2);
        auto found = world().FindObjectsOfType<SplashScene>();
        splash = found.empty() ? engine::Ref<SplashScene>() : engine::Ref<SplashScene>(found[0]);
        return splash.get();
    }
    std::string ActiveScene() { return world().activeScene() ? world().activeScene()->name() : ""; }

    // Handed to the account by OpenSplash, so a test must change it before that call. A value of
    // -1 stands for no age.
    int age = 30;
    engine::Ref<SplashScene> splash;
};

TEST_F(StartupTest, TheStartModesWaitForOneTwoOrThreeTasks) {
    struct Case {
        bool online, consent;
        int full;
    };
    // Offline the splash waits for one task with consent and two without; online it waits for
    // three either way.
    for (Case c :
         {Case{false, true, 1}, Case{false, false, 2}, Case{true, false, 3}, Case{true, true, 3}}) {
        SCOPED_TRACE(std::to_string(c.online) + std::to_string(c.consent));
        Fresh();
        Online(c.online);
        GameConfigs::SetConsentAccepted(c.consent);
        ASSERT_TRUE(OpenSplash());
        EXPECT_EQ(GameManager::instance()->SplashScene(), splash.get());
        // The count reaches its full value offline, 1 of 1 or 2 of 2, but stays at 2 of 3 online.
        EXPECT_EQ(splash->fullValue(), c.full);
        // Offline the feeds fail at once and count as done; online the third task waits.
        EXPECT_EQ(splash->countProcessInit(), c.online ? 2 : c.full);
    }
}

TEST_F(StartupTest, EachOfTheFiveTestsRoutesToTheAgeGate) {
    struct Case {
        const char* name;
        void (*spoil)(int& age);
    };
    // Each entry undoes one of the answers that Consented gives. The last has no function and is
    // the control: with nothing spoiled, the route must lead to the chooser.
    const Case cases[] = {
        {"no age", [](int& a) { a = -1; }},
        {"legal version changed", [](int&) { GameConfigs::SetLegalReferenceUpdated(true); }},
        {"no consent", [](int&) { GameConfigs::SetConsentAccepted(false); }},
        {"old flow version", [](int&) {}},
        {"choice changed", [](int&) { GameConfigs::SetConsentUpdated(true); }},
        {"nothing", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        age = 30;
        // The old flow version's case keeps version 0 with consent given.
        if (std::string(c.name) != "old flow version")
            Consented();
        else
            GameConfigs::SetConsentAccepted(true);
        // Must come after Consented, which would otherwise set the spoiled answer right again, and
        // before OpenSplash, which hands the age on.
        if (c.spoil) c.spoil(age);
        ASSERT_TRUE(OpenSplash());
        // Long enough for the bar's one second to end. The gate route is then already chosen,
        // while the chooser route still has to wait for the outside services.
        Advance(1.2);
        const bool gate = c.spoil != nullptr;
        if (!gate) AwaitRoute();
        EXPECT_EQ(splash ? splash->routedTo() : "", gate ? "AgeGate" : "ChooseGame");
        Advance(1.0);
        EXPECT_TRUE(AwaitScene(gate ? "AgeGate" : "ChooseGame")) << ActiveScene();
        // The gate route clears the mark and raises the flow version.
        EXPECT_FALSE(GameConfigs::ConsentUpdated());
        // Only the old flow version's case starts below this value, so it is the one that shows
        // the raise; the others must keep it.
        EXPECT_EQ(GameConfigs::ConsentFlowVersion(), static_cast<int>(Flow::NEW_ATT));
    }
}

TEST_F(StartupTest, ARaisedFlowVersionClearsAnEarlierConsent) {
    // Only consent is given and the flow version stays as the reset left it, so the splash has to
    // raise the version itself.
    GameConfigs::SetConsentAccepted(true);
    ASSERT_TRUE(OpenSplash());
    Advance(1.2);
    EXPECT_EQ(splash->routedTo(), "AgeGate");
    EXPECT_FALSE(GameConfigs::ConsentAccepted());
}

TEST_F(StartupTest, TheRoutingRunsOnce) {
    Consented();
    age = -1;
    ASSERT_TRUE(OpenSplash());
    Advance(1.2);
    ASSERT_EQ(splash->routedTo(), "AgeGate");
    // Every answer is now right, so a second routing would choose the chooser. Both ways into it
    // are tried: the direct call, and a task count of 5, above the full value.
    if (auto* account = AccountManager::instance()) account->SetUserAge(30);
    Consented();
    splash->ContinueToMainMenu();
    splash->SetCountProcessInit(5);
    Advance(0.3);
    EXPECT_NE(ActiveScene(), "ChooseGame");
    // The gate's scene may have replaced the splash by now, which leaves the reference empty.
    if (splash) {
        EXPECT_EQ(splash->routedTo(), "AgeGate");
    }
}

TEST_F(StartupTest, TheBarEasesOverOneSecondAndRoutesAtItsEnd) {
    Consented();
    ASSERT_TRUE(OpenSplash());
    ASSERT_TRUE(splash->_slider);
    Advance(0.5);
    const float half = splash->_slider->value();
    // The bounds are wide because the bar eases: half the time need not mean half the value.
    EXPECT_GT(half, 0.3f);
    EXPECT_LT(half, 1.0f);
    EXPECT_EQ(splash->routedTo(), "");
    // Brings the total to 1.05 s, just past the bar's end.
    Advance(0.55);
    EXPECT_FLOAT_EQ(splash->_slider->value(), 1.0f);
    AwaitRoute();
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->routedTo(), "ChooseGame");
}

TEST_F(StartupTest, OnlineTheCrossPromotionIsAwaitedAtMostTenSeconds) {
    Online(true);
    Consented();
    ASSERT_TRUE(OpenSplash());
    // Both feeds fail (no public site) and count as done; the frames never come.
    EXPECT_EQ(splash->countProcessInit(), 2);
    // The ten-second limit is checked from both sides: at 9.5 s the count is still 2 and nothing
    // is routed, at 10.5 s the third task counts as done.
    Advance(9.5);
    EXPECT_EQ(splash->countProcessInit(), 2);
    EXPECT_EQ(splash->routedTo(), "");
    Advance(1.0);
    EXPECT_EQ(splash->countProcessInit(), 3);
    // The bar still has to run to its end before the route is taken.
    Advance(1.8);
    EXPECT_TRUE(AwaitScene("ChooseGame")) << ActiveScene();
}

TEST_F(StartupTest, OnlineWithTheFramesCachedTheThirdTaskIsDoneAtOnce) {
    Online(true);
    Consented();
    // Set before the splash opens, since the count is expected to be full right after its first
    // frames.
    CrossPromoManager::completedCreateGif = true;
    ASSERT_TRUE(OpenSplash());
    EXPECT_EQ(splash->countProcessInit(), 3);
    Advance(1.8);
    EXPECT_TRUE(AwaitScene("ChooseGame")) << ActiveScene();
}

TEST_F(StartupTest, TheLogoClipsEndReleasesTheHeldSplash) {
    world().LoadSceneNow(scenes::kLogoScene);
    Step(2);
    auto logos = world().FindObjectsOfType<LogoTolvo>();
    ASSERT_EQ(logos.size(), 1u);
    engine::Ref<LogoTolvo> logo(logos[0]);
    ASSERT_TRUE(logo->loadSceneOperation());
    ASSERT_TRUE(logo->_videoPlayer->isPrepared());
    const double length = logo->_videoPlayer->length();
    // Keeps the advance of length - 0.2 below well above zero.
    ASSERT_GT(length, 0.5);
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::NeverSleep);
    Advance(length - 0.2);
    EXPECT_EQ(ActiveScene(), "Logo");
    // A load whose activation is held back stops at 0.9, so the splash is ready but not yet shown.
    EXPECT_FLOAT_EQ(logo->loadSceneOperation()->progress(), 0.9f);
    // Goes from 0.2 s before the clip's end to 0.1 s after it, which lets the held scene in.
    Advance(0.3);
    Step(3);
    EXPECT_EQ(ActiveScene(), "Splash");
    // No curtain: the splash shows at once.
    auto* controller = SceneController::instance();
    ASSERT_TRUE(controller);
    // A controller without a fader also counts as showing no curtain.
    EXPECT_FALSE(controller->_sceneFader && controller->_sceneFader->isFading());
}

TEST_F(StartupTest, AClipThatNeverEndsOrNeverPreparesIsLeftAtItsLimit) {
    struct Case {
        engine::VideoPlayer::Script script;
        double limit;
    };
    for (Case c :
         {Case{engine::VideoPlayer::Script::NeverEnds, 2.0 + LogoTolvo::kEndGraceSeconds},
          Case{engine::VideoPlayer::Script::NeverPrepares, LogoTolvo::kUnknownLengthLimit}}) {
        Fresh();
        // The script must be in place before the logo scene loads and starts its clip. TearDown
        // clears the scripts, so they do not reach other tests.
        engine::VideoPlayer::SetScript(scenes::kLogoClip, c.script);
        world().LoadSceneNow(scenes::kLogoScene);
        // Looks 0.3 s before the limit and again 0.2 s after it, so leaving too early fails as
        // well as leaving too late.
        Advance(c.limit - 0.3);
        EXPECT_EQ(ActiveScene(), "Logo");
        Advance(0.5);
        Step(3);
        EXPECT_EQ(ActiveScene(), "Splash");
    }
}

}  // namespace
