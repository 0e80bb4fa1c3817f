/*
 * Supplies monotonic and Unix time and works out the local UTC offset. The offset comes from the
 * first source that is set: the fixed override, then the zone rule, then the system's time zone.
 */
#include "engine/core/Clock.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <ctime>
#include <memory>
#include <mutex>

namespace engine {

namespace {
// INT_MIN means no override, which leaves 0 usable as a real offset (UTC).
std::atomic<int> g_offsetOverride{INT_MIN};
std::mutex g_zoneMutex;
std::shared_ptr<const LocalZoneRule> g_zoneRule;

std::shared_ptr<const LocalZoneRule> ZoneRule() {
    std::lock_guard lock(g_zoneMutex);
    // The returned copy keeps the rule alive, so the caller can run it outside the lock even if
    // another thread replaces it meanwhile.
    return g_zoneRule;
}
}  // namespace

RealClock::RealClock() : start_(MonotonicSeconds()) {}

double RealClock::Now() {
    return MonotonicSeconds() - start_;
}

int64_t RealClock::UnixMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

double MonotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int64_t MonotonicTicks() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 100;
}

int LocalUtcOffsetSeconds(int64_t unixMs) {
    int o = g_offsetOverride.load();
    if (o != INT_MIN) return o;
    if (auto rule = ZoneRule()) return (*rule)(unixMs);
    time_t t = static_cast<time_t>(unixMs / 1000);
    struct tm local {};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<int>(local.tm_gmtoff);
}

void SetLocalUtcOffsetOverride(int seconds) {
    g_offsetOverride = seconds;
}

void SetLocalZoneOverride(LocalZoneRule rule) {
    std::lock_guard lock(g_zoneMutex);
    // An empty rule is stored as null, so lookups fall through to the system zone instead of
    // calling an empty function, which would throw.
    g_zoneRule = rule ? std::make_shared<const LocalZoneRule>(std::move(rule)) : nullptr;
}

void ClearLocalUtcOffsetOverride() {
    g_offsetOverride = INT_MIN;
    SetLocalZoneOverride(nullptr);
}

}  // namespace engine
