#pragma once

#include "engine/core/Component.h"

// The rewarded-video placement; here only its hold on interstitials after a rewarded video.
class KestrelAdsRewardedVideoController : public engine::Component {
public:
    bool preventInterstitialAdShow = false;
};
