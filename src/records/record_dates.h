// The date range of the records dialogs: two pickers, at most seven days apart.
#pragma once

#include <cstdint>
#include <optional>

#include "domain/dates.h"
#include "ui/native_controls.h"

namespace ludora {

// The message of a range that is too long.
inline constexpr std::u16string_view kRangeTooLongText = u"最多查询7天的记录";

CalendarTime ToCalendarTime(const SYSTEMTIME& time);

// The local date and time `seconds` before now (the "from" picker starts a day back).
SYSTEMTIME LocalTimeBeforeNow(std::int64_t seconds);

// The start stamp of the earlier and the end stamp of the later day of the two picker values
// (either order); nothing when they are 7 whole days or more apart.
std::optional<DayStampTexts> QueryRange(const SYSTEMTIME& from, const SYSTEMTIME& to);

}  // namespace ludora
