#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/local_time.h"

namespace ludora {

bool LocalTime(std::time_t moment, std::tm& out) {
    return localtime_r(&moment, &out) != nullptr;
}

// What the C library's local time depends on: a change of any part may change every
// conversion. A zone file counts by where it links to, its size and its modification time.
std::string TimeZoneStamp() {
    std::string stamp;
    const auto addVariable = [&stamp](const char* name) {
        const char* value = std::getenv(name);
        stamp += value != nullptr ? std::string(name) + '=' + value : std::string(name) + " unset";
        stamp += '\n';
    };
    const auto addFile = [&stamp](const std::filesystem::path& path) {
        std::error_code error;
        stamp += path.string();
        stamp += " -> ";
        stamp += std::filesystem::read_symlink(path, error).string();
        const auto size = std::filesystem::file_size(path, error);
        stamp += error ? std::string(" missing") : ' ' + std::to_string(size);
        const auto written = std::filesystem::last_write_time(path, error);
        if (!error) {
            stamp += ' ' + std::to_string(written.time_since_epoch().count());
        }
        stamp += '\n';
    };
    addVariable("TZ");
    addVariable("TZDIR");
    addFile("/etc/localtime");
    if (const char* tz = std::getenv("TZ")) {
        std::string name = tz;
        if (!name.empty() && name[0] == ':') {
            name.erase(0, 1);
        }
        const char* dir = std::getenv("TZDIR");
        const std::filesystem::path zones =
            dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo";
        addFile(name.empty() ? zones / "Universal" : zones / name);
        addFile(zones / "posixrules");
    }
    return stamp;
}

}  // namespace ludora
