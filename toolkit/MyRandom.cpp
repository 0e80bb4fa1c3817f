/*
 * Produces pseudo-random integers and fractions from static state shared by all callers. SetSeed
 * derives two factors and takes one step; Range and Value01 advance the state through _NextValue
 * before reading it, so the order and number of calls decide the results. SetSeed keeps the
 * current value and count, so a sequence depends on the state before seeding too.
 */
#include "toolkit/MyRandom.h"

#include <cmath>
#include <limits>

namespace {

constexpr int64_t kModulus = 2147483647;

// Wrapping arithmetic: computed unsigned, read back as signed (two's complement).
int32_t Add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t Mul32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int64_t Add64(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t Mul64(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// Truncation toward zero, saturated at the int32 limits (NaN gives 0).
int32_t TruncateToInt32(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace

void MyRandom::SetSeed(int32_t seed) {
    // Negating unsigned keeps the lowest int32 defined: it wraps to itself.
    const int32_t magnitude =
        seed < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(seed)) : seed;
    const int32_t s = Add32(magnitude, 1);
    // Seed 5 gives s = 6, an even factor of 14 and an odd factor of 18 / 2 + 1 = 10.
    mEvenFactor = Add32(Mul32(2, s), 2);
    mOddFactor = Add32(Mul32(3, s) / 2, 1);
    _NextValue();
    mFirstValue = mCurValue;
}

void MyRandom::_NextValue() {
    // From the zero state, seed 5 first gives 14 + 10 * 0 + 0 = 14, then 14 + 10 * 14 + 1 = 155.
    const int64_t t = Add64(Add64(mEvenFactor, Mul64(mOddFactor, mCurValue)), mCount);
    mCount = Add64(mCount, 1);
    mCurValue = t % kModulus;
    // When a step lands on the first value again, the count is added to move off it and then
    // restarts at 0.
    if (mCurValue == mFirstValue) {
        mCurValue = Add64(mFirstValue, mCount) % kModulus;
        mCount = 0;
    }
}

int32_t MyRandom::Range(int32_t begin, int32_t end) {
    _NextValue();
    int32_t d = Add32(end, Mul32(begin, -1));
    // A width of 0 would divide by zero; with 1 the remainder is 0 and begin comes back. Range(3,
    // 8) on a step of 14 gives 3 + 14 % 5 = 7.
    if (d == 0) d = 1;
    return Add32(begin, static_cast<int32_t>(mCurValue % int64_t{d}));
}

float MyRandom::Value01() {
    _NextValue();
    return static_cast<float>(mCurValue % 10000) / 10000.0f;
}

float MyRandom::Range(float begin, float end) {
    const float d = end - begin;
    if (d <= 1) return std::fmod(Value01(), d) + begin;
    const int32_t whole = Range(TruncateToInt32(begin), TruncateToInt32(end - 1));
    return static_cast<float>(whole) + Value01();
}

void MyRandom::ResetForTesting() {
    mEvenFactor = mOddFactor = mFirstValue = mCurValue = mCount = 0;
}
