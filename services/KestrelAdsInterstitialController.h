#pragma once

#include <functional>

#include "services/KestrelAdsFullScreen.h"

// The interstitial placement "video". A show's result runs at most one of the caller's result
// actions and then its done action, always on the main thread, and forgets them; a caller
// therefore always goes on, also when nothing was loaded. Made by the ad manager's set-up.
class KestrelAdsInterstitialController : public KestrelAdsFullScreen {
public:
    static constexpr const char* interstitialPlacementID = "video";

    std::function<void()> onFinished, onSkipped, onFailed, onDone;

    KestrelAdsInterstitialController() : KestrelAdsFullScreen(interstitialPlacementID) {}

    void LoadAds();
    // Stores the four actions and asks the network to show "video"; always true. A show still
    // running is answered first (failed, then done).
    bool ShowAdsInterstitial(std::function<void()> onFinished, std::function<void()> onSkipped,
                             std::function<void()> onFailed, std::function<void()> onDone);

protected:
    void OnReport(const Report& report) override;

private:
    void ClearCallbacks();
};
