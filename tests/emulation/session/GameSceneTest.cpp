// What the "Game" scene places for a directly started session, and the session on screen.
#include "backend/AccountManager.h"
#include "emulation/filters/DialogGraphicsSettings.h"
#include "emulation/filters/GraphicFilter.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/render/SoftwareRenderer.h"
#include "framework/AudioController.h"
#include "framework/DelegateHandler.h"
#include "framework/EventManager.h"
#include "framework/EventSystemV2.h"
#include "input/ControlLayoutManager.h"
#include "input/ControlNavigationHandler.h"
#include "input/DPadControl.h"
#include "multiplayer/MultiplayerManager.h"
#include "scenes/AllScenes.h"
#include "tests/emulation/session/GameFixture.h"
#include "toolkit/SaveManager.h"

using namespace sessiontest;

namespace {

// The cases start the scene through StartGame and then inspect the live world: singletons,
// components found by type, the host's fields and the pixels of a software render. Filter searches
// the world again on each call, so a case that has started another session gets the filter of the
// current scene and not a pointer kept from the one before.
class GameSceneContentsTest : public GameSceneTest {
protected:
    GraphicFilter* Filter() { return engine::FindObjectOfType<GraphicFilter>(); }
};

TEST_F(GameSceneContentsTest, ADirectlyStartedGameHasItsManagersAndPlays) {
    scenes::RegisterAll();
    ASSERT_TRUE(engine::Scenes::Has("Game"));
    PlayGameScene* s = StartGame();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->gameObject()->name(), "Canvas");
    EXPECT_TRUE(s->gameObject()->CompareTag("Canvas"));
    ASSERT_NE(engine::Camera::main(), nullptr);
    EXPECT_EQ(engine::Camera::main()->gameObject()->tag(), "MainCamera");
    EXPECT_NE(SceneController::instance(), nullptr);
    EXPECT_NE(AudioController::instance(), nullptr);
    EXPECT_NE(EventSystemV2::ESV2(), nullptr);
    EXPECT_NE(ControlNavigationHandler::Instance(), nullptr);
    EXPECT_NE(DelegateHandler::Instance(), nullptr);
    EXPECT_NE(MultiplayerManager::Instance(), nullptr);
    EXPECT_NE(EventManager::instance(), nullptr);
    EXPECT_NE(AccountManager::instance(), nullptr);
    EXPECT_NE(TutorialFlow::instance(), nullptr);
    EXPECT_EQ(gm()->ModePlay(), PlayingMode::Single);
    EXPECT_EQ(host()->State(), ConsoleState::Playing);
    // The scene has to point at the very host that the fixture finds, otherwise the checks on
    // host() would say nothing about this scene's session.
    EXPECT_EQ(s->_corvaneManager.get(), host());
    EXPECT_NE(s->controlLayoutManager.get(), nullptr);
    EXPECT_NE(s->touchControlManager.get(), nullptr);
    EXPECT_TRUE(s->touchControlManager->enabled());
    // The on-screen controls were set up, and the pad is the three-button one.
    auto* dpad = engine::FindObjectOfType<DPadControl>();
    ASSERT_NE(dpad, nullptr);
    EXPECT_TRUE(dpad->enabled());
    EXPECT_EQ(probe->sixButtons.back(), false);

    // The screen shows the core's texture through the screen filter.
    GraphicFilter* f = Filter();
    ASSERT_NE(f, nullptr);
    // The filter works on the same Image the host puts the core's texture on, so a changed filter
    // mode shows up on that texture itself.
    EXPECT_EQ(f->m_Image.get(), host()->mainTexture.get());
    EXPECT_EQ(f->m_Image->texture, host()->emulator->GetCurrentTexture());
    EXPECT_EQ(f->m_Image->texture->filterMode, engine::FilterMode::Point) << "classic";
    // The preference is stored before the event goes out, because the event carries no value and
    // the new mode has to be readable when it is handled.
    engine::Prefs::SetInt(GraphicFilter::kFilterModeKey, 1);
    EventManager::TriggerEvent(GraphicFilter::kChangeFilterEvent);
    EXPECT_EQ(f->m_Image->texture->filterMode, engine::FilterMode::Bilinear) << "smooth";

    // A second session reuses the managers.
    world().LoadSceneNow(kMainMenuScene);
    // Going to the main menu ends the session and leaves the mode at None, so it has to be set
    // again before the scene is loaded directly.
    gm()->SetModePlay(PlayingMode::Single);
    world().LoadSceneNow(scenes::kGameScene);
    Step(2);
    // Loading the scene again must not leave a second set of managers beside the surviving one; a
    // duplicate would make these sizes 2.
    EXPECT_EQ(world().FindObjectsOfType<GameManager>().size(), 1u);
    EXPECT_EQ(world().FindObjectsOfType<GameInputController>().size(), 1u);
    EXPECT_EQ(world().FindObjectsOfType<TutorialFlow>().size(), 1u);
    EXPECT_EQ(host()->State(), ConsoleState::Playing);
}

TEST_F(GameSceneContentsTest, TheSaveManagerGetsTheHostWhenOneExists) {
    StartGame();
    auto* saves = engine::GameObject::Create("SaveManager")->AddComponent<SaveManager>();
    // Without this the load inside the next StartGame would destroy the save manager before the
    // new host could be handed to it.
    world().DontDestroyOnLoad(saves->gameObject());
    StartGame();
    EXPECT_EQ(saves->corvaneManager.get(), host());
    world().LoadSceneNow(kMainMenuScene);
    // The save manager outlives the session here, so its reference to the host must read null once
    // the scene is gone.
    EXPECT_EQ(saves->corvaneManager.get(), nullptr);
}

// The running title on screen at both screen sizes, in each layout of the screen filter.
TEST_F(GameSceneContentsTest, TheRunningTitleFillsTheScreenImage) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        // The size is set before the scene starts, so the session is laid out at that size from
        // its first frame.
        engine::Screen::SetSize(w, h);
        StartGame();
        // More than ten core frames make sure the title has drawn something; the extra display
        // frame after it brings a recent picture to the screen.
        ASSERT_TRUE(player.WaitUntil([&] { return CoreFrame() > 10; }));
        Step();
        GraphicFilter* f = Filter();
        for (int layout = 0; layout < 3; ++layout) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " layout " +
                         std::to_string(f->PixelType));
            engine::SoftwareRenderer renderer;
            const engine::Texture2D& frame = renderer.Render();
            ASSERT_EQ(frame.width(), w);
            const engine::Rect r = engine::RectLayout::ScreenRect(*f->gameObject());
            ASSERT_GT(r.width, w / 2.0f);
            // The sky of title 1 fills the picture; the side bands stay black.
            const engine::Color32 mid = frame.GetPixel32(static_cast<int>(r.center().x),
                                                         static_cast<int>(r.y + r.height * 0.7f));
            EXPECT_GT(mid.b, 150) << int(mid.r) << "," << int(mid.g) << "," << int(mid.b);
            // Half of r.x is the middle of the left band: a picture starting at x = 160 is probed
            // at column 80. This needs a picture that does not start at the screen's edge.
            const engine::Color32 side = frame.GetPixel32(static_cast<int>(r.x) / 2, h / 2);
            EXPECT_LT(side.r + side.g + side.b, 30);
            // Change comes after the checks, so the layout the scene starts with is tested too,
            // and the trace names the filter's own value instead of the loop counter.
            f->Change();
        }
    }
}

}  // namespace
