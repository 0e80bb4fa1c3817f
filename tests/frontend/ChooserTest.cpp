// The game chooser through the frame loop: its covers, their navigation, a cover press into the
// title's main menu, the 0.2 s lock, the exit question and a flagged forced update.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "framework/GameConfigs.h"
#include "framework/MyImageLoader.h"
#include "framework/MyLocalizationManager.h"
#include "frontend/ChooseGameScene.h"
#include "scenes/StartupScenes.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/player/PlayerDriver.h"

namespace {

// The main menu is registered with this builder, so a cover press has a scene to load and its name
// can be checked without building a real menu.
void EmptyScene(engine::Scene&) {}

class ChooserTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        GameConfigs::ResetForTesting();
        engine::Application::ResetForTesting();
        engine::Screen::SetSize(1280, 720);
        GameConfigs::LoadConfig();
        engine::Scenes::Register(scenes::kChooseGameScene, &scenes::BuildChooseGameScene);
        engine::Scenes::Register(ChooseGameScene::kMainMenuScene, &EmptyScene);
    }
    void TearDown() override {
        GameConfigs::ResetForTesting();
        engine::Application::ResetForTesting();
        WorldTest::TearDown();
    }
    // Loads the scene at once, then runs five frames before looking for the chooser. The cast
    // gives null if another screen is showing, which the callers' ASSERT_TRUE catches. Preferences
    // and ROM names that a test changes must be set before this call.
    ChooseGameScene* Open() {
        world().LoadSceneNow(scenes::kChooseGameScene);
        play.Step(5);
        chooser = engine::Ref<ChooseGameScene>(dynamic_cast<ChooseGameScene*>(play.Screen()));
        return chooser.get();
    }
    std::string ActiveScene() { return world().activeScene() ? world().activeScene()->name() : ""; }

    vh::test::PlayerDriver play;
    engine::Ref<ChooseGameScene> chooser;
};

TEST_F(ChooserTest, OneCoverPerRomScrollingOnlyAboveThreeAndWrappingNavigation) {
    ASSERT_EQ(GameConfigs::romNames.size(), 3u);
    for (int extra : {0, 1}) {
        SCOPED_TRACE(extra);
        if (extra) {
            // The second pass needs a new world, and the fourth name must be in the list before
            // the scene builds its covers.
            RestartWorld();
            GameConfigs::romNames.push_back("R_4EN");
        }
        ASSERT_TRUE(Open());
        const auto& covers = chooser->covers();
        const size_t n = 3 + extra;
        ASSERT_EQ(covers.size(), n);
        for (size_t i = 0; i < n; ++i) {
            auto* loader = covers[i]->GetComponent<MyImageLoader>();
            ASSERT_TRUE(loader);
            EXPECT_EQ(loader->m_Path, "Cover/Cover" + std::to_string(i + 1));
            const auto& nav = covers[i]->navigation;
            // Both neighbours wrap. With three covers, the right of cover 2 is (2 + 1) % 3 = 0 and
            // the left of cover 0 is (0 + 3 - 1) % 3 = 2. Adding n first keeps the unsigned index
            // from going below zero.
            EXPECT_EQ(nav.selectOnRight.get(), covers[(i + 1) % n].get());
            EXPECT_EQ(nav.selectOnLeft.get(), covers[(i + n - 1) % n].get());
            EXPECT_FALSE(nav.selectOnUp);
            EXPECT_FALSE(nav.selectOnDown);
        }
        // Three covers leave horizontal scrolling off, the fourth turns it on.
        EXPECT_EQ(chooser->_scrollRect->horizontal, extra == 1);
        EXPECT_TRUE(chooser->padControllerOn());
    }
}

TEST_F(ChooserTest, TheSecondCoverOpensThatTitlesMainMenuOnce) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(play.Press(chooser->covers()[1].get()));
    EXPECT_EQ(GameConfigs::indexGame(), 1);
    EXPECT_EQ(GameConfigs::selectedRomName, "ROMS/R_2EN");
    EXPECT_EQ(GameConfigs::gameName, GameConfigs::romAlias[1]);
    // Within 0.2 s a further press is ignored.
    play.Step(3);
    // Index 2 would select the third title, so an index still at 1 shows that the call was
    // dropped.
    chooser->chooseGame(2);
    EXPECT_EQ(GameConfigs::indexGame(), 1);
    Advance(1.0);
    EXPECT_EQ(ActiveScene(), "MainMenu");
}

TEST_F(ChooserTest, NoRomNamesNoCovers) {
    // SetUp has already loaded the configuration, so the list is emptied here, between that load
    // and the scene's opening.
    GameConfigs::romNames.clear();
    ASSERT_TRUE(Open());
    EXPECT_TRUE(chooser->covers().empty());
}

TEST_F(ChooserTest, BackAsksToExitAndYesEndsTheRun) {
    ASSERT_TRUE(Open());
    play.Back();
    play.Step(3);
    EXPECT_EQ(play.TopTitle(), MyLocalizationManager::LoadKey("_DIALOG_TITLE_EXIT_GAME"));
    ASSERT_TRUE(play.PressOnTop("ButtonPositive"));
    // A positive answer both moves the task to the back and quits, each exactly once.
    EXPECT_EQ(engine::Application::moveTaskToBackCount(), 1);
    EXPECT_EQ(engine::Application::quitCount(), 1);
}

TEST_F(ChooserTest, AFlaggedUpdateLeavesThePadOffAndBackQuits) {
    // The flag has to be stored before the scene opens, because the chooser shows the update
    // dialog within its first frames.
    engine::Prefs::SetInt(GameConfigs::KEY_IS_NEW_VERSION_AVAILABLE, 1);
    ASSERT_TRUE(Open());
    EXPECT_FALSE(chooser->padControllerOn());
    ASSERT_TRUE(chooser->dialogForceUpdateNewVersion);
    play.Back();
    play.Step();
    EXPECT_EQ(engine::Application::quitCount(), 1);
    engine::Prefs::SetInt(GameConfigs::KEY_IS_NEW_VERSION_AVAILABLE, 0);
}

}  // namespace
