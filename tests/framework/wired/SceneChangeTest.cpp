/*
 * Runs whole scene changes through the scene controller and follows the curtain, the music level
 * and the current screen on the way. A change covers the old scene while the music fades, holds
 * the finished load until the curtain is up, then swaps the scenes and uncovers the new one. The
 * tests also cover requests made during a change, unknown scenes and a scene whose canvas carries
 * no screen. The last one starts play from a menu and checks that the music and the banner are
 * gone before the game scene opens.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "framework/DialogOpener.h"
#include "frontend/MainMenuScene.h"
#include "frontend/RegionStart.h"
#include "platform/sdk/AdsSdk.h"
#include "platform/sdk/SdkThread.h"
#include "scenes/DialogTemplates.h"
#include "services/AdsManager.h"
#include "tests/framework/wired/FrameworkFixture.h"

namespace {

class SceneChangeTest : public vh::test::FrameworkTest {
protected:
    engine::Image* Curtain() { return sc()->_sceneFader->_fader.get(); }
    float CurtainAlpha() { return Curtain()->canvasRenderer().GetAlpha(); }
    // The level runs from 0, silent, to 1, full.
    float Music() { return audio()->mixer->GetLevel("Music"); }
};

TEST_F(SceneChangeTest, TimelineCoversLoadsActivatesAndUncovers) {
    // At 60 frames a second this is 0.5 s, twice the 0.25 s that the curtain needs to cover the
    // screen.
    world().SetSceneLoadFrames(30);  // the load reaches 0.9 after the curtain is up
    // The reference turns empty when the screen is destroyed, which is how the test later sees
    // that the old scene is gone.
    engine::Ref<BaseGameScene> first(screen());
    std::optional<uint64_t> loadedFrame;
    world().sceneLoaded.AddListener(
        [&](engine::Scene*, engine::LoadSceneMode) { loadedFrame = world().frameCount(); });
    // The counter is static and may already hold passes from earlier changes, so only the
    // difference is checked.
    const int passes = SceneFader::cleanupPasses;
    const uint64_t f0 = world().frameCount();

    sc()->ChangeScene(vh::test::kFixtureNextScene);
    EXPECT_TRUE(Curtain()->gameObject()->activeInHierarchy());
    EXPECT_EQ(CurtainAlpha(), 0);
    // Half of the 0.25 s cover, so the curtain and the music should both stand at 0.5.
    Advance(0.125);
    EXPECT_NEAR(CurtainAlpha(), 0.5f, 0.01f);
    EXPECT_NEAR(Music(), 0.5f, 0.01f);
    Advance(0.125);
    EXPECT_EQ(CurtainAlpha(), 1.0f);
    EXPECT_NEAR(Music(), 0.0f, 1e-4);
    // Only about 15 of the 30 load frames have passed, so the old screen is still in place behind
    // the full curtain.
    EXPECT_EQ(screen(), first.get());

    // Held until the load reaches 0.9 (in frame f0 + 30), then one frame more: the fader sees
    // it in the next frame, waits one and lets the scene activate.
    while (!loadedFrame && world().frameCount() < f0 + 40) Step();
    ASSERT_TRUE(loadedFrame);
    EXPECT_EQ(*loadedFrame, f0 + 32);
    EXPECT_EQ(SceneFader::cleanupPasses, passes + 1);
    EXPECT_EQ(CurtainAlpha(), 1.0f);
    // The previous scene is gone; the new one registers one frame after its load.
    EXPECT_EQ(screen(), nullptr);
    // With no screen registered there is nothing to open a dialog on, and the opener returns null.
    // The same call succeeds at the end of the test.
    EXPECT_EQ(gm()->DIALOG_OPENER()->OpenDialog(scenes::DialogTemplates::TwoButtons(), ""),
              nullptr);
    Step();
    ASSERT_NE(screen(), nullptr);
    EXPECT_FALSE(first);
    EXPECT_TRUE(screen()->IsLoaded());
    EXPECT_TRUE(screen()->IsForeground());

    // Uncovered over 0.25 s (15 frames) from the activation as the music rises.
    while (world().frameCount() < f0 + 40) Step();
    // Frame f0 + 40 is 8 frames after the activation at f0 + 32. Of 15 frames that is about 0.53,
    // so the curtain is near 0.47 and the music near 0.53; the bounds are wide on purpose.
    EXPECT_GT(CurtainAlpha(), 0.2f);
    EXPECT_LT(CurtainAlpha(), 0.8f);
    EXPECT_GT(Music(), 0.2f);
    EXPECT_LT(Music(), 0.8f);
    while (world().frameCount() < f0 + 46) Step();
    // 14 of the 15 frames are done, so the curtain object is still active. The next step is the
    // fifteenth and switches it off.
    EXPECT_TRUE(Curtain()->gameObject()->activeInHierarchy());
    Step();
    EXPECT_FALSE(Curtain()->gameObject()->activeInHierarchy());
    EXPECT_EQ(CurtainAlpha(), 0);
    EXPECT_NEAR(Music(), 1.0f, 1e-4);
    EXPECT_FALSE(sc()->_sceneFader->isFading());

    // The managers stayed; the opener is the new scene's.
    EXPECT_EQ(gm()->DIALOG_OPENER()->gameObject(), screen()->gameObject());
    EXPECT_NE(gm()->DIALOG_OPENER()->OpenDialog(scenes::DialogTemplates::TwoButtons(), ""),
              nullptr);
}

TEST_F(SceneChangeTest, ChangeAskedForWhileOneRunsIsIgnored) {
    int loads = 0;
    std::string last;
    world().sceneLoaded.AddListener([&](engine::Scene* s, engine::LoadSceneMode) {
        ++loads;
        last = s->name();
    });
    sc()->ChangeScene(vh::test::kFixtureNextScene);
    Advance(0.1);
    // Falls inside the 0.25 s cover of the first change. It names another scene, so `last` would
    // give it away if it were queued or took over.
    sc()->ChangeScene(vh::test::kFixtureScene);
    Advance(1.0);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(last, vh::test::kFixtureNextScene);
    sc()->ChangeScene(vh::test::kFixtureScene);  // accepted once the first has ended
    Advance(1.0);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(last, vh::test::kFixtureScene);
    // The managers of the reloaded scene were duplicates and went; the first ones stayed.
    EXPECT_EQ(world().FindObjectsOfType<GameManager>().size(), 1u);
    // An unknown scene starts nothing.
    sc()->ChangeScene("NoSuchScene");
    EXPECT_FALSE(sc()->_sceneFader->isFading());
}

TEST_F(SceneChangeTest, SceneWithoutAScreenOnItsCanvasFallsBackToAnyLoadedScreen) {
    engine::Scenes::Register("OddScene", [](engine::Scene&) {
        // The tagged canvas has no screen component, and the only screen sits on an object beside
        // it, so a search limited to the canvas would find nothing.
        auto* bare = engine::GameObject::Create("Canvas");
        bare->SetTag("Canvas");
        bare->AddComponent<engine::Canvas>();
        auto* other = engine::GameObject::Create("Elsewhere");
        other->AddComponent<vh::test::FixtureScreen>();
    });
    sc()->ChangeScene("OddScene");
    Advance(1.0);
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->gameObject()->name(), "Elsewhere");
    EXPECT_TRUE(screen()->IsLoaded());
}

TEST_F(SceneChangeTest, StartingPlayStopsTheMenuMusicRemovesTheBannerAndGoesToGame) {
    engine::Scenes::Register("Menu", [](engine::Scene&) {
        auto* menu = scenes::BuildScreenCanvas<MainMenuScene>();
        auto* region = engine::GameObject::Create("RegionStart", menu->gameObject())
                           ->AddComponent<RegionStart>();
        // The two are linked both ways: the region start needs the menu it acts for, and the menu
        // hands out the region start to the test.
        region->SetMainMenu(menu);
        menu->_regionStart = region;
    });
    engine::Scenes::Register("Game", &vh::test::BuildFrameworkFixtureNextScene);
    // A set-up banner: the ad network has started and filled one.
    namespace sdk = platform::sdk;
    // The SDK state is static and outlives a test, so it is reset here and again at the end.
    sdk::AdsSdk::ResetForTesting();
    sdk::AdsSdk::DeclareGame("4730814", sdk::AdsSdk::Audience::Normal);
    sdk::AdsSdk::Initialize("4730814", false, {});
    auto* ads = engine::GameObject::Create("Ads")->AddComponent<AdsManager>();
    ASSERT_TRUE(ads->bannerController);
    ads->bannerController->SetUp(true, 0, nullptr, nullptr, nullptr, nullptr);
    // The SDK works on its own thread. Each round waits for that thread and then steps a frame so
    // that the main thread can take up the results, with at most eight rounds.
    for (int i = 0; i < 8 && !ads->bannerController->isSetUpped; ++i) {
        sdk::SdkThread::WaitIdle();
        Step();
    }
    ASSERT_TRUE(ads->bannerController->isSetUpped);
    sc()->ChangeScene("Menu");
    Advance(1.0);
    auto* menu = dynamic_cast<MainMenuScene*>(gm()->MainMenuScene());
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->regionStart(), nullptr);
    menu->PlayMusic(engine::AudioClip::Load("Sounds/music_menu"));
    Advance(0.7);
    // The music must really be playing first, or the later check that it stopped would prove
    // nothing.
    ASSERT_TRUE(audio()->audioSource->isPlaying());

    menu->regionStart()->StartCorvane("ignored");
    EXPECT_TRUE(audio()->audioSource->isPlaying());  // queued, not run yet
    EXPECT_FALSE(sc()->_sceneFader->isFading());
    // This one frame runs the queued work: after it the music is silent, the banner is gone and
    // the scene change is under way.
    Step();
    EXPECT_FALSE(audio()->audioSource->isPlaying());
    EXPECT_FALSE(sdk::AdsSdk::Banner::isLoaded()) << "the banner is destroyed";
    EXPECT_FALSE(ads->bannerController->isSetUpped);
    EXPECT_TRUE(sc()->_sceneFader->isFading());
    Advance(1.0);
    EXPECT_EQ(world().activeScene()->name(), "Game");
    EXPECT_EQ(gm()->MainMenuScene(), nullptr);
    // Lets the SDK thread finish its work before the reset, so that nothing from this test runs on
    // into the cleared state.
    sdk::SdkThread::WaitIdle();
    sdk::AdsSdk::ResetForTesting();
}

}  // namespace
