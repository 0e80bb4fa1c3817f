#pragma once

#include <functional>
#include <string>

// Bridge to the studio's region-collector plug-in. The plug-in is asked anew at every call;
// nothing is cached. The platform layer installs the plug-in's "GetDeviceCountry"; without one
// the desktop reports "US".
class CountryDetectorAndroid {
public:
    using DeviceCountry = std::function<std::string()>;

    static std::string GetCountryCode();
    // Installs the plug-in's call (an empty function restores the desktop answer).
    static void SetDeviceCountryPlugin(DeviceCountry plugin);
};
