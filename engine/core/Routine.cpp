/*
 * Logs the exception that ended a coroutine, and gives the wait types the current world's clocks,
 * which read zero without a world.
 */
#include "engine/core/Routine.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    failed = true;
    try {
        // Rethrowing the exception in flight lets the handlers below tell its type.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("routine ended by an exception");
    }
}

namespace detail {
double GameTimeNow() {
    auto* w = World::Current();
    return w ? w->time() : 0;
}
double RealTimeNow() {
    auto* w = World::Current();
    return w ? w->realtimeSinceStartup() : 0;
}
uint64_t FrameNow() {
    auto* w = World::Current();
    return w ? w->frameCount() : 0;
}
}  // namespace detail

}  // namespace engine
