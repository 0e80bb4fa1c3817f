/*
 * Runs full-screen ad shows one at a time and filters what the network reports about them. Each
 * show gets a new serial number and its own relay, which copies every report into a task for the
 * main thread. There Deliver compares the report with the current show and hands it to the derived
 * class, which calls EndShow once it has a result.
 */
#include "services/KestrelAdsFullScreen.h"

#include <utility>

#include "engine/core/MainThread.h"
#include "framework/CorvaneDebug.h"

namespace sdk = platform::sdk;

// The listener of one show, on the SDK thread: hands each report to the main thread.
class KestrelAdsFullScreen::Relay : public sdk::IAdsShowListener {
public:
    // The owner keeps the relay by shared pointer, so a shared pointer back would form a cycle and
    // neither would be freed.
    Relay(std::weak_ptr<KestrelAdsFullScreen> owner, uint64_t serial)
        : owner_(std::move(owner)), serial_(serial) {}

    void OnAdsShowFailure(const std::string& placementId, sdk::AdsShowError error,
                          const std::string& message) override {
        Report r;
        r.kind = Report::Kind::Failure;
        r.error = error;
        r.message = message;
        Post(placementId, std::move(r));
    }
    void OnAdsShowStart(const std::string& placementId) override {
        Report r;
        r.kind = Report::Kind::Start;
        Post(placementId, std::move(r));
    }
    void OnAdsShowClick(const std::string& placementId) override {
        Report r;
        r.kind = Report::Kind::Click;
        Post(placementId, std::move(r));
    }
    void OnAdsShowComplete(const std::string& placementId,
                           sdk::AdsShowCompletionState state) override {
        Report r;
        r.kind = Report::Kind::Complete;
        r.state = state;
        Post(placementId, std::move(r));
    }

private:
    void Post(const std::string& placementId, Report report) {
        // The id and the report are captured by value, because the task runs after the network's
        // call has returned and its references may no longer be valid.
        engine::MainThread::Post(
            [owner = owner_, serial = serial_, placementId, report = std::move(report)] {
                if (auto o = owner.lock()) o->Deliver(serial, placementId, report);
            });
    }
    std::weak_ptr<KestrelAdsFullScreen> owner_;
    uint64_t serial_;
};

KestrelAdsFullScreen::KestrelAdsFullScreen(std::string placementId)
    : placementId_(std::move(placementId)) {}

KestrelAdsFullScreen::~KestrelAdsFullScreen() = default;

void KestrelAdsFullScreen::LoadPlacement() {
    // weak_from_this gives a usable pointer only when a shared_ptr owns the object, so neither
    // loading nor showing may be started from a constructor.
    sdk::AdsSdk::Load(placementId_, weak_from_this());
}

void KestrelAdsFullScreen::ShowPlacement() {
    showing_ = true;
    // Raising the serial first gives the new relay a number no earlier one had: the first show is
    // 1, the next 2. Replacing the pointer also releases the previous relay.
    relay_ = std::make_shared<Relay>(weak_from_this(), ++serial_);
    sdk::AdsSdk::Show(placementId_, relay_);
}

// The serial stays as it is; the cleared flag is what blocks further reports. Dropping the relay
// here is possible during Deliver, since the posted task holds copies and not the relay.
void KestrelAdsFullScreen::EndShow() {
    showing_ = false;
    relay_.reset();
}

void KestrelAdsFullScreen::Deliver(uint64_t serial, const std::string& placementId,
                                   const Report& report) {
    // If show 2 replaced show 1, a late report from show 1 still carries 1 and stops here, even
    // though the placement is the same.
    if (!showing_ || serial != serial_ || placementId != placementId_) return;
    OnReport(report);
}

void KestrelAdsFullScreen::OnAdsAdLoaded(const std::string& placementId) {
    CorvaneDebug::Log("Ads", "loaded", placementId);
}

void KestrelAdsFullScreen::OnAdsFailedToLoad(const std::string& placementId, sdk::AdsLoadError,
                                             const std::string& message) {
    CorvaneDebug::Log("Ads", "failed to load", placementId, message);
}
