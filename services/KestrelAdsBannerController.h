#pragma once

#include <functional>

#include "engine/core/Component.h"

// The banner placement. The ad SDK's side is the `sdk` record below: the SDK stand-in sets
// `bannerLoaded` and reports shows, hides and clicks through the On... calls.
class KestrelAdsBannerController : public engine::Component {
public:
    struct SdkBanner {
        bool bannerLoaded = false;  // the SDK has a banner loaded
        bool visible = false;
        bool bottomCenter = false;  // position applied by the set-up
        int marginRight = 0;        // margin applied by the set-up
        int hideCount = 0;
        int removeCount = 0;
    };

    // Stores the flags and actions, stops an earlier set-up and starts one that waits for a
    // loaded banner, then places it bottom centre with the margin and runs onSetupFinished.
    // It does not show the banner.
    void SetUp(bool isCenterOfScene, int marginRight, std::function<void()> onSetupFinished,
               std::function<void()> onShow, std::function<void()> onHide,
               std::function<void()> onClick);
    // With a loaded banner: hides it (it stays loaded).
    void Hide();
    // With a loaded banner: clears the set-up flag and removes the banner.
    void Destroy();

    // The SDK's reports.
    void OnBannerShown();
    void OnBannerHidden();
    void OnBannerClicked();

    bool isSetUpped = false;
    bool isCenterOfScene = false;
    int marginRight = 0;
    SdkBanner sdk;

private:
    std::function<void()> mOnShow, mOnHide, mOnClick;
    engine::RoutineId mSetUpRoutine = 0;
};
