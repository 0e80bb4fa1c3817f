/*
 * Keeps a log of analytics calls and forwards events and user properties to the Collector while
 * collection is on. Both LogEvent overloads and SetUserProperty go through Record, which decides
 * under the lock whether to send. The advertising-id choice has to be made before collection is
 * first enabled, because that moment fixes it until ResetForTesting.
 */
#include "platform/sdk/AnalyticsSdk.h"

#include <mutex>

#include "engine/core/Time.h"
#include "platform/sdk/Collector.h"
#include "platform/sdk/DeviceIds.h"

namespace platform::sdk {

namespace {

struct State {
    std::mutex mutex;
    std::vector<AnalyticsSdk::Call> calls;
    bool collecting = false;
    bool adIdWanted = true;
    // Empty until the first enable; turning collection off and on again doesn't reopen the choice.
    std::optional<bool> adIdLocked;  // fixed when collection is first enabled
};
State& S() {
    static State s;
    return s;
}

void Record(AnalyticsSdk::Call call, const std::string& name, OrderedParams params) {
    auto& s = S();
    std::unique_lock lock(s.mutex);
    // The flag and the id choice are read in one locked step, so the logged call agrees with what
    // is sent. The lock ends before the Collector takes its own.
    call.sent = s.collecting;
    const bool withId = s.adIdLocked.value_or(false);
    s.calls.push_back(call);
    lock.unlock();
    if (!call.sent) return;
    CollectorRecord r{AnalyticsSdk::kService, name, std::move(params), engine::Time::UnixMs(), {}};
    if (withId) r.advertisingId = DeviceIds::AdvertisingId();
    Collector::Submit(std::move(r));
}

}  // namespace

void AnalyticsSdk::SetAdvertisingIdCollectionEnabled(bool enabled) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.push_back(
        {"SetAdvertisingIdCollectionEnabled", "", std::nullopt, enabled ? "true" : "false"});
    s.adIdWanted = enabled;
}

void AnalyticsSdk::SetAnalyticsCollectionEnabled(bool enabled) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.push_back(
        {"SetAnalyticsCollectionEnabled", "", std::nullopt, enabled ? "true" : "false"});
    s.collecting = enabled;
    // For example, wanted false and then enabled locks false; a later request for true changes
    // adIdWanted alone, and records still go without the id.
    if (enabled && !s.adIdLocked) s.adIdLocked = s.adIdWanted;
}

bool AnalyticsSdk::collectionEnabled() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.collecting;
}

void AnalyticsSdk::LogEvent(const std::string& name) {
    Record({"LogEvent", name, std::nullopt, ""}, name, {});
}

void AnalyticsSdk::LogEvent(const std::string& name, const std::string& parameterName,
                            const std::string& parameterValue) {
    Record({"LogEvent", name, parameterName, parameterValue}, name,
           {{parameterName, parameterValue}});
}

void AnalyticsSdk::SetUserProperty(const std::string& name, const std::string& value) {
    // Sent as a record named "user_property" whose single pair is the property's name and value.
    Record({"SetUserProperty", name, std::nullopt, value}, "user_property", {{name, value}});
}

std::vector<AnalyticsSdk::Call> AnalyticsSdk::calls() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.calls;
}

void AnalyticsSdk::ResetForTesting() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.clear();
    s.collecting = false;
    s.adIdWanted = true;
    s.adIdLocked.reset();
}

}  // namespace platform::sdk
