/*
 * Answers advertising-id requests from DeviceIds or with a scripted failure, and records the calls
 * made to a plug-in class. Both classes keep their state in the file-level variables behind one
 * mutex, so calls may come from different threads. Their resets are separate: each clears just its
 * own part.
 */
#include "platform/sdk/AdvertisingIdClient.h"

#include <mutex>

#include "platform/sdk/DeviceIds.h"

namespace platform::sdk {

namespace {
std::mutex g_mutex;
std::optional<std::string> g_failure;
int g_requests = 0;
std::vector<StudioUtilityPlugin::Call> g_calls;
}  // namespace

AdvertisingIdClient::Info AdvertisingIdClient::GetAdvertisingIdInfo() {
    {
        std::lock_guard lock(g_mutex);
        // Counted before the failure check, so failed requests count too.
        ++g_requests;
        // The block ends the lock before DeviceIds is asked, so the mutex isn't held during that
        // call.
        if (g_failure) return {false, "", *g_failure};
    }
    return {true, DeviceIds::AdvertisingId(), ""};
}

void AdvertisingIdClient::SetFailure(std::optional<std::string> message) {
    std::lock_guard lock(g_mutex);
    g_failure = std::move(message);
}

int AdvertisingIdClient::requestCount() {
    std::lock_guard lock(g_mutex);
    return g_requests;
}

void AdvertisingIdClient::ResetForTesting() {
    std::lock_guard lock(g_mutex);
    g_failure.reset();
    g_requests = 0;
}

void StudioUtilityPlugin::CallStatic(const std::string& className, const std::string& method,
                                     const std::string& message) {
    std::lock_guard lock(g_mutex);
    g_calls.push_back({className, method, message});
}

std::vector<StudioUtilityPlugin::Call> StudioUtilityPlugin::calls() {
    std::lock_guard lock(g_mutex);
    return g_calls;
}

void StudioUtilityPlugin::ResetForTesting() {
    std::lock_guard lock(g_mutex);
    g_calls.clear();
}

}  // namespace platform::sdk
