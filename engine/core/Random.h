#pragma once

#include <cstdint>

namespace engine {

// The engine's random source for gameplay code (not for anything secret). Seeded from the
// system at first use; InitState makes the sequence repeatable. Main thread.
class Random {
public:
    static void InitState(uint32_t seed);
    // A whole number from minInclusive up to, not including, maxExclusive (minInclusive when
    // the range is empty).
    static int Range(int minInclusive, int maxExclusive);
    // A number from min up to max.
    static float Range(float min, float max);
    // A number from 0 up to 1.
    static float value();
};

}  // namespace engine
