/*
 * Converts between calendar dates and milliseconds since 1970-01-01, and formats dates and
 * durations. A DateTime is one signed count plus a kind that says whether it reads as local time;
 * the getters work their field out of the count on each call. Division is floored throughout the
 * date code, so moments before 1970 land on the right day. MyTime builds on this and takes its
 * days and weeks in UTC.
 */
#include "framework/MyTime.h"

#include <cstdio>

#include "engine/core/Clock.h"
#include "engine/core/Time.h"

namespace {
constexpr int64_t kDayMs = 86400000;

// Rounds down where C++ division rounds toward zero: -1 ms divided by a day gives -1, not 0, and
// so belongs to 1969-12-31.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a civil date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end.
    y -= m <= 2;
    // The calendar repeats every 400 years, or 146097 days. Subtracting 399 first makes the
    // division round down for negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The constant moves day 0 from 0000-03-01 to 1970-01-01. For 1970-01-01 the year becomes
    // 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468 is 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. Day 0 has doe 135080, and (135080 - 92 + 3 -
    // 0) / 365 gives 369, year 1969 counted from March; doy 306 then gives 1 January, which moves
    // the year on to 1970.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}
std::string Two(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}
}  // namespace

int64_t DateTime::Clamped(int64_t a, int64_t b) {
    int64_t sum = 0;
    // A sum can overflow only when both operands have the same sign, so the sign of b tells which
    // limit was passed.
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kMaxReadingMs : kMinReadingMs;
    return sum < kMinReadingMs ? kMinReadingMs : sum > kMaxReadingMs ? kMaxReadingMs : sum;
}

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                             int millisecond, DateTimeKind kind) {
    // Nothing is checked here, and a day past the end of its month runs on into the next: 31
    // February 2023 becomes 3 March. ParseInvariant relies on this.
    int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return {days * kDayMs + ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond, kind};
}

DateTime DateTime::ToLocalTime() const {
    // Any kind other than Local is read as UTC.
    if (kind == DateTimeKind::Local) return *this;
    const int64_t at = Clamped(readingMs);
    return {Clamped(at, engine::LocalUtcOffsetSeconds(at) * 1000LL), DateTimeKind::Local};
}

DateTime DateTime::ToUniversalTime() const {
    if (kind != DateTimeKind::Local) return {readingMs, DateTimeKind::Utc};
    // The offset in force at that local reading: estimate from the reading, then correct once.
    const int64_t at = Clamped(readingMs);
    const int64_t guess = Clamped(at, -engine::LocalUtcOffsetSeconds(at) * 1000LL);
    // The offset is looked up by UTC moment, so this asks again with the estimate, then applies
    // the answer to the original reading, not to the estimate.
    return {Clamped(at, -engine::LocalUtcOffsetSeconds(guess) * 1000LL), DateTimeKind::Utc};
}

int DateTime::year() const {
    int y, m, d;
    CivilFromDays(FloorDiv(readingMs, kDayMs), y, m, d);
    return y;
}
int DateTime::month() const {
    int y, m, d;
    CivilFromDays(FloorDiv(readingMs, kDayMs), y, m, d);
    return m;
}
int DateTime::day() const {
    int y, m, d;
    CivilFromDays(FloorDiv(readingMs, kDayMs), y, m, d);
    return d;
}
int DateTime::hour() const {
    // Flooring leaves a remainder from 0 to 86399999 even before 1970, so a reading of -1 gives
    // hour 23.
    return static_cast<int>((readingMs - FloorDiv(readingMs, kDayMs) * kDayMs) / 3600000);
}
int DateTime::minute() const {
    return static_cast<int>((readingMs - FloorDiv(readingMs, kDayMs) * kDayMs) / 60000 % 60);
}
int DateTime::second() const {
    return static_cast<int>((readingMs - FloorDiv(readingMs, kDayMs) * kDayMs) / 1000 % 60);
}
int DateTime::millisecond() const {
    return static_cast<int>(readingMs - FloorDiv(readingMs, 1000) * 1000);
}
int DateTime::dayOfWeek() const {
    int64_t days = FloorDiv(readingMs, kDayMs);
    // Sunday is 0. Adding 7 keeps the sum from going negative: day -1 gives (-1 + 7 + 4) % 7 = 3,
    // a Wednesday.
    return static_cast<int>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
}
DateTime DateTime::Date() const {
    return {FloorDiv(readingMs, kDayMs) * kDayMs, kind};
}

std::string DateTime::ToString(const std::string& pattern) const {
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        auto starts = [&](const char* tok) {
            return pattern.compare(i, std::char_traits<char>::length(tok), tok) == 0;
        };
        // Tokens are case-sensitive, MM for the month and mm for the minute. Anything else, a
        // single d included, is copied as it stands.
        if (starts("yyyy")) {
            char b[16];
            std::snprintf(b, sizeof b, "%04d", year());
            out += b;
            i += 4;
        } else if (starts("dd")) {
            out += Two(day()), i += 2;
        } else if (starts("MM")) {
            out += Two(month()), i += 2;
        } else if (starts("HH")) {
            out += Two(hour()), i += 2;
        } else if (starts("mm")) {
            out += Two(minute()), i += 2;
        } else if (starts("ss")) {
            out += Two(second()), i += 2;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

std::optional<DateTime> DateTime::ParseInvariant(const std::string& text, DateTimeKind kind) {
    int d, mo, y, h, mi, s;
    char tail;
    // The trailing %c makes the count 7 when anything follows the seconds, so exactly 6 means the
    // text ended there.
    if (std::sscanf(text.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &d, &mo, &y, &h, &mi, &s, &tail) !=
        6)
        return std::nullopt;
    // sscanf also takes shorter fields; the length rejects them: "1/1/2024 9:05:07" yields six
    // numbers but has only 16 characters.
    if (text.size() != 19 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 ||
        h < 0 || mi < 0 || s < 0)
        return std::nullopt;
    DateTime dt = FromParts(y, mo, d, h, mi, s, 0, kind);
    if (dt.day() != d) return std::nullopt;  // 31/02 and the like
    return dt;
}

int64_t MyTime::CurrentUnixTime() {
    return engine::Time::UnixMs();
}
int64_t MyTime::TodayUnixTime() {
    return FloorDiv(CurrentUnixTime(), kDayMs) * kDayMs;
}
int64_t MyTime::TomorrowUnixTime() {
    return TodayUnixTime() + kDayMs;
}

DateTime MyTime::GetTimeSinceToday(int64_t ms) {
    return {DateTime::Clamped(TodayUnixTime(), ms), DateTimeKind::Utc};
}

DateTime MyTime::GetTimeSinceMonday(int64_t ms) {
    DateTime today{TodayUnixTime(), DateTimeKind::Utc};
    // Days back to Monday: Monday (1) gives 0 and Sunday (0) gives 6, so Sunday closes the week.
    int sinceMonday = (today.dayOfWeek() + 6) % 7;
    return {DateTime::Clamped(today.readingMs - sinceMonday * kDayMs, ms), DateTimeKind::Utc};
}

DateTime MyTime::GetTimeSinceUnixEpoch(int64_t ms) {
    return {DateTime::Clamped(mEpochTime.readingMs, ms), DateTimeKind::Utc};
}

int64_t MyTime::ConvertDateTimeToUnixTime(const DateTime& dt) {
    return DateTime::Clamped(dt.readingMs) - mEpochTime.readingMs;
}

int64_t MyTime::ConvertDateLocalTimeToUnixTime(const DateTime& dt) {
    // The kind of dt is ignored; its reading is taken as local time.
    return DateTime{dt.readingMs, DateTimeKind::Local}.ToUniversalTime().readingMs -
           mEpochTime.readingMs;
}

bool MyTime::IsThisMomentInTimeOfToday(int64_t beginMs, int64_t endMs) {
    int64_t now = CurrentUnixTime(), today = TodayUnixTime();
    // The offsets count from UTC midnight and both ends are included.
    return now >= today + beginMs && now <= today + endMs;
}

std::string MyTime::ConvertSecondsToStringTime(int64_t s, bool alwaysShowHours,
                                               bool alwaysShowDays) {
    if (s < 0) s = 0;
    int64_t secs = s % 60, mins = (s / 60) % 60, hours = (s / 3600) % 24, days = s / 86400;
    auto field = [](int64_t v) { return v <= 9 ? "0" + std::to_string(v) : std::to_string(v); };
    std::string text = field(mins) + ":" + field(secs);
    // Tests the total hours, not the hours field, so 86400 gives "01:00:00:00" and keeps its zero
    // hours. 59 gives "00:59".
    if (s / 3600 > 0 || alwaysShowHours || alwaysShowDays) text = field(hours) + ":" + text;
    if (days > 0 || alwaysShowDays) text = field(days) + ":" + text;
    return text;
}

std::string MyTime::ConvertTimeSpanToStringTime(const TimeSpan& span, const std::string& suffix,
                                                bool alwaysShowAll) {
    std::string out;
    auto part = [&](int v, const char* one, const char* many) {
        std::string piece;
        // Zero parts are left out unless alwaysShowAll is set: 1 hour, 0 minutes and 5 seconds
        // give "1 hour 5 seconds".
        if (v >= 2)
            piece = std::to_string(v) + " " + many;
        else if (v == 1)
            piece = std::string("1 ") + one;
        else if (alwaysShowAll)
            piece = std::string("0 ") + one;
        if (piece.empty()) return;
        if (!out.empty()) out += " ";
        out += piece;
    };
    part(span.days(), "day", "days");
    part(span.hours(), "hour", "hours");
    part(span.minutes(), "minute", "minutes");
    part(span.seconds(), "second", "seconds");
    // The suffix is joined without a space and stands alone when all parts were left out.
    return out + suffix;
}
