// Local time as the system keeps it: the conversion of a moment to the local calendar, and a
// stamp of the system's time-zone settings. local_time_posix.cpp and local_time_windows.cpp
// hold the system calls.
#pragma once

#include <ctime>
#include <string>

namespace ludora {

// The local calendar time of `moment` (thread-safe); false when the system cannot convert it.
bool LocalTime(std::time_t moment, std::tm& out);

// A text that changes whenever a change of the system's time-zone settings may change local
// times: on Linux TZ, TZDIR and the zone files they name; on Windows the zone information.
std::string TimeZoneStamp();

}  // namespace ludora
