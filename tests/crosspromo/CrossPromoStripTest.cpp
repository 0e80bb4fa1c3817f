// The main menu's cross-promotion strip and its tiles, built from their templates over the
// real manager and the feed server on 127.0.0.1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crosspromo/CrossPromoPane.h"
#include "engine/core/GameObject.h"
#include "engine/core/Memory.h"
#include "engine/core/World.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InfiniteScroll.h"
#include "engine/ui/Text.h"
#include "framework/GameConfigs.h"
#include "framework/LoadingEffect.h"
#include "scenes/CrossPromoTemplates.h"
#include "services/AnalyticsManager.h"
#include "tests/crosspromo/CrossPromoFixture.h"

namespace {

using scenes::CrossPromoTemplates;
using vh::servers::FeedReply;
using vh::test::StepUntil;
namespace srv = vh::servers;

// Adds a canvas and a logo panel to the shared fixture, so that the strip has a parent to fill and
// a neighbour to resize. Tests either drive a lone tile with frames made by hand, or run manager
// and strip together through StartBoth.
class CrossPromoStripTest : public vh::test::CrossPromoTest {
protected:
    void SetUp() override {
        CrossPromoTest::SetUp();
        canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        logo = engine::GameObject::Create("Logo", canvas);
        logo->rect().anchorMin = {0, 0.5f};
        logo->rect().anchorMax = {1, 1};
        logo->rect().pivot = {0.5f, 0.5f};
        // With the pivot in the middle, the left edge is -330 + 350 = 20 and the right edge is
        // -330 - 350 = -680 from their anchors. Vertically, half of -40 gives 20 and -20. The
        // offline test relies on these numbers.
        logo->rect().sizeDelta = {-700,
                                  -40};  // offsets: (20, 20) lower left, (-680, -20) upper right
        logo->rect().anchoredPosition = {-330, 0};
    }

    // The strip on the canvas, its events recorded in `calls`.
    CrossPromoPane* Strip() {
        host = engine::GameObject::Create("CrossPromo", canvas);
        host->rect().anchorMin = {0, 0};
        host->rect().anchorMax = {1, 0};
        host->rect().sizeDelta = {-80, 210};
        host->rect().anchoredPosition = {0, 125};
        pane = CrossPromoTemplates::AttachStrip(*host, logo);
        // The recorders replace the handlers after AttachStrip and before any frame is stepped, so
        // no event gets past them.
        pane->attribution.adView = [this](const std::string& view, const std::string& content,
                                          const std::string& id, const std::string& type,
                                          const std::string& location) {
            calls.push_back("view " + view + " " + content + " [" + id + "] " + type + " " +
                            location);
        };
        pane->attribution.contentViewEnd = [this](const std::string& type,
                                                  const std::string& location) {
            calls.push_back("end " + type + " " + location);
        };
        pane->attribution.adClick = [this](const std::string& id) {
            // The number of links opened so far is part of the text, which makes the order of
            // event and link testable: 0 means the click was reported before its link opened.
            calls.push_back("click " + id + " (links opened: " +
                            std::to_string(engine::Application::openedUrls().size()) + ")");
        };
        return pane;
    }
    // A tile of its own from the template.
    AnimatedImage* Tile() {
        auto* obj = engine::Instantiate(CrossPromoTemplates::Tile(), canvas);
        return obj->GetComponent<AnimatedImage>();
    }
    // Frames of entry `k` in the store, each with its delay.
    std::vector<GifFrameRecord> Frames(int32_t k, const std::vector<float>& delays) {
        // The frames go into the shared store under `k` and stay there, so a test that needs two
        // different GIFs uses two different entry numbers.
        for (size_t n = 0; n < delays.size(); ++n) {
            auto tex = engine::Texture2D::Create(4, 2);
            SpriteFrames::instance().AddSprite(
                std::make_shared<SpriteFrame>(tex, delays[n], static_cast<int32_t>(n), k));
        }
        return SpriteFrames::instance().GetGifFrame(k);
    }
    CrossPromoObject Entry(int32_t k) {
        CrossPromoObject e;
        e.ad_id = "id" + std::to_string(k);
        e.index = k;
        e.gifName = "Game " + std::to_string(k);
        e.storeLink = "https://play.example/" + e.ad_id;
        return e;
    }
    // Manager and strip started; the frames arrive.
    void StartBoth() {
        // On return the frames are in the store but the logo flag is still false, so the strip has
        // made its tiles and not yet played them. The ASSERT ends only this helper, so a time-out
        // here does not stop the test that called it.
        StartManager();
        Strip();
        ASSERT_TRUE(WaitForFrames());
        Step(2);
    }

    // The world's objects are held as plain pointers. `host` and `pane` stay null until a test
    // attaches a strip.
    engine::GameObject* canvas = nullptr;
    engine::GameObject* logo = nullptr;
    engine::GameObject* host = nullptr;
    CrossPromoPane* pane = nullptr;
    std::vector<std::string> calls;
};

TEST_F(CrossPromoStripTest, TilesAreSizedFromTheirEntryAndClampedFirst) {
    // The width is fixed at 300 and the height follows the entry's ratio: 200 x 100 gives 300 *
    // 100 / 200 = 150, and 100 x 300 gives 900. A zero or negative side falls back to a 300
    // square, and 1 x 1000000 would be 300,000,000 high but stops at kMaxHeight.
    struct Case {
        int32_t w, h;
        float height;
    } cases[] = {{200, 100, 150},
                 {300, 150, 150},
                 {100, 300, 900},
                 {0, 100, 300},
                 {100, 0, 300},
                 {-5, -5, 300},
                 {1, 1000000, AnimatedImage::kMaxHeight}};
    for (const Case& c : cases) {
        AnimatedImage* tile = Tile();
        ASSERT_FLOAT_EQ(tile->_width, 300);
        tile->setEmptyItem(c.w, c.h);
        EXPECT_FLOAT_EQ(tile->_height, c.height) << c.w << " x " << c.h;
        EXPECT_EQ(tile->_goShadow->rect().sizeDelta, (engine::Vector2{300, c.height}));
        EXPECT_EQ(tile->_goGif->rect().sizeDelta, (engine::Vector2{300, c.height}));
        // The tile's outer rectangle is 30 higher than the picture and its shadow, and the caption
        // stays hidden until Play.
        EXPECT_EQ(tile->_rect->rect().sizeDelta, (engine::Vector2{300, c.height + 30}));
        EXPECT_FALSE(tile->_gifName->gameObject()->activeSelf());
    }
}

TEST_F(CrossPromoStripTest, ATileWaitsEachFrameItsDelayWithATenthFloorAndLoops) {
    AnimatedImage* tile = Tile();
    tile->setEmptyItem(200, 100);
    // The delays sit on both sides of the limit: 0.01 is raised to 0.1, while 0.02 and 0.05 stand.
    // The frames should therefore change at about 0.1, 0.12 and 0.17 s.
    tile->Play(Frames(5, {0.01f, 0.02f, 0.05f}), Entry(5));
    EXPECT_EQ(tile->currentFrame(), 0);
    EXPECT_TRUE(tile->_gifName->gameObject()->activeSelf());
    EXPECT_EQ(tile->_gifName->text, "Game 5");
    EXPECT_FALSE(tile->_iconLoading->enabled()) << "the spinner stops at the first frame";
    EXPECT_EQ(tile->_image->sprite, SpriteFrames::instance().GetSpriteFrame(5)[0]->sprite);
    // Steps of 1 ms keep the overshoot per frame small. The checks fall at 0.095, 0.105, 0.13 and
    // 0.185 s, each between two expected changes.
    world().Advance(0.095, 0.001);
    EXPECT_EQ(tile->currentFrame(), 0) << "0.01 s counts as 0.1 s";
    world().Advance(0.01, 0.001);
    EXPECT_EQ(tile->currentFrame(), 1);
    world().Advance(0.025, 0.001);
    EXPECT_EQ(tile->currentFrame(), 2) << "0.02 s is kept";
    world().Advance(0.055, 0.001);
    EXPECT_EQ(tile->currentFrame(), 0) << "after the last frame, the first";
    // One timer for each frame shown: 0, 1, 2 and 0 again.
    EXPECT_EQ(tile->timersStarted(), 4);

    // Play again restarts at frame 0 with the new frames; a one-frame GIF starts no timer.
    tile->Play(Frames(6, {0.5f}), Entry(6));
    // The count is read after Play and must hold for a whole second, which shows both that a
    // single frame starts no timer and that the earlier three-frame loop no longer runs.
    const int timers = tile->timersStarted();
    world().Advance(1, 0.01);
    EXPECT_EQ(tile->currentFrame(), 0);
    EXPECT_EQ(tile->timersStarted(), timers);
    EXPECT_EQ(tile->_image->sprite, SpriteFrames::instance().GetSpriteFrame(6)[0]->sprite);

    // No frames: the caption shows, the spinner stops, nothing plays.
    AnimatedImage* empty = Tile();
    empty->Play({}, Entry(7));
    EXPECT_EQ(empty->currentFrame(), -1);
    EXPECT_TRUE(empty->_gifName->gameObject()->activeSelf());
    EXPECT_FALSE(empty->_iconLoading->enabled());
}

TEST_F(CrossPromoStripTest, TheStripPlaysEveryTileAfterTheLogoAndReportsOneView) {
    // Both counters are shared with whatever ran before, so the test compares against their values
    // at the start instead of fixed numbers.
    const uint64_t collections = engine::GC::CollectionCount();
    const int releases = world().unusedAssetReleases();
    StartBoth();
    ASSERT_EQ(pane->_listAnimatedImage.size(), 3u);
    EXPECT_EQ(pane->_listAnimatedImage[1]->_height, 150);
    EXPECT_EQ(pane->completeCreatedGifCount, 0) << "waiting for the logo";
    // Ten more frames with the logo still missing must change nothing: no tile counted, no view
    // sent, no flag raised.
    Step(10);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(CrossPromoPane::isLoadedCrossPromo);

    // The logo flag is the last condition. Within two frames all three tiles play, the view and
    // its end are reported in that order, and the shared flag goes up.
    GameConfigs::isLoadedLogo = true;
    Step(2);
    EXPECT_EQ(pane->completeCreatedGifCount, 3);
    EXPECT_TRUE(CrossPromoPane::isLoadedCrossPromo);
    EXPECT_TRUE(pane->loaded());
    EXPECT_EQ(calls,
              (std::vector<std::string>{"view successful_view launch_game [] banner mainMenu",
                                        "end banner mainMenu"}));
    EXPECT_EQ(pane->releases(), 1);
    EXPECT_GT(engine::GC::CollectionCount(), collections);
    // The world's count of asset releases is checked two frames after the strip's own count, which
    // leaves the release time to be carried out.
    Step(2);
    EXPECT_EQ(world().unusedAssetReleases(), releases + 1);
    EXPECT_NE(host->GetComponentInChildren<engine::InfiniteScroll>(), nullptr);
    for (const auto& tile : pane->_listAnimatedImage) EXPECT_EQ(tile->currentFrame(), 0);
    // A tenth of a second takes each tile past its first frame but not past its second.
    Advance(0.1);
    for (const auto& tile : pane->_listAnimatedImage) EXPECT_EQ(tile->currentFrame(), 1);

    // The second tile's click: its own event, then its own link.
    calls.clear();
    pane->_listAnimatedImage[1]->BtnOpenStore();
    EXPECT_EQ(calls, std::vector<std::string>{"click b (links opened: 0)"});
    EXPECT_EQ(engine::Application::openedUrls(), std::vector<std::string>{"market://details?id=b"});
    // `calls` was cleared before the click, so a view reported again during these 30 frames would
    // show up as a second entry.
    Step(30);
    EXPECT_EQ(calls.size(), 1u) << "the view is reported once";
}

TEST_F(CrossPromoStripTest, ATileDestroyedBeforeItsFramesIsNotCountedAndNoViewIsSent) {
    StartBoth();
    ASSERT_EQ(pane->_listAnimatedImage.size(), 3u);
    // The tile goes after the list is built and before the logo lets the tiles play. Only 2 of 3
    // can then be counted, and since the view and the flag depend on the full number, neither
    // follows.
    world().DestroyImmediate(pane->_listAnimatedImage[1]->gameObject());
    GameConfigs::isLoadedLogo = true;
    Step(3);
    EXPECT_EQ(pane->completeCreatedGifCount, 2);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(CrossPromoPane::isLoadedCrossPromo);
}

TEST_F(CrossPromoStripTest, OfflineWithoutFramesTheStripHidesAndTheLogoTakesTheCorner) {
    // Set before the manager starts, so its first frame already sees no network. The frame store
    // is empty too, and it is both together that hide the strip.
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    StartManager();
    Strip();
    Step(3);
    EXPECT_FALSE(host->activeSelf());
    // The logo panel's upper-right offset is (0, 0); its lower-left stays.
    const auto& rt = logo->rect();
    // An upper-right offset is position + size * (1 - pivot), and a lower-left one is position -
    // size * pivot. Horizontally the right edge moves from -680 to 0 while the left stays at 20;
    // with a centred pivot that is a size of -20 at position 10.
    EXPECT_FLOAT_EQ(rt.anchoredPosition.x + rt.sizeDelta.x * (1 - rt.pivot.x), 0);
    EXPECT_FLOAT_EQ(rt.anchoredPosition.y + rt.sizeDelta.y * (1 - rt.pivot.y), 0);
    EXPECT_FLOAT_EQ(rt.anchoredPosition.x - rt.sizeDelta.x * rt.pivot.x, 20);
    EXPECT_FLOAT_EQ(rt.anchoredPosition.y - rt.sizeDelta.y * rt.pivot.y, 20);
    EXPECT_FALSE(CrossPromoPane::isLoadedCrossPromo);
    EXPECT_EQ(server->requestCount(), 0u);
}

TEST_F(CrossPromoStripTest, AStaleFlagWithoutThisRunsFramesLeavesTheStripEmptyAndWaiting) {
    // Imitates saved flags from an earlier run that finished, while this run's frame store is
    // empty and the router refuses. The saved flags alone must not make the strip report a view.
    engine::Prefs::SetInt(CrossPromoManager::kCompletedKey, 1);
    engine::Prefs::SetInt(CrossPromoManager::kHasCacheKey, 1);
    server->Script(srv::kCrossPromoRouterRoute, FeedReply::Refused());
    GameConfigs::isLoadedLogo = true;
    StartManager();
    Strip();
    Settle(0.5);
    // Unlike the offline case, the device counts as connected here, so the strip stays active with
    // no tiles.
    EXPECT_TRUE(host->activeSelf());
    EXPECT_TRUE(pane->_listAnimatedImage.empty());
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(CrossPromoPane::isLoadedCrossPromo);
    // The refused request is not repeated within the half second.
    EXPECT_EQ(RouterRequests(), 1u);
}

TEST_F(CrossPromoStripTest, AStoreLinkThatIsNeitherHttpsNorMarketIsReportedNotOpened) {
    auto games = Games();
    // The links are changed before the manager starts, because tiles take them from the served
    // feed. Game b keeps its market link and is not clicked.
    games[0].storeLink = "http://play.example/a";
    games[2].storeLink = "javascript:alert(1)";
    Serve(games);
    StartBoth();
    GameConfigs::isLoadedLogo = true;
    Step(2);
    vh::test::LogCapture log;
    calls.clear();
    pane->_listAnimatedImage[0]->BtnOpenStore();
    pane->_listAnimatedImage[2]->BtnOpenStore();
    // The click event is sent even when the link is then refused, so the two are independent: two
    // clicks are recorded and no link is opened.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"click a (links opened: 0)", "click c (links opened: 0)"}));
    EXPECT_TRUE(engine::Application::openedUrls().empty());
    EXPECT_EQ(pane->_listAnimatedImage[0]->refusedLinks(), 1);
    EXPECT_TRUE(log.Contains("neither https nor market://"));
    AnimatedImage* bare = Tile();
    bare->BtnOpenStore();  // no entry: nothing
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(CrossPromoStripTest, TheViewReachesTheCollectorOnlyAfterAttributionStarted) {
    auto* analytics = engine::GameObject::Create("Analytics")->AddComponent<AnalyticsManager>();
    StartManager();
    // The strip is attached by hand because Strip() would replace the handlers with recorders, and
    // this test needs the real path into the analytics manager.
    host = engine::GameObject::Create("CrossPromo", canvas);
    pane = CrossPromoTemplates::AttachStrip(*host, logo);  // events to the analytics manager
    ASSERT_TRUE(WaitForFrames());
    vh::test::LogCapture log;
    GameConfigs::isLoadedLogo = true;
    Step(3);
    ASSERT_TRUE(CrossPromoPane::isLoadedCrossPromo);
    // Before Init the view and its end wait in the pending list in the order they were sent, and
    // the log shows no sign of them. Init followed by a few frames lets them through.
    ASSERT_EQ(analytics->_listPendingEvents.size(), 2u);
    EXPECT_EQ(analytics->_listPendingEvents[0].first, "ad_view");
    EXPECT_EQ(analytics->_listPendingEvents[1].first, "sd_content_view_end");
    EXPECT_FALSE(log.Contains("attribution event ad_view"));
    analytics->Init();
    Step(3);
    EXPECT_TRUE(log.Contains("attribution event ad_view"));
}

}  // namespace
