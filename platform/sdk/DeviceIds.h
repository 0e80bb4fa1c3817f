#pragma once

#include <string>

namespace platform::sdk {

// Identifiers the device keeps for the outside services, each made once and then stable for
// the data directory (kept in its "Device" folder): the advertising id (a UUID) and the push
// token. Any thread.
class DeviceIds {
public:
    static std::string AdvertisingId();
    static std::string PushToken();
};

}  // namespace platform::sdk
