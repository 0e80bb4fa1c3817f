#pragma once

#include <functional>
#include <string>

// Asks the device whether its Wi-Fi hotspot is on. The desktop has no such service: false.
class WifiHotspot {
public:
    // The answer, or false with the reason in `error` when the device cannot tell.
    using Query = std::function<bool(std::string* error)>;

    static bool IsEnabled(std::string* error);
    // Installs the device's query (an empty one restores the desktop answer).
    static void Install(Query query);
};
