#pragma once

#include "engine/core/Object.h"
#include "framework/CorvaneMonoSingleton.h"
#include "services/KestrelAdsBannerController.h"
#include "services/KestrelAdsRewardedVideoController.h"

// The ad manager: owns the banner and rewarded-video placements (on its own object, made when
// it wakes unless the scene placed them).
class AdsManager : public CorvaneMonoSingleton<AdsManager> {
public:
    engine::Ref<KestrelAdsBannerController> bannerController;
    engine::Ref<KestrelAdsRewardedVideoController> rewardedVideoController;

    void Awake() override;
};
