/*
 * Runs one rewarded show at a time. A show stores the caller's actions, and the reports that
 * follow decide which of them run. Click and start reports leave the show open; any other report
 * ends it, emptying the actions and closing the show before the chosen action and then the done
 * action are called.
 */
#include "services/KestrelAdsRewardedVideoController.h"

#include <utility>

#include "framework/CorvaneDebug.h"

namespace sdk = platform::sdk;

void KestrelAdsRewardedVideoController::LoadAds() {
    LoadPlacement();
}

void KestrelAdsRewardedVideoController::ShowAdsRewardedVideo(
    std::function<void()> finished, std::function<void()> skipped, std::function<void()> failed,
    std::function<void()> done, std::function<void()> didStart, std::function<void()> timeout) {
    if (isShowing()) {
        auto earlierFailed = std::move(onFailed);
        auto earlierDone = std::move(onDone);
        ClearCallbacks();
        EndShow();
        if (earlierFailed) earlierFailed();
        if (earlierDone) earlierDone();
    }
    onFinished = std::move(finished);
    onSkipped = std::move(skipped);
    onFailed = std::move(failed);
    onDone = std::move(done);
    onDidStart = std::move(didStart);
    onTimeout = std::move(timeout);
    ShowPlacement();
}

void KestrelAdsRewardedVideoController::OnReport(const Report& report) {
    using Kind = Report::Kind;
    if (report.kind == Kind::Click) {
        CorvaneDebug::Log("KestrelAdsRewardedVideoController", "clicked");
        return;
    }
    if (report.kind == Kind::Start) {
        if (onDidStart) onDidStart();
        return;
    }
    std::function<void()> result;
    if (report.kind == Kind::Complete) {
        // Before the caller hears of it, so that what it starts sees the hold and the reload.
        preventInterstitialAdShow = true;
        LoadAds();
        if (report.state == sdk::AdsShowCompletionState::SKIPPED)
            result = std::move(onSkipped);
        else if (report.state == sdk::AdsShowCompletionState::COMPLETED)
            result = std::move(onFinished);
        else
            result = std::move(onFailed);
    } else {
        // A report that is neither click, start nor complete counts as a failure; it sets no hold
        // and asks for no reload.
        result = std::move(onFailed);
    }
    auto done = std::move(onDone);
    ClearCallbacks();
    // By the time the caller's code runs, the show is closed and the members are empty. An action
    // may therefore start another show without that being taken for one still running or losing
    // its new actions.
    EndShow();
    if (result) result();
    if (done) done();
}

void KestrelAdsRewardedVideoController::ClearCallbacks() {
    onFinished = onSkipped = onFailed = onDone = onTimeout = onDidStart = nullptr;
}
