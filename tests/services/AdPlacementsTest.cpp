// The three placements over the ad network's stand-in: the banner's set-up, show, hide and tap,
// the interstitial's and the rewarded video's results as the player closes their screens, and
// the network's reports arriving from its own thread.
#include "engine/core/MainThread.h"
#include "engine/io/Device.h"
#include "framework/GameConfigs.h"
#include "platform/sdk/AdsSdk.h"
#include "platform/sdk/SdkThread.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "tests/services/ServicesFixture.h"

namespace {

namespace sdk = platform::sdk;
using State = sdk::AdsShowCompletionState;

class AdPlacementsTest : public svc::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        engine::Screen::SetSize(1280, 720);
        MakeManagers();
        GiveConsent(true);
    }
    // The ad stack started, its placements loaded.
    void StartAds(bool banner = true) {
        ads->Init();
        ASSERT_TRUE(FrameUntil([banner] {
            return sdk::AdsSdk::loaded("video") && sdk::AdsSdk::loaded("rewardedVideo") &&
                   sdk::AdsSdk::Banner::isLoaded() == banner;
        }));
        ClearEvents();  // ad_init
    }
    int Count(const std::string& op, const std::string& value = "") {
        int n = 0;
        for (const auto& c : sdk::AdsSdk::calls())
            if (c.op == op && (value.empty() || c.value == value)) ++n;
        return n;
    }
    // The analytics batch's and the attribution list's event names, in order.
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        for (const auto& e : analytics->mListEvent) out.push_back(AnalyticsManager::NameOf(e.Type));
        for (const auto& [name, params] : analytics->_listPendingEvents)
            out.push_back("af:" + name);
        return out;
    }
    void ClearEvents() {
        analytics->mListEvent.clear();
        analytics->_listPendingEvents.clear();
    }
    // Actions that write what ran into `seen`.
    std::function<void()> Note(const std::string& what) {
        return [this, what] { seen.push_back(what); };
    }
    bool ShowInterstitial() {
        return ads->interstitialController->ShowAdsInterstitial(Note("finished"), Note("skipped"),
                                                                Note("failed"), Note("done"));
    }
    std::vector<std::string> seen;
};

TEST_F(AdPlacementsTest, TheBannerWaitsForOneLoadedAndOnlyTheLatestSetUpFinishes) {
    sdk::AdsSdk::ScriptFill(false, true);
    StartAds(/*banner=*/false);  // the banner does not fill yet
    KestrelAdsBannerController* banner = ads->bannerController.get();
    ASSERT_NE(banner, nullptr);
    banner->SetUp(true, 0, Note("first set up"), nullptr, nullptr, nullptr);
    Frame(3);
    banner->SetUp(false, 24, Note("set up"), Note("shown"), Note("hidden"), Note("clicked"));
    banner->Show();
    banner->Hide();
    banner->Destroy();
    Frame(5);
    EXPECT_FALSE(banner->isSetUpped);
    EXPECT_EQ(Count("Banner.Show") + Count("Banner.Hide") + Count("setParams"), 0)
        << "nothing before a banner is loaded";

    sdk::AdsSdk::ScriptFill(true, true);
    ASSERT_TRUE(FrameUntil([&] { return banner->isSetUpped; }));
    EXPECT_EQ(seen, std::vector<std::string>{"set up"}) << "the first set-up was abandoned";
    ASSERT_EQ(Count("setParams"), 1);
    for (const auto& c : sdk::AdsSdk::calls())
        if (c.op == "setParams") {
            EXPECT_EQ(c.params, (sdk::OrderedParams{{"centred", "false"}, {"marginRight", "24"}}));
        }
    EXPECT_EQ(Count("Banner.SetPosition",
                    std::to_string(static_cast<int>(sdk::BannerPosition::BOTTOM_CENTER))),
              1);
    EXPECT_FALSE(sdk::AdsSdk::bannerVisible()) << "the set-up does not show it";

    // Shown at the bottom, its right edge 24 px from the screen's.
    banner->Show();
    auto rect = sdk::AdsSdk::bannerRect();
    ASSERT_TRUE(rect);
    EXPECT_NEAR(rect->x + rect->width, 1280 - 24, 1);
    EXPECT_NEAR(rect->y, 0, 1);
    // The network reports from its own thread: nothing runs before the queue drains.
    sdk::SdkThread::WaitIdle();
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_GT(engine::MainThread::Pending(), 0u);
    Frame();
    EXPECT_EQ(seen.back(), "shown");
    EXPECT_EQ(Events(), (std::vector<std::string>{"ad_complete", "ad_impression", "af:ad_view",
                                                  "af:sd_content_view_end"}));
    ClearEvents();
    EXPECT_TRUE(sdk::AdsSdk::TapBanner());
    Frame();
    EXPECT_EQ(seen.back(), "clicked");
    banner->Hide();
    Frame();
    EXPECT_EQ(seen.back(), "hidden");
    EXPECT_TRUE(sdk::AdsSdk::Banner::isLoaded()) << "a hidden banner stays loaded";
    banner->Show();
    Frame();
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"ad_impression", "af:ad_view", "af:sd_content_view_end"}))
        << "ad_complete goes with the run's first banner only";

    // Centred, on a set-up for the middle of the screen.
    banner->Destroy();
    EXPECT_FALSE(banner->isSetUpped);
    EXPECT_FALSE(sdk::AdsSdk::bannerVisible());
    banner->SetUp(true, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(FrameUntil([&] { return banner->isSetUpped; })) << "a new banner loads";
    banner->Show();
    rect = sdk::AdsSdk::bannerRect();
    ASSERT_TRUE(rect);
    EXPECT_NEAR(rect->x + rect->width / 2, 640, 1);
}

// The interstitial's results, as the player closes its screen after or before the countdown,
// or as the network reports them; each runs one result action, then done, then forgets both.
TEST_F(AdPlacementsTest, AnInterstitialResultRunsItsActionThenDoneAndIsForgotten) {
    StartAds();
    struct Case {
        const char* name;
        std::function<void()> end;
        std::vector<std::string> seen;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"watched",
         [&] {
             Run(sdk::AdsSdk::kInterstitialSeconds + 0.1);
             ASSERT_TRUE(sdk::AdsSdk::PressClose());
         },
         {"finished", "done"},
         {"ad_complete"}},
        {"closed early",
         [&] {
             Run(2);
             ASSERT_TRUE(sdk::AdsSdk::PressClose());
         },
         {"skipped", "done"},
         {"ad_complete"}},
        {"another end",
         [&] { sdk::AdsSdk::ReportShowComplete("video", State::UNKNOWN); },
         {"done"},
         {}},
        {"the show fails",
         [&] { sdk::AdsSdk::ReportShowFailure("video", sdk::AdsShowError::VIDEO_PLAYER_ERROR); },
         {"failed", "done"},
         {"ad_request", "af:ad_request"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!sdk::AdsSdk::loaded("video")) {
            ads->interstitialController->LoadAds();  // loaded once a run; again here for the table
            ASSERT_TRUE(FrameUntil([] { return sdk::AdsSdk::loaded("video"); }));
        }
        seen.clear();
        ClearEvents();
        analytics->mIsAdInitCompleted = false;
        EXPECT_TRUE(ShowInterstitial());
        Frame(2);
        ASSERT_TRUE(sdk::AdsSdk::showing());
        EXPECT_EQ(sdk::AdsSdk::showing()->kind, sdk::AdsSdk::Kind::Interstitial);
        c.end();
        Frame(2);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(Events(), c.events);
        EXPECT_FALSE(sdk::AdsSdk::showing());
        // A repeated report, one for another placement: nothing more runs.
        sdk::AdsSdk::ReportShowComplete("video", State::COMPLETED);
        sdk::AdsSdk::ReportShowFailure("video", sdk::AdsShowError::INTERNAL_ERROR);
        Frame(2);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(Events(), c.events);
    }

    // Nothing loaded (the placement loads once a run): still true, and the caller goes on.
    seen.clear();
    ClearEvents();
    EXPECT_FALSE(sdk::AdsSdk::loaded("video"));
    EXPECT_TRUE(ShowInterstitial());
    Frame(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"failed", "done"}));
    EXPECT_EQ(Events(), (std::vector<std::string>{"ad_request", "af:ad_request"}));
}

TEST_F(AdPlacementsTest, ReportsForAnotherPlacementOrAnEarlierShowAreIgnored) {
    StartAds();
    EXPECT_TRUE(ShowInterstitial());
    Frame(2);
    sdk::AdsSdk::ReportShowComplete("rewardedVideo", State::COMPLETED);
    sdk::AdsSdk::ReportShowFailure("banner", sdk::AdsShowError::INTERNAL_ERROR);
    Frame(2);
    EXPECT_TRUE(seen.empty()) << "another placement's reports";
    EXPECT_TRUE(sdk::AdsSdk::PressClose());
    Frame(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"skipped", "done"}));

    // A report already on its way when a new show starts is the earlier show's: dropped.
    ads->interstitialController->LoadAds();
    ASSERT_TRUE(FrameUntil([] { return sdk::AdsSdk::loaded("video"); }));
    seen.clear();
    EXPECT_TRUE(ShowInterstitial());
    Frame(2);
    Run(sdk::AdsSdk::kInterstitialSeconds);
    EXPECT_TRUE(sdk::AdsSdk::PressClose());
    sdk::SdkThread::WaitIdle();  // the completion waits in the main thread's queue
    EXPECT_TRUE(ads->interstitialController->ShowAdsInterstitial(
        Note("2 finished"), Note("2 skipped"), Note("2 failed"), Note("2 done")));
    Frame(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"failed", "done", "2 failed", "2 done"}))
        << "the first caller answered at the second show; the late completion reaches no one";
}

// A second show while one runs first answers the earlier caller, so that every caller goes on.
TEST_F(AdPlacementsTest, ASecondShowWhileOneRunsAnswersTheEarlierCallerFirst) {
    StartAds();
    EXPECT_TRUE(ShowInterstitial());
    Frame(2);
    ASSERT_TRUE(sdk::AdsSdk::showing());
    EXPECT_TRUE(ads->interstitialController->ShowAdsInterstitial(
        Note("2 finished"), Note("2 skipped"), Note("2 failed"), Note("2 done")));
    EXPECT_EQ(seen, (std::vector<std::string>{"failed", "done"})) << "at once, on the main thread";
    Frame(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"failed", "done", "2 failed", "2 done"}))
        << "the network refuses a second screen";
    Run(sdk::AdsSdk::kInterstitialSeconds);
    EXPECT_TRUE(sdk::AdsSdk::PressClose());
    Frame(2);
    EXPECT_EQ(seen.size(), 4u) << "the first screen's end reaches nobody";

    ads->rewardedVideoController->ShowAdsRewardedVideo(
        Note("r1 reward"), nullptr, Note("r1 failed"), Note("r1 done"), nullptr, nullptr);
    Frame(2);
    ads->rewardedVideoController->ShowAdsRewardedVideo(
        Note("r2 reward"), nullptr, Note("r2 failed"), Note("r2 done"), nullptr, nullptr);
    Frame(2);
    EXPECT_EQ(std::vector<std::string>(seen.begin() + 4, seen.end()),
              (std::vector<std::string>{"r1 failed", "r1 done", "r2 failed", "r2 done"}));
}

TEST_F(AdPlacementsTest, ARewardedVideoHoldsTheInterstitialAndReloadsBeforeItsCallerHears) {
    StartAds();
    auto* video = ads->rewardedVideoController.get();
    bool heldAtReward = false;
    int loadsAtReward = 0;
    video->ShowAdsRewardedVideo(
        [&] {
            heldAtReward = video->preventInterstitialAdShow;
            loadsAtReward = Count("Load", "rewardedVideo");
            seen.push_back("reward");
        },
        Note("skipped"), Note("failed"), Note("done"), Note("started"), Note("timeout"));
    Frame(2);
    EXPECT_EQ(seen, std::vector<std::string>{"started"});
    ASSERT_TRUE(sdk::AdsSdk::showing());
    EXPECT_EQ(sdk::AdsSdk::showing()->kind, sdk::AdsSdk::Kind::Rewarded);
    Run(sdk::AdsSdk::kRewardedSeconds + 0.1);
    ASSERT_TRUE(sdk::AdsSdk::PressClose());
    sdk::SdkThread::WaitIdle();
    EXPECT_FALSE(video->preventInterstitialAdShow) << "the flag changes on the main thread";
    Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"started", "reward", "done"}));
    EXPECT_TRUE(heldAtReward);
    EXPECT_EQ(loadsAtReward, 2) << "loaded again before the reward";

    // Closed early: skipped, and also held and reloaded. The time-out action never runs.
    ASSERT_TRUE(FrameUntil([] { return sdk::AdsSdk::loaded("rewardedVideo"); }));
    video->preventInterstitialAdShow = false;
    seen.clear();
    video->ShowAdsRewardedVideo(Note("reward"), Note("skipped"), Note("failed"), Note("done"),
                                nullptr, Note("timeout"));
    Frame(2);
    Run(3);
    ASSERT_TRUE(sdk::AdsSdk::PressClose());
    Frame(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"skipped", "done"}));
    EXPECT_TRUE(video->preventInterstitialAdShow);
    EXPECT_EQ(Count("Load", "rewardedVideo"), 3);

    // A failed one (not loaded yet): neither held nor reloaded.
    video->preventInterstitialAdShow = false;
    seen.clear();
    video->ShowAdsRewardedVideo(Note("reward"), Note("skipped"), Note("failed"), Note("done"),
                                nullptr, Note("timeout"));
    Frame(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"failed", "done"}));
    EXPECT_FALSE(video->preventInterstitialAdShow);
    EXPECT_EQ(Count("Load", "rewardedVideo"), 3);
}

}  // namespace
