#include "domain/dates.h"

#include <cmath>
#include <ctime>
#include <optional>

#include "base/local_time.h"
#include "base/text.h"

namespace ludora {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Day 0 of the server's calendar, 30 December 1899, counted in days since 1 January 1970.
constexpr std::int64_t kOleEpochDay = -25569;
// 31 December 9999, the last day an OLE date may name.
constexpr double kLastOleDay = 2958465.0;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Days since 1 January 1970 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
// Months outside 1 .. 12 carry into the year; days outside the month carry into the next.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    year += FloorDiv(month - 1, 12);
    month -= FloorDiv(month - 1, 12) * 12;
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = FloorDiv(year, 400);
    const std::int64_t year_of_era = year - era * 400;
    const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5;
    const std::int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468 + (day - 1);
}

struct CivilDate {
    std::int64_t year;
    int month;
    int day;
};

CivilDate CivilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = FloorDiv(days, 146097);
    const std::int64_t day_of_era = days - era * 146097;
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t mp = (5 * day_of_year + 2) / 153;
    const int day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::int64_t EpochSeconds(const CalendarTime& t) {
    return DaysFromCivil(t.year, t.month, t.day) * kSecondsPerDay + std::int64_t{t.hour} * 3600 +
           std::int64_t{t.minute} * 60 + t.second;
}

CalendarTime FromEpochSeconds(std::int64_t seconds) {
    const std::int64_t days = FloorDiv(seconds, kSecondsPerDay);
    const std::int64_t rest = seconds - days * kSecondsPerDay;
    const CivilDate date = CivilFromDays(days);
    return {.year = static_cast<int>(date.year),
            .month = date.month,
            .day = date.day,
            .hour = static_cast<int>(rest / 3600),
            .minute = static_cast<int>(rest / 60 % 60),
            .second = static_cast<int>(rest % 60)};
}

// The point in time of a server date value read as local wall-clock time, or nothing when the
// value names no date of the calendar.
std::optional<std::time_t> LocalPoint(std::u16string_view server_date) {
    const std::optional<double> read = ToFiniteDouble(server_date);
    if (!read || *read >= kLastOleDay + 1.0) {
        return std::nullopt;
    }
    const double days = *read;
    // Every value below 2 (1 January 1900) lies before 1900, however OLE encodes the time of
    // negative days.
    if (days < 2.0) {
        return std::time_t{0};
    }
    // To the nearest second, as the platform's own conversion rounds.
    const auto seconds = static_cast<std::int64_t>(std::llround(days * kSecondsPerDay));
    const CalendarTime wall = FromEpochSeconds(seconds + kOleEpochDay * kSecondsPerDay);
    if (wall.year < 1900) {
        return std::time_t{0};
    }
    if (wall.year > 9999) {
        return std::nullopt;
    }
    std::tm tm{};
    tm.tm_year = wall.year - 1900;
    tm.tm_mon = wall.month - 1;
    tm.tm_mday = wall.day;
    tm.tm_hour = wall.hour;
    tm.tm_min = wall.minute;
    tm.tm_sec = wall.second;
    tm.tm_isdst = -1;  // the zone's rules decide about daylight saving time
    // mktime may legitimately answer -1 (one second before 1970 UTC); a weekday it left alone
    // is how failure shows.
    tm.tm_wday = -1;
    const std::time_t point = std::mktime(&tm);
    if (tm.tm_wday == -1) {
        return std::nullopt;
    }
    return point;
}

std::u16string FormatLocal(std::optional<std::time_t> point, const char* format) {
    if (!point) {
        return {};
    }
    std::tm tm{};
    if (!LocalTime(*point, tm)) {
        return {};
    }
    char buffer[128];
    const std::size_t length = std::strftime(buffer, sizeof(buffer), format, &tm);
    return AsciiToUtf16(std::string_view(buffer, length));
}

}  // namespace

DayStampTexts DayStamps(const CalendarTime& date) {
    const auto year = static_cast<unsigned>(date.year);
    const auto month = static_cast<unsigned>(date.month);
    const auto day = static_cast<unsigned>(date.day);
    return {Format("%u%02u%02u000000", year, month, day),
            Format("%u%02u%02u235959", year, month, day)};
}

DateAndTime DateAndTimeTexts(std::u16string_view server_date) {
    const std::optional<std::time_t> point = LocalPoint(server_date);
    return {FormatLocal(point, "%Y-%m-%d"), FormatLocal(point, "%H:%M")};
}

std::u16string DateTimeText(std::u16string_view server_date, bool with_seconds) {
    return FormatLocal(LocalPoint(server_date),
                       with_seconds ? "%Y-%m-%d %H:%M:%S" : "%Y-%m-%d %H:%M");
}

std::int64_t SecondsBetween(const CalendarTime& a, const CalendarTime& b) {
    return EpochSeconds(b) - EpochSeconds(a);
}

CalendarTime WholeSeconds(const CalendarTime& time) {
    return FromEpochSeconds(EpochSeconds(time));
}

}  // namespace ludora
