#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::sdk {

// The engine's online services. Initialising names an environment; the answer comes a few
// frames later on the SDK thread: success, or a failure with a message when a test scripts
// one. No operation of the app uses the services beyond their start. Calls are made on the
// main thread.
class OnlineServices {
public:
    using Done = std::function<void(bool ok, const std::string& message)>;

    static void InitializeAsync(const std::string& environmentName, Done done);
    static bool initialized();

    // ---- tests
    // How the next initialisations answer, after how many frames (answer false: never).
    static void ScriptInitialize(bool succeed, const std::string& message = "", int frames = 2,
                                 bool answer = true);
    // The environment names asked for, in order.
    static std::vector<std::string> calls();
    static void ResetForTesting();
};

}  // namespace platform::sdk
