#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform::sdk {

// The studio's notification plug-in, a static class found by its class name: "Initialize"
// with the app's activity, "HasPermission", and "RequestPermission", which asks the user to let
// the app post notifications. The user's answer arrives later on the SDK thread; the stand-in
// grants unless a test scripts a refusal. Main thread.
class NotifyPermissionPlugin {
public:
    static constexpr const char* kClassName = "com.varnhold.notify.NotifyPermissionPlugin";

    // The plug-in class of that name; none when there is no such class.
    static std::unique_ptr<NotifyPermissionPlugin> Find(const std::string& className);

    void Initialize(const std::string& activity);
    bool HasPermission() const;
    void RequestPermission();

    // ---- tests
    static void ScriptAnswer(bool grant);
    // Calls made, in order ("Initialize", "HasPermission", "RequestPermission").
    static std::vector<std::string> calls();
    static void ResetForTesting();

private:
    NotifyPermissionPlugin() = default;
};

}  // namespace platform::sdk
