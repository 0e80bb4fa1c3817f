#include "services/KestrelAdsBannerController.h"

void KestrelAdsBannerController::SetUp(bool center, int margin,
                                       std::function<void()> onSetupFinished,
                                       std::function<void()> onShow, std::function<void()> onHide,
                                       std::function<void()> onClick) {
    isCenterOfScene = center;
    marginRight = margin;
    mOnShow = std::move(onShow);
    mOnHide = std::move(onHide);
    mOnClick = std::move(onClick);
    if (mSetUpRoutine) StopCoroutine(mSetUpRoutine);
    mSetUpRoutine = StartCoroutine([this, done = std::move(onSetupFinished)]() -> engine::Routine {
        co_await engine::Until([this] { return sdk.bannerLoaded; });
        sdk.marginRight = marginRight;
        sdk.bottomCenter = true;
        isSetUpped = true;
        if (done) done();
    });
}

void KestrelAdsBannerController::Hide() {
    if (!sdk.bannerLoaded) return;
    sdk.visible = false;
    ++sdk.hideCount;
}

void KestrelAdsBannerController::Destroy() {
    if (!sdk.bannerLoaded) return;
    isSetUpped = false;
    sdk.bannerLoaded = false;
    sdk.visible = false;
    ++sdk.removeCount;
}

void KestrelAdsBannerController::OnBannerShown() {
    sdk.visible = true;
    if (mOnShow) mOnShow();
}

void KestrelAdsBannerController::OnBannerHidden() {
    sdk.visible = false;
    if (mOnHide) mOnHide();
}

void KestrelAdsBannerController::OnBannerClicked() {
    if (mOnClick) mOnClick();
}
