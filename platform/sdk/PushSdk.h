#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::sdk {

// The push-messaging service's view of the services it depends on.
enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdaterequired = 5,
    UnavailableUpdating = 6,
    UnavailableOther = 7,
};

// The push-messaging service. The dependency check answers a few frames later on the SDK
// thread (available unless a test scripts otherwise). The service starts when token
// registration is switched on: then it registers the device, whose token is stable for the
// data directory, and hands the token to every token handler on the SDK thread. Topic
// requests are fired and forgotten; those made before the start wait for it. Messages (tests
// deliver them) reach the message handlers on the SDK thread. Calls are made on the main
// thread.
class PushSdk {
public:
    using TokenHandler = std::function<void(const std::string& token)>;
    using MessageHandler = std::function<void(const std::string& from, const std::string& data)>;

    struct Call {
        std::string op;     // "CheckAndFixDependenciesAsync", "SetTokenRegistrationOnInitEnabled",
                            // "AddTokenReceived", "AddMessageReceived", "SubscribeAsync",
                            // "UnsubscribeAsync"
        std::string value;  // the topic, or "true"/"false"
    };

    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    static void SetTokenRegistrationOnInitEnabled(bool enabled);
    static void AddTokenReceived(TokenHandler handler);
    static void AddMessageReceived(MessageHandler handler);
    static void SubscribeAsync(const std::string& topic);
    static void UnsubscribeAsync(const std::string& topic);
    static bool started();

    // ---- tests
    static void ScriptDependencyCheck(DependencyStatus status, int frames = 3);
    // Hands a token or a message to the handlers, from the SDK thread.
    static void DeliverToken(const std::string& token);
    static void DeliverMessage(const std::string& from, const std::string& data);
    static std::vector<Call> calls();
    static void ResetForTesting();

    static constexpr const char* kService = "push";
};

}  // namespace platform::sdk
