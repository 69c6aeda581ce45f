// Runs a test in a given time zone (POSIX rules such as "CST-8" need no zone database) and
// puts the process's own zone back afterwards.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "env_var.h"

namespace ludora::test {

class TimeZone {
public:
    explicit TimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) {
            m_old = old;
        }
        SetEnvVar("TZ", tz);
        tzset();
    }
    ~TimeZone() {
        if (m_old) {
            SetEnvVar("TZ", m_old->c_str());
        } else {
            UnsetEnvVar("TZ");
        }
        tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> m_old;
};

}  // namespace ludora::test
