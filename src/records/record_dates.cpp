/*
 * Converts picker values between SYSTEMTIME and CalendarTime, makes a past local time for a
 * picker's start value, and turns two picker values into a day-bounded query range. QueryRange
 * converts both values, refuses spans of seven whole days or more, puts them in order and takes
 * day stamps from them.
 */
#include "records/record_dates.h"

#include <ctime>
#include <utility>

#include "base/local_time.h"

namespace ludora {

CalendarTime ToCalendarTime(const SYSTEMTIME& time) {
    return CalendarTime{time.wYear,   time.wMonth,  time.wDay,         time.wHour,
                        time.wMinute, time.wSecond, time.wMilliseconds};
}

SYSTEMTIME LocalTimeBeforeNow(std::int64_t seconds) {
    const std::time_t then = std::time(nullptr) - static_cast<std::time_t>(seconds);
    std::tm local{};
    LocalTime(then, local);
    SYSTEMTIME t;
    t.wYear = local.tm_year + 1900;
    t.wMonth = local.tm_mon + 1;
    t.wDayOfWeek = local.tm_wday;
    t.wDay = local.tm_mday;
    t.wHour = local.tm_hour;
    t.wMinute = local.tm_min;
    t.wSecond = local.tm_sec;
    return t;
}

std::optional<DayStampTexts> QueryRange(const SYSTEMTIME& from, const SYSTEMTIME& to) {
    CalendarTime start = ToCalendarTime(from);
    CalendarTime end = ToCalendarTime(to);
    // Division truncates toward zero: 6 days 23 hours gives 6 and passes, while exactly 7 days
    // gives 7 and is refused, in either direction.
    const std::int64_t days = SecondsBetween(start, end) / 86400;
    if (days >= 7 || days <= -7) {
        return std::nullopt;
    }
    if (SecondsBetween(start, end) < 0) {
        std::swap(start, end);
    }
    return DayStampTexts{DayStamps(start).start, DayStamps(end).end};
}

}  // namespace ludora
