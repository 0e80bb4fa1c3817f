/*
 * Answers country queries through a replaceable callback kept under a mutex.
 */
#include "platform/sdk/CountryDetectorAndroid.h"

#include <mutex>

namespace {
std::mutex g_mutex;
CountryDetectorAndroid::DeviceCountry g_plugin;
}  // namespace

std::string CountryDetectorAndroid::GetCountryCode() {
    DeviceCountry plugin;
    {
        // The callback is copied out and run unlocked, so it may call back into this class without
        // deadlock.
        std::lock_guard lock(g_mutex);
        plugin = g_plugin;
    }
    return plugin ? plugin() : std::string("US");
}

void CountryDetectorAndroid::SetDeviceCountryPlugin(DeviceCountry plugin) {
    std::lock_guard lock(g_mutex);
    g_plugin = std::move(plugin);
}
