/*
 * Keeps one process-wide query behind a mutex; without one, IsEnabled answers false.
 */
#include "platform/sdk/WifiHotspot.h"

#include <mutex>

namespace {
std::mutex& Lock() {
    static std::mutex m;
    return m;
}
WifiHotspot::Query& Installed() {
    static WifiHotspot::Query query;
    return query;
}
}  // namespace

bool WifiHotspot::IsEnabled(std::string* error) {
    Query query;
    {
        std::lock_guard lock(Lock());
        // Copied under the lock and run after its release, so a query may itself call Install
        // without deadlock.
        query = Installed();
    }
    if (!query) {
        if (error) *error = "no Wi-Fi service on this device";
        return false;
    }
    return query(error);
}

void WifiHotspot::Install(Query query) {
    std::lock_guard lock(Lock());
    Installed() = std::move(query);
}
