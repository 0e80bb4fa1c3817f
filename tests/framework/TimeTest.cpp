/*
 * Checks time conversion, calendar limits, duration texts and the countdown timer. TimeTest sets
 * the world's manual clock, so "now" is a chosen number that moves only when the test advances it.
 * The remaining tests need no world and pass their values in directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <vector>

#include "engine/core/Clock.h"
#include "framework/MyTime.h"
#include "tests/support/WorldFixture.h"

namespace {

class TimeTest : public vh::test::WorldTest {
protected:
    void SetNow(int64_t unixMs) { world().manualClock()->SetUnixBaseMs(unixMs); }
};

TEST_F(TimeTest, UnixMillisecondsOfTheEngineClock) {
    SetNow(1609459200000LL);
    EXPECT_EQ(MyTime::CurrentUnixTime(), 1609459200000LL);
    Advance(1.5);
    EXPECT_EQ(MyTime::CurrentUnixTime(), 1609459201500LL);
    // The clock stands 1.5 s past midnight, and the reading is cut back to the start of the day;
    // tomorrow is that plus 86400000 ms, one day.
    EXPECT_EQ(MyTime::TodayUnixTime(), 1609459200000LL);
    EXPECT_EQ(MyTime::TomorrowUnixTime(), 1609459200000LL + 86400000);
    EXPECT_EQ(MyTime::ConvertDateTimeToUnixTime(
                  DateTime::FromParts(2021, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc)),
              1609459200000LL);
}

TEST_F(TimeTest, LocalReadingsAreShiftedByTheZone) {
    // One hour ahead of UTC, so that local and UTC readings differ by 3600000 ms.
    engine::SetLocalUtcOffsetOverride(3600);
    DateTime local = DateTime::FromParts(1970, 1, 1, 0, 0, 0, 0, DateTimeKind::Local);
    // Local midnight in this zone is 23:00 UTC of the day before, hence the negative result. The
    // next call ignores the kind, takes the reading as it stands and gives 0.
    EXPECT_EQ(MyTime::ConvertDateLocalTimeToUnixTime(local), -3600000);
    EXPECT_EQ(MyTime::ConvertDateTimeToUnixTime(local), 0);
    DateTime shown = MyTime::GetTimeSinceUnixEpoch(0).ToLocalTime();
    EXPECT_EQ(shown.ToString("dd/MM/yyyy HH:mm:ss"), "01/01/1970 01:00:00");
    // The fixture does not undo the override, so the test must, or later tests would run in this
    // zone.
    engine::ClearLocalUtcOffsetOverride();
}

TEST_F(TimeTest, DayBoundsAndWeekStart) {
    SetNow(DateTime::FromParts(2026, 12, 26, 15, 30).readingMs);  // a Saturday
    // The bounds are milliseconds since midnight. 15:30 is 55800000, inside the whole day but past
    // the first hour tried next.
    EXPECT_TRUE(MyTime::IsThisMomentInTimeOfToday(0, 86400000));
    EXPECT_FALSE(MyTime::IsThisMomentInTimeOfToday(0, 3600000));
    // The Monday before Saturday the 26th is the 21st.
    EXPECT_EQ(MyTime::GetTimeSinceMonday(0).ToString("dd/MM/yyyy HH:mm"), "21/12/2026 00:00");
    EXPECT_EQ(MyTime::GetTimeSinceToday(3600000).ToString("HH:mm"), "01:00");
}

TEST(DateTimeTest, InvariantParseAcceptsOnlyTheExactForm) {
    auto dt = DateTime::ParseInvariant("31/12/2025 23:59:58", DateTimeKind::Utc);
    ASSERT_TRUE(dt);
    // Two seconds before the start of 2026 in UTC.
    EXPECT_EQ(dt->readingMs, 1767225598000LL);
    // In turn: empty, another field order, a day that February lacks, hour 24, missing leading
    // zeros and a trailing character.
    for (const char* bad : {"", "2025-12-31 23:59:58", "31/02/2025 10:00:00", "31/12/2025 24:00:00",
                            "1/1/2025 1:1:1", "31/12/2025 23:59:58x"})
        EXPECT_FALSE(DateTime::ParseInvariant(bad)) << bad;
}

TEST(DateTimeTest, ReadingsFromAnyNumberStayOnTheCalendar) {
    // A server's clock or a stored save time can be any 64-bit number.
    const int64_t huge = std::numeric_limits<int64_t>::max();
    const int64_t tiny = std::numeric_limits<int64_t>::min();
    struct Case {
        DateTime at;
        const char* shows;
    };
    // Results beyond the calendar stop at its first or last moment. The additions must not
    // overflow on the way, as in the third case, which adds the largest number to a time already
    // at the upper end. The last case is an ordinary time that must pass unchanged.
    const std::vector<Case> cases = {
        {MyTime::GetTimeSinceUnixEpoch(huge), "31/12/9999 23:59:59"},
        {MyTime::GetTimeSinceUnixEpoch(tiny), "01/01/0001 00:00:00"},
        {DateTime::UtcFromUnixMs(huge).AddMilliseconds(huge), "31/12/9999 23:59:59"},
        {DateTime::UtcFromUnixMs(0).AddMilliseconds(tiny), "01/01/0001 00:00:00"},
        {MyTime::GetTimeSinceToday(huge), "31/12/9999 23:59:59"},
        {MyTime::GetTimeSinceMonday(tiny), "01/01/0001 00:00:00"},
        {MyTime::GetTimeSinceUnixEpoch(1772600767000LL), "04/03/2026 05:06:07"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.at.ToString("dd/MM/yyyy HH:mm:ss"), c.shows);
        const DateTime local = c.at.ToLocalTime();
        EXPECT_GE(local.readingMs, DateTime::kMinReadingMs);
        EXPECT_LE(local.readingMs, DateTime::kMaxReadingMs);
        // Near the ends the shift to local time can be cut short, so the way back may miss by up
        // to the zone's offset, which is less than a day.
        EXPECT_LE(std::abs(local.ToUniversalTime().readingMs - c.at.readingMs), 86400000);
    }
}

TEST(ClockTextTest, SecondsAsClockText) {
    // Hours and days appear when they are needed or when their flag asks for them: 3725 s is 1 h 2
    // min 5 s, and 90061 s is one of each unit. Asking for days brings the hours along, as in
    // "00:00:00:59".
    struct Case {
        int64_t s;
        bool hours, days;
        const char* text;
    } cases[] = {{75, false, false, "01:15"},          {3725, false, false, "01:02:05"},
                 {90061, false, false, "01:01:01:01"}, {59, true, false, "00:00:59"},
                 {59, false, true, "00:00:00:59"},     {0, false, false, "00:00"}};
    for (auto& c : cases)
        EXPECT_EQ(MyTime::ConvertSecondsToStringTime(c.s, c.hours, c.days), c.text) << c.s;
}

TEST(ClockTextTest, WordedDurations) {
    // 26 hours and 1 second. The minutes are zero and are left out of the text, and each unit's
    // plural follows its own number.
    TimeSpan span{((1 * 24 + 2) * 3600 + 1) * 1000LL};
    EXPECT_EQ(MyTime::ConvertTimeSpanToStringTime(span, " left"), "1 day 2 hours 1 second left");
    EXPECT_EQ(MyTime::ConvertTimeSpanToStringTime(TimeSpan{(2 * 86400 + 120) * 1000LL}),
              "2 days 2 minutes");
    // The last argument keeps the zero units, which take the singular form.
    EXPECT_EQ(MyTime::ConvertTimeSpanToStringTime(TimeSpan{0}, "", true),
              "0 day 0 hour 0 minute 0 second");
}

TEST(TimerTest, CountsDownAndReportsTheEndOnce) {
    MyTimer t(2);
    // Four steps of 0.5 s use up the two seconds exactly.
    for (int i = 0; i < 4; ++i) t.Update(0.5f);
    EXPECT_TRUE(t.IsDone());
    EXPECT_FLOAT_EQ(t.GetPercent(), 1);
    // Reading the end also consumes it, so the second call returns false although the timer is
    // still done.
    EXPECT_TRUE(t.IsJustDone());
    EXPECT_FALSE(t.IsJustDone());
    t.SetTime(1);
    EXPECT_FALSE(t.IsJustDone());
    // Overshooting the remaining second leaves the time at 0, not below it.
    t.Update(5);
    EXPECT_FLOAT_EQ(t.GetCurrentTime(), 0);
    // A timer of zero length is done from the start and reports 1, with no division of zero by
    // zero showing in the result.
    MyTimer zero(0);
    EXPECT_TRUE(zero.IsDone());
    EXPECT_FLOAT_EQ(zero.GetPercent(), 1);
    EXPECT_FLOAT_EQ(MyTimer().GetTargetTime(), 0);
}

}  // namespace
