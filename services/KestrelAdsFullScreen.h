#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/sdk/AdsSdk.h"

// What the two full-screen placement wrappers share: one show at a time, and the ad network's
// reports moved to the main thread and kept to the show they belong to. A report for another
// placement, for an earlier show, or one after the show's result is dropped. Made by the ad
// manager (make_shared); main thread.
class KestrelAdsFullScreen : public std::enable_shared_from_this<KestrelAdsFullScreen>,
                             public platform::sdk::IAdsLoadListener {
public:
    struct Report {
        enum class Kind { Start, Click, Complete, Failure };
        Kind kind = Kind::Start;
        platform::sdk::AdsShowCompletionState state =
            platform::sdk::AdsShowCompletionState::UNKNOWN;
        platform::sdk::AdsShowError error = platform::sdk::AdsShowError::UNKNOWN;
        std::string message;
    };

    ~KestrelAdsFullScreen() override;

    // Loads and failures to load are only logged.
    void OnAdsAdLoaded(const std::string& placementId) override;
    void OnAdsFailedToLoad(const std::string& placementId, platform::sdk::AdsLoadError error,
                           const std::string& message) override;

    // A report of show `serial`, on the main thread.
    void Deliver(uint64_t serial, const std::string& placementId, const Report& report);

protected:
    explicit KestrelAdsFullScreen(std::string placementId);
    void LoadPlacement();
    // Asks the network to show the placement; its reports reach OnReport.
    void ShowPlacement();
    // The current show has had its result: later reports for it are dropped.
    void EndShow();
    bool isShowing() const { return showing_; }
    virtual void OnReport(const Report& report) = 0;

private:
    class Relay;
    std::string placementId_;
    std::shared_ptr<Relay> relay_;  // the network holds it weakly
    uint64_t serial_ = 0;
    bool showing_ = false;
};
