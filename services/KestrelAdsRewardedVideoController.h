#pragma once

#include <functional>

#include "services/KestrelAdsFullScreen.h"

// The rewarded-video placement "rewardedVideo". A show's result runs at most one of the
// caller's result actions and then its done action on the main thread, and forgets them. A
// completed show (watched or skipped) first holds back the game scene's next interstitial and
// loads the placement again. There is no time-out: onTimeout is kept and never run. Made by
// the ad manager's set-up.
class KestrelAdsRewardedVideoController : public KestrelAdsFullScreen {
public:
    static constexpr const char* rewardedVideoPlacementID = "rewardedVideo";

    std::function<void()> onFinished, onSkipped, onFailed, onDone, onTimeout, onDidStart;
    // Set when a rewarded show completes; the game scene clears it when play resumes.
    bool preventInterstitialAdShow = false;

    KestrelAdsRewardedVideoController() : KestrelAdsFullScreen(rewardedVideoPlacementID) {}

    void LoadAds();
    // Stores the six actions and asks the network to show "rewardedVideo". A show still
    // running is answered first (failed, then done).
    void ShowAdsRewardedVideo(std::function<void()> onFinished, std::function<void()> onSkipped,
                              std::function<void()> onFailed, std::function<void()> onDone,
                              std::function<void()> onDidStart, std::function<void()> onTimeout);

protected:
    void OnReport(const Report& report) override;

private:
    void ClearCallbacks();
};
