/*
 * Draws gameplay numbers from a single Mersenne Twister, so whole and fractional draws advance the
 * same sequence.
 */
#include "engine/core/Random.h"

#include <random>

namespace engine {

namespace {
std::mt19937& Engine() {
    static std::mt19937 e{std::random_device{}()};
    return e;
}
}  // namespace

void Random::InitState(uint32_t seed) {
    Engine().seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution includes both of its ends, hence the minus one: Range(0, 3) gives 0, 1 or
    // 2.
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(Engine());
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    return std::uniform_real_distribution<float>(min, max)(Engine());
}

float Random::value() {
    return Range(0.0f, 1.0f);
}

}  // namespace engine
