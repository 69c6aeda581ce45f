// Limits against guessing and flooding: failed password attempts per account and client
// address, registrations per client address. Times are the service's clock, so that tests can
// move past a cool-down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace ludora::demo {

class Throttle {
public:
    // `count` events of one key within `window` seconds block the key for `coolDown` seconds.
    Throttle(int count, std::int64_t window, std::int64_t coolDown)
        : m_count(count), m_window(window), m_coolDown(coolDown) {}

    bool Blocked(const std::string& key, std::int64_t now);
    // Counts one event (a failed attempt, an accepted registration).
    void Count(const std::string& key, std::int64_t now);
    // Forgets the key's events (a successful attempt).
    void Clear(const std::string& key);

private:
    struct Entry {
        int count = 0;
        std::int64_t first = 0;
        std::int64_t blockedUntil = 0;
    };
    void Prune(std::int64_t now);

    int m_count;
    std::int64_t m_window;
    std::int64_t m_coolDown;
    std::mutex m_mutex;
    std::map<std::string, Entry> m_entries;
};

// The key that counts failed login passwords: the account (names compare without case) and
// the address the attempt comes from. An address that guesses is locked out of the account;
// the owner logging in from another address is not, so knowing a user name is not enough to
// lock its owner out.
std::string LoginKey(const std::string& user, const std::string& peer);

// The service's limits, shared by every request.
struct Guards {
    static constexpr std::int64_t kCoolDown = 15 * 60;
    Throttle logins{5, kCoolDown, kCoolDown};
    Throttle withdrawPasswords{5, kCoolDown, kCoolDown};
    Throttle registrations{5, 3600, 3600};
};

}  // namespace ludora::demo
