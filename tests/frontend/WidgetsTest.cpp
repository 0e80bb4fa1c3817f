// The front-end widgets through the frame loop: the safe-area panels and banner margin, the
// menu's background clip and its 15 checks, the country console logo, native-size logos, and
// touch pressure with the item that reports it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Device.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/video/VideoPlayer.h"
#include "framework/FrameworkSeams.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/Installed.h"
#include "framework/MyImageLoader.h"
#include "frontend/CanvasSafeArea.h"
#include "frontend/ConsoleLogoLocalizer.h"
#include "frontend/GameLogo_AutoSetNativeSize.h"
#include "frontend/SlideShowController.h"
#include "frontend/SlideShowItem.h"
#include "frontend/TouchPressureHelper.h"
#include "platform/sdk/CountryDetectorAndroid.h"
#include "services/WebviewManager.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/player/PlayerDriver.h"

namespace {

using engine::GameObject;
using engine::ScreenOrientation;

// Builds each widget by hand in an empty world, steps frames and reads back what the widget did to
// its objects. The screen, the video scripts, the country plugin and GameConfigs are static state
// that outlives a world, so SetUp and TearDown put them back around each test. Tests that loop
// over cases call RestartWorld themselves, so that objects of one case cannot act in the next.
class WidgetsTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        GameConfigs::ResetForTesting();
        engine::Screen::SetSize(2400, 1080);
        // An empty value removes the override of the safe area; tests that need a cut-out set
        // their own rectangle before the first step.
        engine::Screen::SetSafeArea(std::nullopt);
        engine::Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
        // The flag is static, so a value left by an earlier test would still hold; it is cleared
        // before a test asks for the helper's instance.
        TouchPressureHelper::applicationIsQuitting = false;
    }
    void TearDown() override {
        engine::VideoPlayer::ClearScripts();
        engine::Screen::SetSafeArea(std::nullopt);
        engine::Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
        // The plugin is a callable held statically; left installed, it would go on answering with
        // this test's country.
        CountryDetectorAndroid::SetDeviceCountryPlugin(nullptr);
        GameConfigs::ResetForTesting();
        WorldTest::TearDown();
    }
    vh::test::PlayerDriver play;
};

// ---------------------------------------------------------------- safe area

struct Panels {
    // These pointers are borrowed from the current world, so the table test makes new panels after
    // each RestartWorld.
    CanvasSafeArea* area;
    GameObject* right;
    GameObject* left;
};

// The right panel hangs on the canvas's right edge, 300 wide; the left one stretches over the
// whole canvas but 300 narrower and 20 shorter. That height gap gives the left panel a top offset
// other than 0 to begin with, so the later check for 0 proves a change. The references are
// assigned after AddComponent and have to be in place by the first step.
Panels MakePanels() {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    GameObject* right = GameObject::Create("PanelRight", canvas);
    right->rect().anchorMin = {1, 0};
    right->rect().anchorMax = {1, 1};
    right->rect().sizeDelta = {300, 0};
    GameObject* left = GameObject::Create("PanelLeft", canvas);
    left->rect().anchorMin = {0, 0};
    left->rect().anchorMax = {1, 1};
    left->rect().sizeDelta = {-300, -20};
    auto* area = canvas->AddComponent<CanvasSafeArea>();
    area->_panelRight = engine::Ref<GameObject>(right);
    area->_panelLeft = engine::Ref<GameObject>(left);
    return {area, right, left};
}

// Distance from the right anchor to the panel's right edge, negative when the edge lies inside.
// With a centred pivot, position 0 and sizeDelta -300 it is 0 + -300 * 0.5 = -150. TopOffset does
// the same for height, and LeftOffset measures the left edge from the left anchor.
float RightOffset(const engine::RectTransform& r) {
    return r.anchoredPosition.x + r.sizeDelta.x * (1 - r.pivot.x);
}
float TopOffset(const engine::RectTransform& r) {
    return r.anchoredPosition.y + r.sizeDelta.y * (1 - r.pivot.y);
}
float LeftOffset(const engine::RectTransform& r) {
    return r.anchoredPosition.x - r.sizeDelta.x * r.pivot.x;
}

TEST_F(WidgetsTest, SafeAreaTable) {
    struct Case {
        const char* name;
        ScreenOrientation orientation;
        // The rectangle starts at x = 100 in each case, so 2200 leaves 100 pixels on both sides of
        // the 2400 screen. The 2400 case keeps that x yet counts as having no side cut-out: the
        // width decides, not the position.
        float safeWidth;
        // LandscapeRight appears with both 280 and 370, so the larger margin needs the cut-out as
        // well as the orientation.
        int margin;
        bool panelsTouched;
    } cases[] = {
        {"no side cut-out", ScreenOrientation::LandscapeRight, 2400, 280, false},
        {"landscape left", ScreenOrientation::LandscapeLeft, 2200, 280, true},
        {"landscape right", ScreenOrientation::LandscapeRight, 2200, 370, true},
        {"portrait", ScreenOrientation::Portrait, 2200, 0, true},
        {"upside down", ScreenOrientation::PortraitUpsideDown, 2200, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartWorld();
        engine::Screen::SetOrientation(c.orientation);
        engine::Screen::SetSafeArea(engine::Rect{100, 0, c.safeWidth, 1080});
        Panels p = MakePanels();
        // Copies, not references: the step below rewrites the live rects, and these hold the
        // layout from before it.
        const engine::RectTransform right = p.right->rect(), left = p.left->rect();
        const float leftEdge = LeftOffset(left);
        play.Step();
        EXPECT_EQ(p.area->marginRight(), c.margin);
        EXPECT_EQ(p.area->lastOrientation, c.orientation);
        if (!c.panelsTouched) {
            EXPECT_EQ(p.right->rect().sizeDelta, right.sizeDelta);
            EXPECT_EQ(p.right->rect().anchoredPosition, right.anchoredPosition);
            EXPECT_EQ(p.left->rect().sizeDelta, left.sizeDelta);
            EXPECT_EQ(p.left->rect().anchoredPosition, left.anchoredPosition);
            continue;
        }
        const float w = static_cast<float>(c.margin);
        EXPECT_EQ(p.right->rect().sizeDelta, (engine::Vector2{w, 0}));
        // With a centred pivot, a centre w / 2 inside the edge puts the panel flush with it: 370
        // wide sits at -185. In portrait w is 0, so the right panel collapses and the left one
        // reaches the edge.
        EXPECT_EQ(p.right->rect().anchoredPosition, (engine::Vector2{-w / 2, 0}));
        // The left panel ends where the right one begins, its left edge kept.
        EXPECT_FLOAT_EQ(RightOffset(p.left->rect()), -w);
        EXPECT_FLOAT_EQ(TopOffset(p.left->rect()), 0);
        // Traced for w = 280: the left edge starts at 0 - (-300 * 0.5) = 150. Ending at -280 with
        // that edge kept takes sizeDelta -430 and position -65, since -65 - 215 = -280 and -65 +
        // 215 = 150.
        EXPECT_FLOAT_EQ(LeftOffset(p.left->rect()), leftEdge);
    }
}

TEST_F(WidgetsTest, SafeAreaFollowsAnOrientationChange) {
    engine::Screen::SetSafeArea(engine::Rect{100, 0, 2200, 1080});
    Panels p = MakePanels();
    play.Step();
    EXPECT_EQ(p.area->marginRight(), 280);
    // The safe area stays the same, so the new margin can come from the orientation alone, noticed
    // in a frame after the first layout.
    engine::Screen::SetOrientation(ScreenOrientation::LandscapeRight);
    play.Step();
    EXPECT_EQ(p.area->marginRight(), 370);
    EXPECT_EQ(p.right->rect().sizeDelta.x, 370);
    EXPECT_EQ(p.area->lastOrientation, ScreenOrientation::LandscapeRight);
}

// ---------------------------------------------------------------- menu clip

struct Clip {
    SlideShowController* show;
    engine::VideoPlayer* player;
};

// The player's reference is assigned after the controller is added, so a caller has to set up game
// index, sound and video scripts before this and step only afterwards.
Clip MakeClip() {
    GameObject* obj = GameObject::Create("SlideShow");
    obj->AddComponent<engine::Image>();
    auto* player = obj->AddComponent<engine::VideoPlayer>();
    player->isLooping = true;  // as the menu's background plays
    auto* show = obj->AddComponent<SlideShowController>();
    show->_videoController = engine::Ref<engine::VideoPlayer>(player);
    return {show, player};
}

TEST_F(WidgetsTest, TheSecondTitlesClipIsNamedUnderTheStreamingAssetsAndPlaysOncePrepared) {
    // The index counts from 0 and the file name from 1, so index 1 names StartMenuVideo2.
    GameConfigs::SetIndexGame(1);
    const std::string url = WebviewManager::StreamingAssetsPath() + "/Video/StartMenuVideo2.mp4";
    EXPECT_EQ(SlideShowController::VideoUrl(1), url);
    Clip c = MakeClip();
    play.Step();
    EXPECT_EQ(c.player->url, url);
    // The packaged clip prepares at once and plays from the first check.
    EXPECT_TRUE(c.player->isPlaying());
    EXPECT_EQ(c.show->checks(), 1);
    EXPECT_GT(c.player->length(), 0);
}

// The expected counts fit checks one second apart, the first at about 0 s and the fifteenth at
// about 14 s. A clip ready at 0.5 s is seen by the second check, one ready at 13.5 s by the
// fifteenth, and one ready at 14.5 s comes too late.
TEST_F(WidgetsTest, TheClipPlaysOnlyWhenPreparedWithinFifteenChecks) {
    struct Case {
        const char* name;
        std::optional<double> prepareSeconds;  // none: never prepares
        bool plays;
        int checks;
    } cases[] = {
        {"ready at the second check", 0.5, true, 2},
        {"ready just before the last check", 13.5, true, 15},
        {"ready after the last check", 14.5, false, 15},
        {"never ready", std::nullopt, false, 15},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        RestartWorld();
        // All cases share one URL, and delays and scripts are keyed by it, so what the previous
        // case set has to go first.
        engine::VideoPlayer::ClearScripts();
        const std::string url = SlideShowController::VideoUrl(GameConfigs::indexGame());
        if (t.prepareSeconds)
            engine::VideoPlayer::SetPrepareDelay(url, *t.prepareSeconds);
        else
            engine::VideoPlayer::SetScript(url, engine::VideoPlayer::Script::NeverPrepares);
        Clip c = MakeClip();
        // Runs well past the fifteenth check, so a count of 15 also shows that the checking
        // stopped there.
        play.Play(20);
        EXPECT_EQ(c.player->isPlaying(), t.plays);
        EXPECT_EQ(c.show->checks(), t.checks);
    }
}

TEST_F(WidgetsTest, TheClipIsMutedWhileSoundIsOffAndBySupportThroughTheSeam) {
    // The setting is saved before the clip exists, so the mute has to be picked up from it when
    // the slide show starts.
    GameObject::Create("GameManager")->AddComponent<GameManager>()->SaveSoundSetting(false);
    Clip c = MakeClip();
    play.Step();
    EXPECT_TRUE(c.player->GetDirectAudioMute(0));
    auto* video = Installed<IMenuVideo>::Get();
    // The controller installs itself as the menu video, so support code can change the mute
    // without knowing its type. The assertion stops the test before a null pointer is used below.
    ASSERT_EQ(video, c.show);
    video->SetAudioTrackMute(0, false);
    EXPECT_FALSE(c.player->GetDirectAudioMute(0));
    engine::Destroy(c.show->gameObject());
    // The destruction takes effect in the frame loop. The seam must then read null, or its users
    // would be left with a pointer to a dead controller.
    play.Step();
    EXPECT_EQ(Installed<IMenuVideo>::Get(), nullptr);
}

TEST_F(WidgetsTest, EnablingTheSlideShowStopsTheFadeIn) {
    Clip c = MakeClip();
    auto* fade = GameObject::Create("FadeIn")->AddComponent<engine::Animator>();
    c.show->_mainMenuFadeInAnimator = engine::Ref<engine::Animator>(fade);
    // Disabling comes first to show that the call as such leaves the animator running; it is the
    // switch to true that stops it.
    c.show->SetIsEnable(false);
    EXPECT_TRUE(fade->enabled());
    c.show->SetIsEnable(true);
    EXPECT_TRUE(c.show->isEnable());
    EXPECT_FALSE(fade->enabled());
}

// ---------------------------------------------------------------- logos

TEST_F(WidgetsTest, TheConsoleLogoOfTheCountryMatchedIgnoringCaseWithItsFallback) {
    // Used as a plain object with no GameObject, since LogoFor needs just the region list; the
    // same list is given to the component in the loop below.
    ConsoleLogoLocalizer table;
    // One key is lower case and one upper case, so the lookups below prove that case is ignored on
    // both sides.
    table.region = {{"us", "Logo/logo1"}, {"JP", "Textures/logo_vesperon_jp"}};
    EXPECT_EQ(table.LogoFor("US"), "Logo/logo1");
    EXPECT_EQ(table.LogoFor("jp"), "Textures/logo_vesperon_jp");
    EXPECT_EQ(table.LogoFor("DE"), "Textures/logo_vesperon");
    EXPECT_EQ(table.LogoFor(""), "Textures/logo_vesperon");

    for (const char* country : {"Jp", "FR"}) {
        SCOPED_TRACE(country);
        RestartWorld();
        // Installed before the first step, when the component asks for the country. The lambda
        // copies a pointer to a string literal, which stays valid after the loop moves on.
        CountryDetectorAndroid::SetDeviceCountryPlugin([country] { return std::string(country); });
        GameObject* obj = GameObject::Create("ConsoleLogo");
        auto* loader = obj->AddComponent<MyImageLoader>();
        loader->image = engine::Ref<engine::Image>(obj->AddComponent<engine::Image>());
        // With this flag set the loader does not load by itself, as the next test shows, so
        // m_Loaded below proves that the localizer started the load.
        loader->m_NeedCall = true;
        obj->AddComponent<ConsoleLogoLocalizer>()->region = table.region;
        play.Step(2);
        EXPECT_EQ(loader->m_Path, table.LogoFor(country));
        EXPECT_TRUE(loader->m_Loaded);
    }
}

TEST_F(WidgetsTest, AConsoleLogoWithoutRegionsIsLeftAlone) {
    GameObject* obj = GameObject::Create("ConsoleLogo");
    auto* loader = obj->AddComponent<MyImageLoader>();
    loader->m_NeedCall = true;
    // A path set beforehand shows that an empty region list does not bring in the fallback logo
    // either.
    loader->m_Path = "Logo/logo2";
    obj->AddComponent<ConsoleLogoLocalizer>();
    play.Step(2);
    EXPECT_EQ(loader->m_Path, "Logo/logo2");
    EXPECT_FALSE(loader->m_Loaded);
}

TEST_F(WidgetsTest, ALogoTakesItsNativeSizeKeepingItsAspect) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    GameObject* obj = GameObject::Create("Logo", canvas);
    // Starts square and far from the texture's 320 by 100, so neither the size nor the aspect can
    // match by chance.
    obj->rect().sizeDelta = {10, 10};
    auto* image = obj->AddComponent<engine::Image>();
    image->sprite = engine::Sprite::FromTexture(engine::Texture2D::Create(320, 100));
    obj->AddComponent<GameLogo_AutoSetNativeSize>();
    play.Step();
    EXPECT_TRUE(image->preserveAspect);
    EXPECT_EQ(obj->rect().sizeDelta, (engine::Vector2{320, 100}));
}

// ---------------------------------------------------------------- touch pressure

TEST_F(WidgetsTest, PressureOfCurrentTouchesAndOneForAnUnknownTouch) {
    auto* helper = TouchPressureHelper::Instance();
    ASSERT_TRUE(helper);
    // No touchscreen exists yet. An unknown finger reads pressure 1 with maximum 1, so a caller
    // that divides the two gets 1 and never divides by zero.
    EXPECT_EQ(helper->getTouchID(3), -1);
    EXPECT_FALSE(helper->isPressed(3));
    EXPECT_EQ(helper->getPressure(3), 1);
    EXPECT_EQ(helper->getMaximumPossiblePressure(3), 1);

    engine::InputSystem::AddTouchscreen();
    engine::InputSystem::TouchDown(3, {100, 100});
    // Touch input reaches the helper through the frame loop, so each change of the touch is
    // followed by a step before it is read.
    play.Step();
    EXPECT_EQ(helper->getTouchID(3), 3);
    EXPECT_TRUE(helper->isPressed(3));
    EXPECT_EQ(helper->getPressure(3), 1);  // a new finger reads 1 of 1
    engine::InputSystem::TouchPressure(3, 1.5f, 3);
    play.Step();
    EXPECT_EQ(helper->getPressure(3), 1.5f);
    EXPECT_EQ(helper->getMaximumPossiblePressure(3), 3);
    // Finger 4 never touched the screen, so it keeps the fallback of 1 while finger 3 reads 1.5.
    EXPECT_EQ(helper->getPressure(4), 1);
    engine::InputSystem::TouchUp(3, {100, 100});
    play.Step();
    EXPECT_FALSE(helper->isPressed(3));
    // Lifting shows in two stages: in the first frame the finger no longer counts as pressed, and
    // a frame later its id must be gone too.
    play.Step();
    EXPECT_EQ(helper->getTouchID(3), -1);
}

TEST_F(WidgetsTest, TheItemReportsItsEventsAndTheRelativePressureOfItsTouch) {
    engine::InputSystem::AddTouchscreen();
    engine::InputSystem::TouchDown(5, {10, 10});
    // Pressure 1 of a maximum of 4: the item should report the ratio, 1 / 4 = 0.25, not the raw
    // value.
    engine::InputSystem::TouchPressure(5, 1, 4);
    play.Step();
    auto* item = GameObject::Create("Item")->AddComponent<SlideShowItem>();
    std::vector<SlideShowItem::PointerEvent> events;
    std::vector<float> pressures;
    std::vector<int> released;
    item->itemClicked = [&](SlideShowItem*, SlideShowItem::PointerEvent e,
                            engine::PointerEventData&) { events.push_back(e); };
    item->onDeepTouch = [&](SlideShowItem*, int id, float p) {
        EXPECT_EQ(id, 5);
        pressures.push_back(p);
    };
    item->onDeepTouchReleased = [&](SlideShowItem*, int id) { released.push_back(id); };

    engine::PointerEventData e;
    // The pointer id equals the id of the touch made above, which is how the item finds the touch
    // to follow.
    e.pointerId = 5;
    item->OnPointerDown(e);
    EXPECT_EQ(item->current3DTouchID, 5);
    play.Step(2);
    EXPECT_TRUE(pressures.empty());  // the screen reports no pressure
    // The touch was followed during the two frames before this too. Switching support on is the
    // one change, and the next frame brings exactly one report.
    engine::Touchscreen::pressureSupported = true;
    play.Step();
    EXPECT_EQ(pressures, (std::vector<float>{0.25f}));
    item->OnPointerUp(e);
    // The release is reported inside OnPointerUp itself, with no step in between.
    EXPECT_EQ(released, (std::vector<int>{5}));
    EXPECT_EQ(item->current3DTouchID, -1);
    // The finger is still down in the input system, yet no further pressure arrives, because the
    // item let go of its id on pointer up.
    play.Step();
    EXPECT_EQ(pressures.size(), 1u);
    item->OnPointerClick(e);
    e.pointerId = 9;  // no touch has this id
    item->OnPointerDown(e);
    // A press without a matching touch is still reported as DOWN, but leaves the item with no
    // touch to follow.
    EXPECT_EQ(item->current3DTouchID, -1);
    using K = SlideShowItem::PointerEvent;
    EXPECT_EQ(events, (std::vector<K>{K::DOWN, K::UP, K::CLICK, K::DOWN}));
}

}  // namespace
