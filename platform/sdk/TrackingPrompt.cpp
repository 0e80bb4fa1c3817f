/*
 * Counts requests in an atomic, journals each one and posts a task that answers Denied.
 */
#include "platform/sdk/TrackingPrompt.h"

#include <atomic>

#include "engine/core/MainThread.h"
#include "platform/sdk/SdkJournal.h"

namespace platform::sdk {

namespace {
std::atomic<int> g_requests{0};
}

void TrackingPrompt::RequestAuthorization(std::function<void(Status)> done) {
    ++g_requests;
    SdkJournal::Note("tracking", "RequestAuthorization");
    engine::MainThread::Post([done = std::move(done)] {
        // An empty `done` is allowed; calling one would throw std::bad_function_call.
        if (done) done(Status::Denied);
    });
}

int TrackingPrompt::requests() {
    return g_requests.load();
}

void TrackingPrompt::ResetForTesting() {
    g_requests = 0;
}

}  // namespace platform::sdk
