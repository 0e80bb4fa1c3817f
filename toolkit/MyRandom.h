#pragma once

#include <cstdint>

// The toolkit's process-wide seeded generator: x' = (even + odd * x + count) mod (2^31 - 1),
// with the factors taken from the seed. Its 32-bit and 64-bit steps wrap around, so any seed
// and any number of steps give defined results. One thread only; no lock.
class MyRandom {
public:
    static void SetSeed(int32_t seed);
    // begin + (step mod (end - begin)); begin when end equals begin.
    static int32_t Range(int32_t begin, int32_t end);
    // With end - begin of 1 or less, one step: Value01 mod (end - begin), plus begin. Otherwise
    // two steps: the integer Range of the truncated begin and end - 1, plus Value01.
    static float Range(float begin, float end);
    // 0, 0.0001, ..., 0.9999 (for non-negative steps).
    static float Value01();
    static void _NextValue();

    // Back to the state at process start (every field 0).
    static void ResetForTesting();

private:
    static inline int64_t mEvenFactor = 0;
    static inline int64_t mOddFactor = 0;
    static inline int64_t mFirstValue = 0;
    static inline int64_t mCurValue = 0;
    static inline int64_t mCount = 0;
};
