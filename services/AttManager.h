#pragma once

#include <memory>
#include <string>

#include "engine/core/Routine.h"
#include "framework/CorvaneMonoSingleton.h"

// The one step at which the outside services start, once the user's age and privacy choices
// are settled: push messaging's dependency check, analytics and attribution, the engine's
// online services, then the ad stack (which starts the come-back reminders). Afterwards the
// consent-updated mark is cleared and saved. The step runs once per run; it runs on this
// manager's object, so it goes on across scene changes. Main thread.
class AttManager : public CorvaneMonoSingleton<AttManager> {
public:
    // The environment the engine's online services start in.
    static constexpr const char* kEnvironment = "production";
    // The log line of a failed start of the engine's online services begins with this.
    static constexpr const char* kOnlineServicesFailure =
        "[AttManager] online services initialisation failed: ";

    // Starts the step (the first call of the run; later calls start nothing) and returns a
    // routine that ends when the step and its clean-up have finished: await it, or drop it to
    // start the step without waiting. `request` asks for the tracking prompt, which only iOS
    // has: here it only writes a warning.
    engine::Routine RequestAuthorizationTracking(bool request);
    // The start sequence; `authorized` is the tracking prompt's outcome (always false here).
    engine::Routine StarCallBack(bool authorized);

    // The step has started in this run / has finished.
    bool started() const { return static_cast<bool>(done_); }
    bool finished() const { return done_ && *done_; }

private:
    engine::Routine Run(bool request);
    static engine::Routine WaitFor(std::shared_ptr<const bool> done);

    std::shared_ptr<bool> done_;
};
