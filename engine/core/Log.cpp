/*
 * Sends each log line either to an installed sink or, filtered by level, to stderr. One mutex
 * guards the sink and the output, while the level is atomic and can be read without it.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace engine {

namespace {
// Matching is case-sensitive, and an unset or unknown value gives Warning.
Log::Level LevelFromEnv() {
    const char* v = std::getenv("VARNHOLD_LOG");
    if (!v) return Log::Level::Warning;
    if (!std::strcmp(v, "debug")) return Log::Level::Debug;
    if (!std::strcmp(v, "info")) return Log::Level::Info;
    if (!std::strcmp(v, "error")) return Log::Level::Error;
    if (!std::strcmp(v, "off")) return Log::Level::Off;
    return Log::Level::Warning;
}
std::atomic<Log::Level> g_level{LevelFromEnv()};
std::mutex g_sinkMutex;
Log::Sink g_sink;
const char* Name(Log::Level l) {
    switch (l) {
        case Log::Level::Debug:
            return "debug";
        case Log::Level::Info:
            return "info";
        case Log::Level::Warning:
            return "warning";
        case Log::Level::Error:
            return "error";
        default:
            return "";
    }
}
}  // namespace

void Log::Write(Level level, std::string_view msg) {
    // Held while the sink runs, so a sink must not log or call SetSink itself.
    std::lock_guard lock(g_sinkMutex);
    // A sink gets lines of every level, unfiltered.
    if (g_sink) {
        g_sink(level, msg);
        return;
    }
    if (level < g_level.load() || level == Level::Off) return;
    // The explicit length is needed because a string_view need not end in a null character.
    std::fprintf(stderr, "[%s] %.*s\n", Name(level), static_cast<int>(msg.size()), msg.data());
}

void Log::SetLevel(Level level) {
    g_level = level;
}
Log::Level Log::level() {
    return g_level.load();
}

void Log::SetSink(Sink sink) {
    std::lock_guard lock(g_sinkMutex);
    g_sink = std::move(sink);
}

}  // namespace engine
