/*
 * Runs the start of the outside services as one coroutine and lets callers wait for its end. The
 * first request creates a shared flag and starts Run; each request gets its own routine that polls
 * the flag, so dropping a wait doesn't stop the work. Run goes through the service sequence, then
 * clears the consent mark, saves, and raises the flag last.
 */
#include "services/AttManager.h"

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/io/Prefs.h"
#include "framework/GameConfigs.h"
#include "platform/sdk/OnlineServices.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/FirebaseManager.h"

engine::Routine AttManager::RequestAuthorizationTracking(bool request) {
    // A null flag means no request yet. It is set before the coroutine starts, so a request made
    // during the sequence only waits.
    if (!done_) {
        done_ = std::make_shared<bool>(false);
        StartCoroutine(Run(request));
    }
    return WaitFor(done_);
}

engine::Routine AttManager::WaitFor(std::shared_ptr<const bool> done) {
    while (!*done) co_await engine::NextFrame();
}

engine::Routine AttManager::Run(bool request) {
    if (request)
        engine::Log::Warning(
            "[AttManager] the app-tracking prompt was asked for, but only iOS has one: none is "
            "shown");
    co_await StarCallBack(false);
    // Only now: a run that ends during the sequence keeps the mark, so the next start asks
    // again.
    GameConfigs::SetConsentUpdated(false);
    engine::Prefs::Save();
    *done_ = true;
}

engine::Routine AttManager::StarCallBack(bool) {
    if (auto* firebase = FirebaseManager::instance()) firebase->CheckDepencies();
    if (auto* analytics = AnalyticsManager::instance()) analytics->Init();

    struct Answer {
        bool done = false, ok = false;
        std::string message;
    };
    // Shared with the SDK callback and filled in on the main thread, done last, so the polling
    // loop needs no lock.
    auto answer = std::make_shared<Answer>();
    platform::sdk::OnlineServices::InitializeAsync(
        kEnvironment, [answer](bool ok, const std::string& message) {
            engine::MainThread::Post([answer, ok, message] {
                answer->ok = ok;
                answer->message = message;
                answer->done = true;
            });
        });
    while (!answer->done) co_await engine::NextFrame();
    // A failure is only logged; the ad stack still starts.
    if (!answer->ok) engine::Log::Error(kOnlineServicesFailure + answer->message);

    if (auto* ads = AdsManager::instance()) ads->Init();
}
