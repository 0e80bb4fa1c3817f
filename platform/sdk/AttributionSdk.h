#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::sdk {

// The four conversion callbacks of the attribution service. They are called on the SDK thread.
class IAttributionConversionListener {
public:
    virtual ~IAttributionConversionListener() = default;
    virtual void onConversionDataSuccess(const std::map<std::string, std::string>& data) = 0;
    virtual void onConversionDataFail(const std::string& error) = 0;
    virtual void onAppOpenAttribution(const std::map<std::string, std::string>& data) = 0;
    virtual void onAppOpenAttributionFailure(const std::string& error) = 0;
};

// The install-attribution service: configured with the title's developer key, started once,
// then takes named events with ordered string parameters. It sends nothing before Start, nor
// without a key. Its request answers (status code, description) and its conversion callbacks
// arrive on the SDK thread. The advertising id goes with what it sends unless it was switched
// off before Start. Calls are made on the main thread.
class AttributionSdk {
public:
    using Params = std::vector<std::pair<std::string, std::string>>;
    using ResponseHandler = std::function<void(int status, const std::string& description)>;

    struct Call {
        std::string op;    // "SetDebugLog", "Init", "SetDisableAdvertisingIdentifier",
                           // "Start", "SendEvent"
        std::string name;  // the event's name for SendEvent
        Params params;
        bool sent = false;
    };

    static void SetDebugLog(bool on);
    // The key is kept for the session with the service; it is never recorded or sent.
    static void Init(const std::string& devKey, const std::string& appId,
                     std::weak_ptr<IAttributionConversionListener> listener);
    static void SetRequestResponseHandler(ResponseHandler handler);
    static void SetInAppResponseHandler(ResponseHandler handler);
    static void SetDisableAdvertisingIdentifier(bool disabled);
    static void Start();
    static bool started();
    static void SendEvent(const std::string& name, const Params& params);
    static std::string GetSdkVersion();

    static std::vector<Call> calls();
    // Lines the service wrote to its own log.
    static std::vector<std::string> sdkLog();
    static void WriteSdkLog(const std::string& line);
    static void ResetForTesting();

    static constexpr const char* kService = "attribution";
};

}  // namespace platform::sdk
