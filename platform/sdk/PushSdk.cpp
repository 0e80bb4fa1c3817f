/*
 * Holds back device registration and topic requests until registration is enabled and a token
 * handler exists, whichever comes first. The start then submits the registration, sends the held
 * topics in order and passes the token to the handlers on the SDK thread; later topics go straight
 * to the collector. One mutex-guarded state keeps handlers, scripts and recorded calls. Callers
 * copy what they need and unlock before handing work on.
 */
#include "platform/sdk/PushSdk.h"

#include <memory>
#include <mutex>
#include <utility>

#include "engine/core/Time.h"
#include "platform/sdk/Collector.h"
#include "platform/sdk/DeviceIds.h"
#include "platform/sdk/SdkThread.h"

namespace platform::sdk {

namespace {

struct State {
    std::mutex mutex;
    std::vector<PushSdk::Call> calls;
    DependencyStatus status = DependencyStatus::Available;
    int frames = 3;
    bool registration = false;
    bool started = false;
    // Shared pointers keep the handlers alive for a queued delivery even if the list is cleared
    // before it runs.
    std::vector<std::shared_ptr<PushSdk::TokenHandler>> tokenHandlers;
    std::vector<std::shared_ptr<PushSdk::MessageHandler>> messageHandlers;
    std::vector<std::pair<std::string, std::string>> heldTopics;  // (name, topic)
};
State& S() {
    static State s;
    return s;
}

void SendTopic(const std::string& name, const std::string& topic) {
    Collector::Submit({PushSdk::kService, name, {{"topic", topic}}, engine::Time::UnixMs(), {}});
}

// Registers the device and hands its token over; with the lock held on entry.
void StartLocked(State& s, std::unique_lock<std::mutex>& lock) {
    // Both setters call this, so either order works: the first one finds a condition missing and
    // returns, the second starts the service.
    if (s.started || !s.registration || s.tokenHandlers.empty()) return;
    // Set before the unlock, so a call arriving meanwhile can't start the service twice.
    s.started = true;
    auto held = std::move(s.heldTopics);
    s.heldTopics.clear();
    auto handlers = s.tokenHandlers;
    // The mutex is not recursive; it is released so that code reached from the calls below could
    // enter this class again.
    lock.unlock();
    // Registration goes out ahead of the topics that waited for it.
    Collector::Submit({PushSdk::kService, "token_registration", {}, engine::Time::UnixMs(), {}});
    for (const auto& [name, topic] : held) SendTopic(name, topic);
    SdkThread::Run([handlers] {
        const std::string token = DeviceIds::PushToken();
        // This is the list as it stood at the start; an empty std::function is skipped, as calling
        // one would throw.
        for (const auto& h : handlers)
            if (*h) (*h)(token);
    });
    // Returns with the lock held, as on entry.
    lock.lock();
}

// Records op for the tests but sends name: SubscribeAsync("news") is recorded as "SubscribeAsync"
// and submitted as "subscribe". Repeated or opposite requests are not merged.
void Topic(const char* op, const char* name, const std::string& topic) {
    auto& s = S();
    std::unique_lock lock(s.mutex);
    s.calls.push_back({op, topic});
    if (!s.started) {
        s.heldTopics.emplace_back(name, topic);
        return;
    }
    lock.unlock();
    SendTopic(name, topic);
}

}  // namespace

void PushSdk::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    auto& s = S();
    std::unique_lock lock(s.mutex);
    s.calls.push_back({"CheckAndFixDependenciesAsync", ""});
    // Taken at the call, so a script set while the check is pending affects only later checks.
    const DependencyStatus status = s.status;
    const int frames = s.frames;
    lock.unlock();
    SdkThread::RunAfterFrames(frames, [done = std::move(done), status] {
        if (done) done(status);
    });
}

void PushSdk::SetTokenRegistrationOnInitEnabled(bool enabled) {
    auto& s = S();
    std::unique_lock lock(s.mutex);
    s.calls.push_back({"SetTokenRegistrationOnInitEnabled", enabled ? "true" : "false"});
    // Switching this off after the start does not stop the service; started stays true.
    s.registration = enabled;
    StartLocked(s, lock);
}

void PushSdk::AddTokenReceived(TokenHandler handler) {
    auto& s = S();
    std::unique_lock lock(s.mutex);
    s.calls.push_back({"AddTokenReceived", ""});
    s.tokenHandlers.push_back(std::make_shared<TokenHandler>(std::move(handler)));
    // A handler added once the service has started does not receive the start's token, only those
    // from DeliverToken.
    StartLocked(s, lock);
}

void PushSdk::AddMessageReceived(MessageHandler handler) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.push_back({"AddMessageReceived", ""});
    s.messageHandlers.push_back(std::make_shared<MessageHandler>(std::move(handler)));
}

void PushSdk::SubscribeAsync(const std::string& topic) {
    Topic("SubscribeAsync", "subscribe", topic);
}

void PushSdk::UnsubscribeAsync(const std::string& topic) {
    Topic("UnsubscribeAsync", "unsubscribe", topic);
}

bool PushSdk::started() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.started;
}

void PushSdk::ScriptDependencyCheck(DependencyStatus status, int frames) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.status = status;
    s.frames = frames;
}

void PushSdk::DeliverToken(const std::string& token) {
    auto& s = S();
    std::unique_lock lock(s.mutex);
    // A copy, so handlers added after this call miss this token; it is delivered whether or not
    // the service has started.
    auto handlers = s.tokenHandlers;
    lock.unlock();
    SdkThread::Run([handlers, token] {
        for (const auto& h : handlers)
            if (*h) (*h)(token);
    });
}

void PushSdk::DeliverMessage(const std::string& from, const std::string& data) {
    auto& s = S();
    std::unique_lock lock(s.mutex);
    auto handlers = s.messageHandlers;
    lock.unlock();
    SdkThread::Run([handlers, from, data] {
        for (const auto& h : handlers)
            if (*h) (*h)(from, data);
    });
}

std::vector<PushSdk::Call> PushSdk::calls() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.calls;
}

// Returns the service to its unstarted state, dropping held topics unsent. Deliveries already
// queued own their handler copies and still run.
void PushSdk::ResetForTesting() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.clear();
    s.status = DependencyStatus::Available;
    s.frames = 3;
    s.registration = s.started = false;
    s.tokenHandlers.clear();
    s.messageHandlers.clear();
    s.heldTopics.clear();
}

}  // namespace platform::sdk
