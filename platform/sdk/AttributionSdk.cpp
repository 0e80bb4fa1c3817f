/*
 * Turns the launch and named events into Collector records and answers the caller through handlers
 * and a listener on the SDK thread. Init supplies the key and listener, Start opens the service
 * once, and SendEvent sends after that. State is shared behind one mutex, which is released before
 * records are submitted or answers queued. The request handler and the listener are picked up
 * inside Start, so they must be set before it to hear about the launch.
 */
#include "platform/sdk/AttributionSdk.h"

#include <mutex>

#include "engine/core/Time.h"
#include "platform/sdk/Collector.h"
#include "platform/sdk/DeviceIds.h"
#include "platform/sdk/SdkThread.h"

namespace platform::sdk {

namespace {

struct State {
    std::mutex mutex;
    std::vector<AttributionSdk::Call> calls;
    std::vector<std::string> log;
    bool debug = false;
    bool hasKey = false;
    bool started = false;
    bool noAdId = false;
    std::weak_ptr<IAttributionConversionListener> listener;
    // Held by shared pointer so that an answer already queued keeps its handler alive when the
    // setter replaces it or a reset drops it.
    std::shared_ptr<AttributionSdk::ResponseHandler> onRequest, onInApp;
};
State& S() {
    static State s;
    return s;
}

void Answer(std::shared_ptr<AttributionSdk::ResponseHandler> handler, int status,
            std::string description) {
    // Two tests are needed: the pointer is null when no handler was set, while a setter given an
    // empty function stores a non-null pointer to something that can't be called.
    if (!handler || !*handler) return;
    SdkThread::Run([handler, status, description] { (*handler)(status, description); });
}

}  // namespace

void AttributionSdk::SetDebugLog(bool on) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.push_back({"SetDebugLog", on ? "true" : "false", {}});
    s.debug = on;
}

void AttributionSdk::Init(const std::string& devKey, const std::string& appId,
                          std::weak_ptr<IAttributionConversionListener> listener) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.push_back({"Init", appId, {}});
    // Just the presence of a key is kept, and the logged call holds the app id instead.
    s.hasKey = !devKey.empty();
    s.listener = std::move(listener);
}

void AttributionSdk::SetRequestResponseHandler(ResponseHandler handler) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.onRequest = std::make_shared<ResponseHandler>(std::move(handler));
}

void AttributionSdk::SetInAppResponseHandler(ResponseHandler handler) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.onInApp = std::make_shared<ResponseHandler>(std::move(handler));
}

void AttributionSdk::SetDisableAdvertisingIdentifier(bool disabled) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.push_back({"SetDisableAdvertisingIdentifier", disabled ? "true" : "false", {}});
    // The call is logged either way, but after Start the choice no longer changes.
    if (!s.started) s.noAdId = disabled;
}

void AttributionSdk::Start() {
    auto& s = S();
    std::unique_lock lock(s.mutex);
    // A Start without a key is logged as not sent and leaves the service unstarted, so Init with a
    // key followed by another Start still works. A second Start after a successful one does
    // nothing more.
    const bool go = s.hasKey && !s.started;
    s.calls.push_back({"Start", "", {}, go});
    if (!go) return;
    s.started = true;
    const bool withId = !s.noAdId;
    auto onRequest = s.onRequest;
    auto listener = s.listener;
    lock.unlock();

    CollectorRecord r{kService, "launch", {}, engine::Time::UnixMs(), {}};
    if (withId) r.advertisingId = DeviceIds::AdvertisingId();
    Collector::Submit(std::move(r));
    // The 200 is produced as soon as the record is handed over; it doesn't wait for the Collector
    // to deliver it.
    Answer(onRequest, 200, "launch");
    SdkThread::Run([listener] {
        // The listener is locked when the task runs, so one destroyed in the meantime is skipped.
        if (auto l = listener.lock()) l->onConversionDataSuccess({{"af_status", "Organic"}});
    });
}

bool AttributionSdk::started() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.started;
}

void AttributionSdk::SendEvent(const std::string& name, const Params& params) {
    auto& s = S();
    std::unique_lock lock(s.mutex);
    const bool go = s.started;
    s.calls.push_back({"SendEvent", name, params, go});
    const bool withId = !s.noAdId;
    auto onInApp = s.onInApp;
    lock.unlock();
    // Events sent before Start are logged with sent false and are not kept for later; no handler
    // is called for them.
    if (!go) return;
    CollectorRecord r{kService, name, params, engine::Time::UnixMs(), {}};
    if (withId) r.advertisingId = DeviceIds::AdvertisingId();
    Collector::Submit(std::move(r));
    Answer(onInApp, 200, name);
}

std::string AttributionSdk::GetSdkVersion() {
    return "6.12.2-standin";
}

std::vector<AttributionSdk::Call> AttributionSdk::calls() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.calls;
}

std::vector<std::string> AttributionSdk::sdkLog() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.log;
}

void AttributionSdk::WriteSdkLog(const std::string& line) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.log.push_back(line);
}

void AttributionSdk::ResetForTesting() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.clear();
    s.log.clear();
    s.debug = s.hasKey = s.started = s.noAdId = false;
    s.listener.reset();
    s.onRequest.reset();
    s.onInApp.reset();
}

}  // namespace platform::sdk
