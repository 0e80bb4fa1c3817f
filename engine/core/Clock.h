#pragma once

#include <cmath>
#include <cstdint>
#include <functional>

namespace engine {

// Time source of the frame loop: seconds on a monotonic clock, and Unix time.
class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual double Now() = 0;
    virtual int64_t UnixMs() = 0;
};

class RealClock : public ClockSource {
public:
    RealClock();
    double Now() override;
    int64_t UnixMs() override;

private:
    double start_;
};

// For tests: time moves only when told. Unix time is the base plus the time advanced.
class ManualClock : public ClockSource {
public:
    explicit ManualClock(int64_t unixBaseMs = 1767225600000LL /* 2026-01-01T00:00:00Z */)
        : unixBaseMs_(unixBaseMs) {}
    double Now() override { return now_; }
    int64_t UnixMs() override { return unixBaseMs_ + std::llround(now_ * 1000.0); }
    void Advance(double seconds) { now_ += seconds; }
    void SetUnixBaseMs(int64_t ms) { unixBaseMs_ = ms - std::llround(now_ * 1000.0); }

private:
    double now_ = 0;
    int64_t unixBaseMs_;
};

// Seconds on the process's monotonic clock (threads that pace themselves in real time).
double MonotonicSeconds();
// 100-nanosecond ticks on the monotonic clock.
int64_t MonotonicTicks();

// Local time zone: offset from UTC in seconds at a given Unix time. Tests may fix the offset,
// or give a zone rule of their own (a zone with daylight saving); clearing removes either.
int LocalUtcOffsetSeconds(int64_t unixMs);
void SetLocalUtcOffsetOverride(int seconds);
using LocalZoneRule = std::function<int(int64_t unixMs)>;
void SetLocalZoneOverride(LocalZoneRule rule);
void ClearLocalUtcOffsetOverride();

}  // namespace engine
