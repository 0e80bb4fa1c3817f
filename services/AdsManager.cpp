#include "services/AdsManager.h"

#include "engine/core/GameObject.h"

void AdsManager::Awake() {
    CorvaneMonoSingleton::Awake();
    if (instance() != this) return;
    if (!bannerController) {
        auto* c = GetComponent<KestrelAdsBannerController>();
        bannerController = c ? c : gameObject()->AddComponent<KestrelAdsBannerController>();
    }
    if (!rewardedVideoController) {
        auto* c = GetComponent<KestrelAdsRewardedVideoController>();
        rewardedVideoController =
            c ? c : gameObject()->AddComponent<KestrelAdsRewardedVideoController>();
    }
}
