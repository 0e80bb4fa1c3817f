#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "services/AdsManager.h"
#include "tests/support/WorldFixture.h"

namespace {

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

}  // namespace
