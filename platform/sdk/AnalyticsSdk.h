#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::sdk {

// The mobile analytics service that comes with push messaging: events with at most one
// string parameter, and user properties. Collection is off until enabled; while it is off
// calls are recorded and nothing is sent. Whether the advertising id goes with what is sent is
// decided when collection is first enabled. Main thread.
class AnalyticsSdk {
public:
    struct Call {
        std::string op;  // "SetAnalyticsCollectionEnabled", "SetAdvertisingIdCollectionEnabled",
                         // "LogEvent", "SetUserProperty"
        std::string name;
        std::optional<std::string> parameter;  // LogEvent with a parameter: its name
        std::string value;
        bool sent = false;  // it reached the collector
    };

    static void SetAdvertisingIdCollectionEnabled(bool enabled);
    static void SetAnalyticsCollectionEnabled(bool enabled);
    static bool collectionEnabled();
    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const std::string& parameterName,
                         const std::string& parameterValue);
    static void SetUserProperty(const std::string& name, const std::string& value);

    static std::vector<Call> calls();
    static void ResetForTesting();

    static constexpr const char* kService = "analytics";
};

}  // namespace platform::sdk
