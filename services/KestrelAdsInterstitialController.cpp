/*
 * Shows an interstitial ad and turns its outcome into the caller's callbacks: at most one of
 * finished, skipped or failed, followed by done. The callbacks belong to a single show, so they
 * are moved out and cleared as soon as that show ends or a new one displaces it.
 */
#include "services/KestrelAdsInterstitialController.h"

#include <utility>

#include "framework/CorvaneDebug.h"
#include "services/AnalyticsManager.h"

namespace sdk = platform::sdk;

void KestrelAdsInterstitialController::LoadAds() {
    LoadPlacement();
}

bool KestrelAdsInterstitialController::ShowAdsInterstitial(std::function<void()> finished,
                                                           std::function<void()> skipped,
                                                           std::function<void()> failed,
                                                           std::function<void()> done) {
    if (isShowing()) {
        // The earlier caller would otherwise wait for ever: its result is a failure.
        auto earlierFailed = std::move(onFailed);
        auto earlierDone = std::move(onDone);
        ClearCallbacks();
        EndShow();
        if (earlierFailed) earlierFailed();
        if (earlierDone) earlierDone();
    }
    // Set only after the displaced show's callbacks have been taken out, which keeps its result
    // from reaching the new caller.
    onFinished = std::move(finished);
    onSkipped = std::move(skipped);
    onFailed = std::move(failed);
    onDone = std::move(done);
    ShowPlacement();
    return true;
}

void KestrelAdsInterstitialController::OnReport(const Report& report) {
    using Kind = Report::Kind;
    // These two leave the show open and its callbacks in place, since the result is still to come.
    if (report.kind == Kind::Start || report.kind == Kind::Click) {
        CorvaneDebug::Log("KestrelAdsInterstitialController",
                          report.kind == Kind::Start ? "show started" : "clicked");
        return;
    }
    auto* analytics = AnalyticsManager::instance();
    // Stays empty for a completion state that is neither completed nor skipped; then only done
    // runs.
    std::function<void()> result;
    if (report.kind == Kind::Failure) {
        if (analytics) analytics->AdRequest(AnalyticsManager::EAdType::interstitial);
        result = std::move(onFailed);
    } else if (report.state == sdk::AdsShowCompletionState::COMPLETED) {
        if (analytics) analytics->AdComplete();
        result = std::move(onFinished);
    } else if (report.state == sdk::AdsShowCompletionState::SKIPPED) {
        if (analytics) analytics->AdComplete();
        result = std::move(onSkipped);
    }
    auto done = std::move(onDone);
    // State is reset before any callback runs, so a callback can start the next show at once:
    // isShowing is already false, and the new callbacks are not wiped afterwards.
    ClearCallbacks();
    EndShow();
    if (result) result();
    if (done) done();
}

void KestrelAdsInterstitialController::ClearCallbacks() {
    // A moved-from std::function has an unspecified value, so each is set to null explicitly.
    onFinished = onSkipped = onFailed = onDone = nullptr;
}
