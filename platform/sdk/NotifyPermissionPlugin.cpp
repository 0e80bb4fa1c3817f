/*
 * Answers permission questions from one process-wide state, so separately found instances share
 * the grant and the call list. A request only queues a job on the SDK thread. That job sets the
 * grant HasPermission reads, so the mutex guards both sides.
 */
#include "platform/sdk/NotifyPermissionPlugin.h"

#include <mutex>

#include "platform/sdk/SdkThread.h"

namespace platform::sdk {

namespace {

struct State {
    std::mutex mutex;
    std::vector<std::string> calls;
    bool granted = false;
    bool grantOnRequest = true;
};
State& S() {
    static State s;
    return s;
}

void Note(const char* call) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.emplace_back(call);
}

}  // namespace

std::unique_ptr<NotifyPermissionPlugin> NotifyPermissionPlugin::Find(const std::string& className) {
    if (className != kClassName) return nullptr;
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<NotifyPermissionPlugin>(new NotifyPermissionPlugin());
}

void NotifyPermissionPlugin::Initialize(const std::string&) {
    Note("Initialize");
}

bool NotifyPermissionPlugin::HasPermission() const {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // Recorded here, not through Note, which would lock the same non-recursive mutex again.
    s.calls.emplace_back("HasPermission");
    return s.granted;
}

void NotifyPermissionPlugin::RequestPermission() {
    Note("RequestPermission");
    SdkThread::Run([] {
        auto& s = S();
        std::lock_guard lock(s.mutex);
        // The scripted answer is read when the job runs; a refusal also withdraws an earlier
        // grant.
        s.granted = s.grantOnRequest;
    });
}

void NotifyPermissionPlugin::ScriptAnswer(bool grant) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.grantOnRequest = grant;
}

std::vector<std::string> NotifyPermissionPlugin::calls() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.calls;
}

void NotifyPermissionPlugin::ResetForTesting() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.clear();
    s.granted = false;
    s.grantOnRequest = true;
}

}  // namespace platform::sdk
