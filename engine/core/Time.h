#pragma once

#include <cstdint>

namespace engine {

// The current world's clocks; all zero when no world exists.
struct Time {
    static double deltaTime();
    static double time();
    static double unscaledDeltaTime();
    static double unscaledTime();
    static double realtimeSinceStartup();
    static uint64_t frameCount();
    static double timeScale();
    // Unix time in milliseconds from the world's clock source.
    static int64_t UnixMs();
};

}  // namespace engine
