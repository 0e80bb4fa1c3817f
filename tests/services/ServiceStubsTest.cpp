/*
 * Drives the banner controller and the web view manager with no real ad service or browser behind
 * them. The banner tests set the state of the controller's sdk member by hand and step the world,
 * because set-up finishes in a later step than the call. The web view tests choose a system
 * language and a device country, build a manager, and check the link or column it picks. The
 * country plug-in is static, so it has to be cleared after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/io/Resources.h"
#include "platform/sdk/CountryDetectorAndroid.h"
#include "services/AdsManager.h"
#include "services/WebviewManager.h"
#include "tests/support/WorldFixture.h"

namespace {

class AdsStubTest : public vh::test::WorldTest {};

TEST_F(AdsStubTest, BannerSetUpWaitsForALoadedBanner) {
    auto* ads = engine::GameObject::Create("Ads")->AddComponent<AdsManager>();
    ASSERT_TRUE(ads->bannerController);
    ASSERT_TRUE(ads->rewardedVideoController);
    auto* banner = ads->bannerController.get();
    // The first set-up would add 1 to finished and the second adds 10, so the total tells which
    // callbacks ran: 10 means the second alone, 11 both.
    int finished = 0, shown = 0;
    banner->SetUp(
        false, 12, [&] { ++finished; }, [&] { ++shown; }, nullptr, nullptr);
    banner->SetUp(
        true, 24, [&] { finished += 10; }, [&] { ++shown; }, nullptr,
        nullptr);  // replaces the first
    Step(3);
    EXPECT_FALSE(banner->isSetUpped);
    // Before a banner is loaded these two do nothing, and they do not cancel the waiting set-up
    // either: it still completes below.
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
        // Cleared before the base class tears down, so the next test does not inherit this one's
        // country.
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
    // Language and country count together: English gives column 8 in CA but 0 in FR, and Romanian
    // gives 0 in GB but 1 for the unknown ZZ.
    const Case cases[] = {{engine::SystemLanguage::English, "CA", 8},
                          {engine::SystemLanguage::Romanian, "GB", 0},
                          {engine::SystemLanguage::English, "FR", 0},
                          {engine::SystemLanguage::Romanian, "ZZ", 1},
                          {engine::SystemLanguage::Japanese, "US", 9}};
    for (const auto& c : cases) {
        engine::Application::SetSystemLanguage(c.language);
        std::string country = c.country;
        // Captures a copy, because the plug-in stays installed after this pass of the loop has
        // ended.
        CountryDetectorAndroid::SetDeviceCountryPlugin([country] { return country; });
        auto* web = Make();
        EXPECT_EQ(web->LanguageIndex(), c.column) << c.country;
        engine::Destroy(web->gameObject());
        Step();
    }

    // This table has no row for the news link, so the built-in default is used. The product name
    // goes in lower case with a hyphen for the space.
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
    // A match at position 0 means the address starts with https.
    EXPECT_EQ(web->shownUrl.rfind("https://", 0), 0u);
    web->CloseWebView();
    Step();
    EXPECT_FALSE(web->isShow());
    EXPECT_EQ(closed, 1);
    // One more step shows that the close callback is not called again.
    Step();
    EXPECT_EQ(closed, 1);
}

}  // namespace
