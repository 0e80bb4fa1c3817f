#pragma once

#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "framework/CorvaneMonoSingleton.h"
#include "services/KestrelAdsBannerController.h"
#include "services/KestrelAdsInterstitialController.h"
#include "services/KestrelAdsRewardedVideoController.h"

// The ad stack: starts the ad network once per run with the title's child-directed stack
// (generic ads) or its normal one (personalised ads), hands it the user's privacy choices, and
// owns the three placements through which the menus and the game show ads. Its set-up also
// starts the come-back reminders. The stack and the privacy records are fixed at the first
// Init; a changed ad choice applies from the next start. Main thread.
class AdsManager : public CorvaneMonoSingleton<AdsManager> {
public:
    // The banner, a component of this object unless the scene placed one.
    engine::Ref<KestrelAdsBannerController> bannerController;
    // Made by the set-up (none before Init).
    std::shared_ptr<KestrelAdsInterstitialController> interstitialController;
    std::shared_ptr<KestrelAdsRewardedVideoController> rewardedVideoController;

    bool isInited() const { return _isInited; }
    // The banner placement of the chosen stack ("" before Init).
    const std::string& bannerPlacementID() const { return _bannerPlacementID; }

    // Once per run: chooses the stack by the ad choice and runs InitAdsManager; a second call
    // is refused quietly.
    void Init();
    // The privacy records, debug mode off, the two full-screen placements, the network's
    // start, the "ad_init" event, the reminders and the network's version in the log. The
    // events and the reminders do not wait for the network's answer.
    void InitAdsManager(const std::string& gameId, bool testMode);
    // The three privacy records: "user"/"nonbehavioral", "privacy"/"mode" and the consent
    // under "privacy" (saved regime ccpa) or "gdpr".
    void SetConsent(bool accepted);
    // Nothing: a changed ad choice takes effect at the next start.
    void ReInit();

    // The network's answers, on the main thread: loads the two full-screen placements, or
    // logs the failure.
    void OnInitializationComplete();
    void OnInitializationFailed(platform::sdk::AdsInitializationError error,
                                const std::string& message);

    void Awake() override;

private:
    class InitListener;

    bool _isInited = false;
    std::string _bannerPlacementID;
    std::string _gameID;
    bool _tempTestMode = false;
    std::shared_ptr<InitListener> initListener_;
};
