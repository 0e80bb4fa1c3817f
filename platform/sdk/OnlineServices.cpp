/*
 * InitializeAsync fixes the outcome at the call and, after the scripted number of frames, delivers
 * it on the SDK thread, where success also turns the initialized flag on. Settings, flag and
 * recorded names share one state behind a mutex, since two threads touch it. An outcome must be
 * scripted before the start it is meant for.
 */
#include "platform/sdk/OnlineServices.h"

#include <mutex>
#include <utility>

#include "platform/sdk/SdkJournal.h"
#include "platform/sdk/SdkThread.h"

namespace platform::sdk {

namespace {

struct State {
    std::mutex mutex;
    std::vector<std::string> calls;
    bool succeed = true, answer = true, initialized = false;
    std::string message;
    int frames = 2;
};
State& S() {
    static State s;
    return s;
}

}  // namespace

void OnlineServices::InitializeAsync(const std::string& environmentName, Done done) {
    auto& s = S();
    std::unique_lock lock(s.mutex);
    s.calls.push_back(environmentName);
    SdkJournal::Note("online", "Initialize");
    const bool succeed = s.succeed && !environmentName.empty();
    // A scripted failure goes before the name check: an empty name gives "no environment name"
    // only while the script says succeed.
    const std::string message = !s.succeed                ? s.message
                                : environmentName.empty() ? "no environment name"
                                                          : "";
    const bool answer = s.answer;
    const int frames = s.frames;
    lock.unlock();
    // done is dropped uncalled and the initialized flag stays as it was.
    if (!answer) return;
    SdkThread::RunAfterFrames(frames, [succeed, message, done = std::move(done)] {
        {
            // Set before done runs, and unlocked by the inner scope, so done can call
            // initialized() without deadlock and see true.
            std::lock_guard l(S().mutex);
            if (succeed) S().initialized = true;
        }
        if (done) done(succeed, message);
    });
}

bool OnlineServices::initialized() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.initialized;
}

void OnlineServices::ScriptInitialize(bool succeed, const std::string& message, int frames,
                                      bool answer) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.succeed = succeed;
    s.message = message;
    s.frames = frames;
    s.answer = answer;
}

std::vector<std::string> OnlineServices::calls() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.calls;
}

void OnlineServices::ResetForTesting() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.clear();
    s.succeed = s.answer = true;
    s.initialized = false;
    s.message.clear();
    s.frames = 2;
}

}  // namespace platform::sdk
