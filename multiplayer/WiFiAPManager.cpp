/*
 * Asks the platform's hotspot helper for the state and logs the reason it gives with a negative
 * answer.
 */
#include "multiplayer/WiFiAPManager.h"

#include <string>

#include "engine/core/Log.h"
#include "platform/sdk/WifiHotspot.h"

bool WiFiAPManager::IsWiFiAPEnabled() {
    std::string error;
    const bool on = WifiHotspot::IsEnabled(&error);
    if (!on && !error.empty()) engine::Log::Error("IsWiFiAPEnabled: " + error);
    return on;
}
