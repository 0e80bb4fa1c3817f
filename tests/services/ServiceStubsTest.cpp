#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/io/Resources.h"
#include "framework/MyTime.h"
#include "platform/sdk/CountryDetectorAndroid.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/WebviewManager.h"
#include "tests/support/WorldFixture.h"

using Params = std::vector<std::pair<std::string, std::string>>;
using Pipeline = AnalyticsRecord::Pipeline;

namespace {

class AnalyticsStubTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        analytics = engine::GameObject::Create("Analytics")->AddComponent<AnalyticsManager>();
        engine::Prefs::SetString("SessionID", "ses1_100");
    }
    AnalyticsManager* analytics = nullptr;
};

TEST_F(AnalyticsStubTest, PlayerActionPushesTheSessionEndButNeverPastMidnight) {
    analytics->OnPlayerAction();
    EXPECT_EQ(analytics->mSessionTargetEndTime, -1);  // no session: nothing

    analytics->mSessionTargetEndTime = 1;
    const int64_t now = MyTime::CurrentUnixTime();
    analytics->OnPlayerAction();
    EXPECT_EQ(analytics->mSessionTargetEndTime, now + AnalyticsManager::SESSION_TIMEOUT_DURATION);

    // Ten minutes before the next day: the end is the start of that day.
    world().manualClock()->SetUnixBaseMs(MyTime::TomorrowUnixTime() - 600000);
    analytics->OnPlayerAction();
    EXPECT_EQ(analytics->mSessionTargetEndTime, MyTime::TomorrowUnixTime());
    EXPECT_EQ(analytics->mSessionTargetEndTime - MyTime::CurrentUnixTime(), 600000);
}

TEST_F(AnalyticsStubTest, ConnectivityEventsCarryTheSessionAtTheirMoment) {
    analytics->OnInternetConnectChanged(false);
    engine::Prefs::SetString("SessionID", "ses1_200");
    analytics->OnInternetConnectChanged(false);  // replaces the pending one
    EXPECT_TRUE(analytics->sent.empty());
    engine::Prefs::SetString("SessionID", "ses1_300");
    analytics->OnInternetConnectChanged(true);
    ASSERT_EQ(analytics->sent.size(), 2u);
    EXPECT_EQ(analytics->sent[0].name, "session_without_connectivity");
    EXPECT_EQ(analytics->sent[0].params, (Params{{"ses_id", "ses1_200"}}));
    EXPECT_EQ(analytics->sent[1].name, "session_with_connectivity");
    EXPECT_EQ(analytics->sent[1].params, (Params{{"ses_id", "ses1_300"}}));
    for (const auto& e : analytics->sent) EXPECT_EQ(e.pipeline, Pipeline::Attribution);
    analytics->OnInternetConnectChanged(true);
    EXPECT_EQ(analytics->sent.size(), 3u);  // the pending one went out once
}

TEST_F(AnalyticsStubTest, PauseDurationInWholeSecondsFromTheLatestOpen) {
    analytics->PauseMenuClose();
    EXPECT_TRUE(analytics->sent.empty());
    analytics->PauseMenuOpen();
    world().Advance(10.0);
    analytics->PauseMenuOpen();
    world().manualClock()->Advance(59.9);
    analytics->PauseMenuClose();
    ASSERT_EQ(analytics->sent.size(), 6u);
    EXPECT_EQ(analytics->sent[0].name, "pause_start");
    EXPECT_EQ(analytics->sent[0].pipeline, Pipeline::Analytics);
    EXPECT_EQ(analytics->sent[1].pipeline, Pipeline::Attribution);
    EXPECT_EQ(analytics->sent[0].params[0],
              (std::pair<std::string, std::string>{"ses_id", "ses1_100"}));
    EXPECT_EQ(analytics->sent[0].params[1].first, "timestamp");
    const auto& duration = analytics->sent[4];
    EXPECT_EQ(duration.name, "pause_duration");
    ASSERT_EQ(duration.params.size(), 3u);
    EXPECT_EQ(duration.params[2], (std::pair<std::string, std::string>{"num_sec", "59"}));
    analytics->PauseMenuClose();
    EXPECT_EQ(analytics->sent.size(), 6u);
}

TEST_F(AnalyticsStubTest, RewindAndContentViewEvents) {
    analytics->SendRewindEvent("accepted");
    analytics->sendAppsFlyerContentViewEndEvent(
        AnalyticsManager::NameOf(AnalyticsManager::EAdType::interstitial),
        AnalyticsManager::NameOf(AnalyticsManager::AdLocation::rewind));
    ASSERT_EQ(analytics->sent.size(), 2u);
    EXPECT_EQ(analytics->sent[0].name, "rewind");
    EXPECT_EQ(analytics->sent[0].params, (Params{{"rewind_status", "accepted"}}));
    EXPECT_EQ(analytics->sent[1].name, "sd_content_view_end");
    EXPECT_EQ(analytics->sent[1].params,
              (Params{{"adLocation", "rewind"}, {"af_ad_type", "interstitial"}}));
}

TEST_F(AnalyticsStubTest, CountersInThePreferenceStore) {
    EXPECT_EQ(AnalyticsManager::CacheCountAppOpen(), 0);
    engine::Prefs::SetInt("AppOpen", 4);
    EXPECT_EQ(AnalyticsManager::CacheCountAppOpen(), 4);
    AnalyticsManager::CountSave();
    AnalyticsManager::CountSave();
    EXPECT_EQ(engine::Prefs::GetInt("SessionSave"), 2);
}

TEST_F(AnalyticsStubTest, UserPropertiesWaitForTheService) {
    engine::Application::SetVersion("2.1.0");
    analytics->serviceAvailable = false;
    analytics->StartCoroutine(analytics->OnUpdtaeUserProperties("player-7", std::nullopt));
    Step(3);
    EXPECT_TRUE(analytics->sent.empty());
    analytics->serviceAvailable = true;
    Step();
    ASSERT_EQ(analytics->sent.size(), 3u);
    EXPECT_EQ(analytics->sent[0].name, "soft_ver");
    EXPECT_EQ(analytics->sent[0].params[0].second, "2.1.0");
    EXPECT_EQ(analytics->sent[1].name, "fcm_token");
    EXPECT_EQ(analytics->sent[2].name, "user_id");
    EXPECT_EQ(analytics->sent[2].params[0].second, "player-7");
}

class AdsStubTest : public vh::test::WorldTest {};

TEST_F(AdsStubTest, BannerSetUpWaitsForALoadedBanner) {
    auto* ads = engine::GameObject::Create("Ads")->AddComponent<AdsManager>();
    ASSERT_TRUE(ads->bannerController);
    ASSERT_TRUE(ads->rewardedVideoController);
    auto* banner = ads->bannerController.get();
    int finished = 0, shown = 0;
    banner->SetUp(
        false, 12, [&] { ++finished; }, [&] { ++shown; }, nullptr, nullptr);
    banner->SetUp(
        true, 24, [&] { finished += 10; }, [&] { ++shown; }, nullptr,
        nullptr);  // replaces the first
    Step(3);
    EXPECT_FALSE(banner->isSetUpped);
    banner->Hide();
    banner->Destroy();
    EXPECT_EQ(banner->sdk.hideCount + banner->sdk.removeCount, 0);  // nothing loaded: nothing done

    banner->sdk.bannerLoaded = true;
    Step();
    EXPECT_TRUE(banner->isSetUpped);
    EXPECT_EQ(finished, 10);
    EXPECT_EQ(banner->sdk.marginRight, 24);
    EXPECT_TRUE(banner->sdk.bottomCenter);
    EXPECT_FALSE(banner->sdk.visible);  // set-up does not show it
    banner->OnBannerShown();
    EXPECT_EQ(shown, 1);
    banner->Hide();
    EXPECT_EQ(banner->sdk.hideCount, 1);
    EXPECT_TRUE(banner->sdk.bannerLoaded);
    banner->Destroy();
    EXPECT_FALSE(banner->isSetUpped);
    EXPECT_EQ(banner->sdk.removeCount, 1);
    EXPECT_FALSE(ads->rewardedVideoController->preventInterstitialAdShow);
}

class WebviewStubTest : public vh::test::WorldTest {
protected:
    void TearDown() override {
        CountryDetectorAndroid::SetDeviceCountryPlugin(nullptr);
        WorldTest::TearDown();
    }
    WebviewManager* Make() {
        return engine::GameObject::Create("Webview")->AddComponent<WebviewManager>();
    }
};

TEST_F(WebviewStubTest, NewsCheckLinkFromTheLanguageColumnOrTheDefault) {
    engine::Application::SetSystemLanguage(engine::SystemLanguage::French);
    EXPECT_NE(Make()->LinkCheckNews().find("action=latestarticle&t=fr"), std::string::npos);

    struct Case {
        engine::SystemLanguage language;
        const char* country;
        int column;
    };
    const Case cases[] = {{engine::SystemLanguage::English, "CA", 8},
                          {engine::SystemLanguage::Romanian, "GB", 0},
                          {engine::SystemLanguage::English, "FR", 0},
                          {engine::SystemLanguage::Romanian, "ZZ", 1},
                          {engine::SystemLanguage::Japanese, "US", 9}};
    for (const auto& c : cases) {
        engine::Application::SetSystemLanguage(c.language);
        std::string country = c.country;
        CountryDetectorAndroid::SetDeviceCountryPlugin([country] { return country; });
        auto* web = Make();
        EXPECT_EQ(web->LanguageIndex(), c.column) << c.country;
        engine::Destroy(web->gameObject());
        Step();
    }

    engine::Resources::Override("Configs/URL", "Name,a,b\nOther,x,y\n");
    engine::Application::SetProductName("Dravik Collection");
    EXPECT_EQ(Make()->LinkCheckNews(),
              std::string(WebviewManager::kPublicSite) +
                  "/wp-admin/admin-ajax.php?action=latestarticle&t=us&game=dravik-collection");
}

TEST_F(WebviewStubTest, ShowAndClose) {
    auto* web = Make();
    int closed = 0;
    web->Show(web->LinkContact(), [&] { ++closed; });
    EXPECT_TRUE(web->isShow());
    EXPECT_EQ(web->shownUrl.rfind("https://", 0), 0u);
    web->CloseWebView();
    Step();
    EXPECT_FALSE(web->isShow());
    EXPECT_EQ(closed, 1);
    Step();
    EXPECT_EQ(closed, 1);
}

}  // namespace
