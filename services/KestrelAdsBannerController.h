#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "platform/sdk/AdsSdk.h"

// The banner placement, a component placed in the scene (or made by the ad manager). Its
// set-up waits until the ad network has a banner loaded, then places it at the bottom, centred
// or at the right margin; showing it is then up to the caller. The network's show, hide and
// click reports reach the caller's actions on the main thread; a shown banner is reported to
// analytics first.
class KestrelAdsBannerController : public engine::Component {
public:
    bool _isCenterOfScene = false;
    int32_t _marginRight = 0;
    std::function<void()> _onShow, _onHide, _onClick;
    // The network's options: the wrapper's own click, show and hide handlers.
    platform::sdk::BannerOptions options;
    engine::RoutineId bannerCorou = 0;
    // The set-up has finished (a new SetUp or Destroy clears it).
    bool isSetUpped = false;

    // Stores the flags and actions, builds new options, stops an earlier set-up and starts one
    // that waits for a loaded banner, then places it and runs onSetupFinished. It does not
    // show the banner. The set-up stops unfinished when this component is disabled.
    void SetUp(bool isCenterOfScene, int marginRight, std::function<void()> onSetupFinished,
               std::function<void()> onShow, std::function<void()> onHide,
               std::function<void()> onClick);
    // Shows the ad manager's banner placement, once the set-up has finished.
    void Show();
    // With a loaded banner: hides it (it stays loaded).
    void Hide();
    // With a loaded banner: clears the set-up flag and hides the banner, destroying it.
    void Destroy();

    // The wrapper's handlers, on the main thread.
    void OnBannerShown();
    void OnBannerHidden();
    void OnBannerClicked();

private:
    engine::Routine SetUpRoutine(std::function<void()> onSetupFinished);
};
