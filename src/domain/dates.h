// Day stamps for date-range queries, the server's date values as local texts, calendar times.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ludora {

// A calendar date and time as the date pickers hand it over (the fields of SYSTEMTIME).
struct CalendarTime {
    int year = 0;
    int month = 0;  // 1 .. 12
    int day = 0;    // 1 .. 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    bool operator==(const CalendarTime&) const = default;
};

struct DayStampTexts {
    std::u16string start;  // 3 March 2025 -> "20250303000000"
    std::u16string end;    //               "20250303235959"
};

// The first and last second of the given day, as the date-range queries send them.
DayStampTexts DayStamps(const CalendarTime& date);

struct DateAndTime {
    std::u16string date;  // "%Y-%m-%d"
    std::u16string time;  // "%H:%M"
};

// The server sends date values as OLE Automation dates: decimal days since 30 December 1899,
// 00:00, in its own local time, which the client takes as the local time of this machine
// (TZ of the process). So 45000.5 is 2023-03-15 12:00 in every zone. Dates before 1900 show
// the start of 1970 UTC in local time ("1970-01-01 08:00" in China); values past the year
// 9999, or that are no number the calendar can hold, give empty texts.
DateAndTime DateAndTimeTexts(std::u16string_view server_date);

// "%Y-%m-%d %H:%M:%S" with seconds, else "%Y-%m-%d %H:%M", of a server date value as above.
std::u16string DateTimeText(std::u16string_view server_date, bool with_seconds);

// b - a in whole seconds; milliseconds are dropped before subtracting, so 00:00:00.900 to
// 00:00:01.100 is one second. Both times count alike, so no time zone or daylight saving time
// enters the difference.
std::int64_t SecondsBetween(const CalendarTime& a, const CalendarTime& b);

// The same time without its milliseconds (fields beyond their range carried over, as the
// calendar does: 24:00 is midnight of the next day).
CalendarTime WholeSeconds(const CalendarTime& time);

}  // namespace ludora
