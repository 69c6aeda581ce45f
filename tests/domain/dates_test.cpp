/*
 * Tests the date helpers: start and end stamps for a calendar day, date and time texts for server
 * values, seconds between two calendar times, and trimming to whole seconds. Server values are day
 * numbers counted from 1899-12-30, with the fraction as the time of day, so "2" is 1900-01-01.
 * Each server-date test sets a zone through a scoped test::TimeZone before converting. Fixed
 * expectations across all zones show that a valid value keeps its wall-clock reading. Invalid
 * values instead show the Unix epoch in local time.
 */
#include "domain/dates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "base/local_time.h"
#include "time_zone.h"

namespace ludora {
namespace {

using test::TimeZone;

// POSIX TZ strings, where the sign is reversed: "CST-8" is UTC+8. They cover both sides of UTC,
// daylight saving in each hemisphere and the extremes +14 and -12, so any text that moved with the
// offset would differ somewhere in the loop.
constexpr const char* kZones[] = {
    "UTC0",
    "CST-8",                        // China
    "EST5EDT,M3.2.0,M11.1.0",       // New York, with daylight saving time
    "NZST-12NZDT,M9.5.0,M4.1.0/3",  // New Zealand, southern summer time
    "<+14>-14",
    "<-12>12",
};

// Only year, month and day count: the second case at 17:05 still spans 000000 to 235959 as
// yyyymmddhhmmss.
TEST(Dates, DayStamps) {
    struct Case {
        CalendarTime date;
        std::u16string_view start;
        std::u16string_view end;
    };
    const Case cases[] = {
        {{.year = 2025, .month = 1, .day = 1}, u"20250101000000", u"20250101235959"},
        {{.year = 2025, .month = 3, .day = 3, .hour = 17, .minute = 5},
         u"20250303000000",
         u"20250303235959"},
        {{.year = 2024, .month = 12, .day = 31}, u"20241231000000", u"20241231235959"},
    };
    for (const Case& c : cases) {
        const DayStampTexts stamps = DayStamps(c.date);
        EXPECT_EQ(stamps.start, c.start);
        EXPECT_EQ(stamps.end, c.end);
    }
}

// 45000 days after 1899-12-30 is 2023-03-15, and .5 and .75 are noon and 18:00. The flag passed to
// DateTimeText chooses whether seconds are written.
TEST(Dates, ServerDatesAreLocalWallClockInEveryZone) {
    for (const char* zone : kZones) {
        const TimeZone tz(zone);
        const DateAndTime texts = DateAndTimeTexts(u"45000.5");
        EXPECT_EQ(texts.date, u"2023-03-15") << zone;
        EXPECT_EQ(texts.time, u"12:00") << zone;
        EXPECT_EQ(DateTimeText(u"45000.75", true), u"2023-03-15 18:00:00") << zone;
        EXPECT_EQ(DateTimeText(u"45000.75", false), u"2023-03-15 18:00") << zone;
    }
}

TEST(Dates, ServerDatesBefore1970AndFarAheadAreShownAsTheyAre) {
    // Windows' C runtime keeps local time only from 1970 to 3000: there such dates show empty.
    std::tm probe{};
    // -86400 is one day before 1970-01-01 UTC. If LocalTime cannot fill the tm for it, the
    // expectations below cannot hold, so the test is skipped instead of failed.
    if (!LocalTime(std::time_t{-86400}, probe)) {
        GTEST_SKIP() << "the system's local time does not reach before 1970";
    }
    for (const char* zone : kZones) {
        const TimeZone tz(zone);
        // 1954 lies before the start of the clock but is shown as it is.
        EXPECT_EQ(DateTimeText(u"20000.25", false), u"1954-10-03 06:00") << zone;
        // 2958465 is 9999-12-31, the last day still shown. The next day gives empty texts, as the
        // test at the end shows.
        EXPECT_EQ(DateTimeText(u"2", true), u"1900-01-01 00:00:00") << zone;
        EXPECT_EQ(DateTimeText(u"2958465.5", true), u"9999-12-31 12:00:00") << zone;
    }
}

// Half a second decides the rounding: 0.000004630 × 86400 ≈ 0.40 s rounds down and 0.000006944 ×
// 86400 ≈ 0.60 s rounds up.
TEST(Dates, ServerDatesRoundToTheNearestSecond) {
    const TimeZone tz("CST-8");
    // One second is 1/86400 = 0.0000115740... days.
    EXPECT_EQ(DateTimeText(u"45000.500004630", true), u"2023-03-15 12:00:00");  // 0.4 s
    EXPECT_EQ(DateTimeText(u"45000.500006944", true), u"2023-03-15 12:00:01");  // 0.6 s
    // 0.999999 days is 86399.91 s, which rounds to midnight and carries into the next date.
    EXPECT_EQ(DateTimeText(u"45000.999999", true), u"2023-03-16 00:00:00");
}

TEST(Dates, DatesBefore1900ShowTheStartOfTheClock) {
    struct Case {
        const char* zone;
        std::u16string_view date;
        std::u16string_view time;
    };
    const Case cases[] = {
        {"CST-8", u"1970-01-01", u"08:00"},
        {"UTC0", u"1970-01-01", u"00:00"},
        {"EST5EDT,M3.2.0,M11.1.0", u"1969-12-31", u"19:00"},
    };
    for (const Case& c : cases) {
        const TimeZone tz(c.zone);
        // Zero, empty, non-numeric, just below day 2 (before 1900-01-01) and negative values all
        // fall back to the epoch. It is shown in local time: 08:00 at UTC+8 and 19:00 the evening
        // before in New York.
        for (std::u16string_view value : {u"0", u"", u"abc", u"1.9999", u"-1.25", u"-700000"}) {
            const DateAndTime texts = DateAndTimeTexts(value);
            EXPECT_EQ(texts.date, c.date) << c.zone;
            EXPECT_EQ(texts.time, c.time) << c.zone;
        }
    }
}

TEST(Dates, ValuesBeyondTheCalendarGiveEmptyTexts) {
    const TimeZone tz("CST-8");
    // 2958466 is one day past 9999-12-31. The others are far larger and overflow to infinity when
    // read as a double.
    for (std::u16string_view value : {u"2958466", u"1e300", u"1e999", u"99999999999999999999"}) {
        const DateAndTime texts = DateAndTimeTexts(value);
        EXPECT_EQ(texts.date, u"");
        EXPECT_EQ(texts.time, u"");
        EXPECT_EQ(DateTimeText(value, true), u"");
    }
}

TEST(Dates, SecondsBetweenDropsMilliseconds) {
    const CalendarTime a{.year = 2025, .month = 1, .day = 1, .millisecond = 900};
    const CalendarTime b{.year = 2025, .month = 1, .day = 8, .millisecond = 100};
    // The times are seven days apart, with milliseconds of 900 and 100. The 800 ms difference is
    // dropped, so the result is exactly 7 × 86400. Swapping the arguments negates it.
    EXPECT_EQ(SecondsBetween(a, b), 604800);
    EXPECT_EQ(SecondsBetween(b, a), -604800);
    EXPECT_EQ(SecondsBetween(a, a), 0);
}

TEST(Dates, SecondsBetweenFollowsTheCalendar) {
    struct Case {
        CalendarTime a;
        CalendarTime b;
        std::int64_t seconds;
    };
    // 1960 to 1970 holds three leap days (1960, 1964, 1968), so 3650 + 3 days. The last case
    // expects 0 because month 13 of 2025 is taken as January 2026.
    const Case cases[] = {
        {{.year = 2024, .month = 2, .day = 28}, {.year = 2024, .month = 3, .day = 1}, 2 * 86400},
        {{.year = 2023, .month = 2, .day = 28}, {.year = 2023, .month = 3, .day = 1}, 86400},
        {{.year = 1999, .month = 12, .day = 31, .hour = 23, .minute = 59, .second = 59},
         {.year = 2000, .month = 1, .day = 1},
         1},
        // Across a change to summer time in most zones: still whole days.
        {{.year = 2025, .month = 3, .day = 1}, {.year = 2025, .month = 4, .day = 1}, 31 * 86400},
        {{.year = 1960, .month = 1, .day = 1}, {.year = 1970, .month = 1, .day = 1}, 3653 * 86400},
        {{.year = 2025, .month = 13, .day = 1}, {.year = 2026, .month = 1, .day = 1}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SecondsBetween(c.a, c.b), c.seconds) << c.a.year << "-" << c.a.month;
    }
}

TEST(Dates, WholeSeconds) {
    struct Case {
        CalendarTime in;
        CalendarTime out;
    };
    // Out-of-range fields are carried forward: hour 24 on Dec 31 becomes Jan 1 of the next year,
    // and Feb 30 of leap year 2024 becomes Mar 1. The 1899 case shows that times long before 1970
    // pass through unchanged.
    const Case cases[] = {
        {{.year = 2025,
          .month = 1,
          .day = 8,
          .hour = 9,
          .minute = 30,
          .second = 15,
          .millisecond = 999},
         {.year = 2025, .month = 1, .day = 8, .hour = 9, .minute = 30, .second = 15}},
        {{.year = 2025, .month = 12, .day = 31, .hour = 24}, {.year = 2026, .month = 1, .day = 1}},
        {{.year = 2024, .month = 2, .day = 30}, {.year = 2024, .month = 3, .day = 1}},
        {{.year = 1899, .month = 12, .day = 30, .hour = 6},
         {.year = 1899, .month = 12, .day = 30, .hour = 6}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WholeSeconds(c.in), c.out) << c.in.year << "-" << c.in.month << "-" << c.in.day;
    }
}

}  // namespace
}  // namespace ludora
