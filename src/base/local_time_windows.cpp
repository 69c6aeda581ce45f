#include <windows.h>

#include <cstdlib>

#include "base/local_time.h"

namespace ludora {

bool LocalTime(std::time_t moment, std::tm& out) {
    return localtime_s(&out, &moment) == 0;
}

std::string TimeZoneStamp() {
    // The zone's key, its biases and the dates of its changes: all that the C runtime's local
    // time follows (besides TZ, which it also reads).
    std::string stamp;
    if (const char* tz = std::getenv("TZ")) {
        stamp += std::string("TZ=") + tz;
    } else {
        stamp += "TZ unset";
    }
    stamp += '\n';
    DYNAMIC_TIME_ZONE_INFORMATION zone{};
    const DWORD id = ::GetDynamicTimeZoneInformation(&zone);
    const auto add = [&stamp](const void* bytes, std::size_t size) {
        static constexpr char kHex[] = "0123456789abcdef";
        const auto* p = static_cast<const unsigned char*>(bytes);
        for (std::size_t i = 0; i < size; ++i) {
            stamp += kHex[p[i] >> 4];
            stamp += kHex[p[i] & 0xF];
        }
        stamp += '\n';
    };
    add(&id, sizeof(id));
    add(&zone, sizeof(zone));
    return stamp;
}

}  // namespace ludora
