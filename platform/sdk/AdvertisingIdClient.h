#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::sdk {

// The platform's advertising-identifier client: the device's advertising id (DeviceIds), or a
// failure with its message. Tests and the desktop can make it fail. Any thread.
class AdvertisingIdClient {
public:
    struct Info {
        bool ok = false;
        std::string id;
        std::string error;  // the failure's message when !ok
    };

    static Info GetAdvertisingIdInfo();
    // From now on the client fails with `message` (none: it answers again).
    static void SetFailure(std::optional<std::string> message);
    static int requestCount();
    static void ResetForTesting();
};

// The studio's Android utility plug-in: a static class (its name a setting) whose "ShowToast"
// shows a system toast. The desktop has none: calls are recorded. Any thread.
class StudioUtilityPlugin {
public:
    struct Call {
        std::string className;
        std::string method;
        std::string message;
    };
    static void CallStatic(const std::string& className, const std::string& method,
                           const std::string& message);
    static std::vector<Call> calls();
    static void ResetForTesting();
};

}  // namespace platform::sdk
