// The service's clock: the system time, or a fixed time that tests set and move.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace ludora::demo {

class Clock {
public:
    // Seconds since 1970 (UTC).
    std::int64_t Now() const {
        std::int64_t fixed = m_fixed.load();
        if (fixed >= 0)
            return fixed;
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    void Fix(std::int64_t seconds) { m_fixed.store(seconds); }
    void Advance(std::int64_t seconds) { m_fixed.fetch_add(seconds); }
    bool IsFixed() const { return m_fixed.load() >= 0; }

private:
    std::atomic<std::int64_t> m_fixed{-1};
};

}  // namespace ludora::demo
