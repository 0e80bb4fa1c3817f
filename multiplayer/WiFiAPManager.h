#pragma once

// Whether the device's Wi-Fi hotspot is on. Nothing in the game asks it.
class WiFiAPManager {
public:
    // False, with the reason in the engine's error log, when the device cannot tell.
    static bool IsWiFiAPEnabled();
};
