#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

// A calendar reading (milliseconds since 1970-01-01 00:00 of its own clock) and its kind.
// Readings made here stay within 0001-01-01 00:00:00.000 and 9999-12-31 23:59:59.999:
// arithmetic that would go past either end (a server's time of any value, say) stops there.
struct DateTime {
    static constexpr int64_t kMinReadingMs = -62135596800000;  // 0001-01-01
    static constexpr int64_t kMaxReadingMs = 253402300799999;  // 9999-12-31 23:59:59.999
    // a + b held to the range above.
    static int64_t Clamped(int64_t a, int64_t b = 0);

    int64_t readingMs = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;

    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                              int second = 0, int millisecond = 0,
                              DateTimeKind kind = DateTimeKind::Unspecified);
    static DateTime UtcFromUnixMs(int64_t unixMs) { return {Clamped(unixMs), DateTimeKind::Utc}; }
    // The same instant as a local reading (a Utc or Unspecified reading is taken as UTC).
    DateTime ToLocalTime() const;
    DateTime ToUniversalTime() const;

    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;
    int dayOfWeek() const;  // 0 Sunday .. 6 Saturday
    DateTime Date() const;  // midnight of the same day, same kind
    DateTime AddMilliseconds(int64_t ms) const { return {Clamped(readingMs, ms), kind}; }

    // Patterns with dd, MM, yyyy, HH, mm, ss (other characters copied).
    std::string ToString(const std::string& pattern) const;
    // "dd/MM/yyyy HH:mm:ss" in the invariant culture; none when it does not match.
    static std::optional<DateTime> ParseInvariant(const std::string& text,
                                                  DateTimeKind kind = DateTimeKind::Unspecified);

    bool operator==(const DateTime&) const = default;
};

struct TimeSpan {
    int64_t ms = 0;
    static TimeSpan FromSeconds(double s) { return {static_cast<int64_t>(s * 1000.0)}; }
    int days() const { return static_cast<int>(ms / 86400000); }
    int hours() const { return static_cast<int>(ms / 3600000 % 24); }
    int minutes() const { return static_cast<int>(ms / 60000 % 60); }
    int seconds() const { return static_cast<int>(ms / 1000 % 60); }
};

// Conversions between date-times and Unix milliseconds. "Now" comes from the engine's clock.
class MyTime {
public:
    static DateTime EpochTime() { return mEpochTime; }
    static int64_t CurrentUnixTime();
    static int64_t TodayUnixTime();
    static int64_t TomorrowUnixTime();
    static DateTime GetTimeSinceToday(int64_t milliseconds);
    static DateTime GetTimeSinceMonday(int64_t milliseconds);
    static DateTime GetTimeSinceUnixEpoch(int64_t milliseconds);
    static int64_t ConvertDateTimeToUnixTime(const DateTime& dt);
    static int64_t ConvertDateLocalTimeToUnixTime(const DateTime& dt);
    static bool IsThisMomentInTimeOfToday(int64_t beginMs, int64_t endMs);
    static std::string ConvertSecondsToStringTime(int64_t seconds, bool alwaysShowHours = false,
                                                  bool alwaysShowDays = false);
    static std::string ConvertTimeSpanToStringTime(const TimeSpan& span,
                                                   const std::string& suffix = "",
                                                   bool alwaysShowAll = false);

private:
    static inline const DateTime mEpochTime{0, DateTimeKind::Utc};
};

// A countdown advanced by the caller.
class MyTimer {
public:
    MyTimer() = default;
    explicit MyTimer(float seconds) { SetTime(seconds); }
    void SetTime(float seconds) {
        mTotalTime = mCurTime = seconds;
        mIsJustDone = false;
    }
    void Update(float dt) {
        if (mCurTime > 0) {
            mCurTime -= dt;
            if (mCurTime < 0) mCurTime = 0;
        }
    }
    float GetTargetTime() const { return mTotalTime; }
    float GetCurrentTime() const { return mCurTime; }
    float GetPercent() const { return mTotalTime > 0 ? 1 - mCurTime / mTotalTime : 1; }
    bool IsDone() const { return mCurTime <= 0; }
    bool IsJustDone() {
        if (!IsDone() || mIsJustDone) return false;
        mIsJustDone = true;
        return true;
    }

private:
    float mTotalTime = 0;
    float mCurTime = 0;
    bool mIsJustDone = false;
};
