#pragma once

#include <functional>

namespace platform::sdk {

// The platform's app-tracking authorisation prompt. Only iOS has one; this platform never asks
// it, so the stand-in only counts requests (tests check there are none).
class TrackingPrompt {
public:
    enum class Status { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

    // Shows the prompt; the answer goes to `done` on the main thread.
    static void RequestAuthorization(std::function<void(Status)> done);
    static int requests();
    static void ResetForTesting();
};

}  // namespace platform::sdk
