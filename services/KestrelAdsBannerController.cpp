/*
 * Drives one ad banner through set-up, show, hide and destroy. SetUp stores the caller's actions
 * and starts a routine that polls for a loaded banner; Show does nothing until that routine has
 * set the flag. Reports from the network are posted to the main thread, where the handlers pass
 * them to the stored actions.
 */
#include "services/KestrelAdsBannerController.h"

#include "engine/core/MainThread.h"
#include "framework/CorvaneDebug.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"

namespace sdk = platform::sdk;

namespace {

// A report of the network, moved to the main thread for the wrapper that is still alive.
std::function<void()> ToMainThread(engine::Ref<KestrelAdsBannerController> banner,
                                   void (KestrelAdsBannerController::*handler)()) {
    // The outer function only posts. The banner reference is tested inside the posted one, on the
    // main thread, so a report for a component that has since gone is dropped.
    return [banner, handler] {
        engine::MainThread::Post([banner, handler] {
            if (banner) (banner.get()->*handler)();
        });
    };
}

}  // namespace

void KestrelAdsBannerController::SetUp(bool isCenterOfScene, int marginRight,
                                       std::function<void()> onSetupFinished,
                                       std::function<void()> onShow, std::function<void()> onHide,
                                       std::function<void()> onClick) {
    _isCenterOfScene = isCenterOfScene;
    _marginRight = marginRight;
    _onShow = std::move(onShow);
    _onHide = std::move(onHide);
    _onClick = std::move(onClick);
    // Cleared at once, so Show stays without effect until the new placement is done.
    isSetUpped = false;
    engine::Ref<KestrelAdsBannerController> self(this);
    options = {ToMainThread(self, &KestrelAdsBannerController::OnBannerClicked),
               ToMainThread(self, &KestrelAdsBannerController::OnBannerShown),
               ToMainThread(self, &KestrelAdsBannerController::OnBannerHidden)};
    // Without this, two routines could wait for the same banner and both finish. The replaced
    // set-up never runs its onSetupFinished.
    if (bannerCorou) StopCoroutine(bannerCorou);
    bannerCorou = StartCoroutine(SetUpRoutine(std::move(onSetupFinished)));
}

engine::Routine KestrelAdsBannerController::SetUpRoutine(std::function<void()> onSetupFinished) {
    while (!sdk::AdsSdk::Banner::isLoaded()) co_await engine::NextFrame();
    sdk::AdsSdk::AndroidBanner::setParams(_isCenterOfScene, _marginRight);
    sdk::AdsSdk::Banner::SetPosition(sdk::BannerPosition::BOTTOM_CENTER);
    isSetUpped = true;
    // The flag and the id are settled before the callback, so it may call Show directly, or SetUp
    // without that call trying to stop this routine or losing its new id.
    bannerCorou = 0;
    if (onSetupFinished) onSetupFinished();
}

void KestrelAdsBannerController::Show() {
    if (!isSetUpped) return;
    auto* ads = AdsManager::instance();
    sdk::AdsSdk::Banner::Show(ads ? ads->bannerPlacementID() : std::string(), options);
}

void KestrelAdsBannerController::Hide() {
    if (sdk::AdsSdk::Banner::isLoaded()) sdk::AdsSdk::Banner::Hide(false);
}

void KestrelAdsBannerController::Destroy() {
    if (!sdk::AdsSdk::Banner::isLoaded()) return;
    // After this, Show needs a new SetUp, whereas after Hide it can be called again straight away.
    isSetUpped = false;
    sdk::AdsSdk::Banner::Hide(true);
}

void KestrelAdsBannerController::OnBannerShown() {
    if (auto* analytics = AnalyticsManager::instance()) {
        analytics->AdComplete();
        analytics->AdImpression(AnalyticsManager::EAdType::banner);
    }
    // The action is called in place and kept, so a banner shown again after a hide reports to the
    // caller again.
    if (_onShow) _onShow();
}

void KestrelAdsBannerController::OnBannerHidden() {
    if (_onHide) _onHide();
}

void KestrelAdsBannerController::OnBannerClicked() {
    CorvaneDebug::Log("KestrelAdsBannerController", "banner clicked");
    if (_onClick) _onClick();
}
