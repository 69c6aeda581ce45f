/*
 * Counts events per text key in one mutex-guarded map and blocks a key for the cool-down once
 * enough events fall inside one window. Clear resets a key, and Prune trims the map when it grows
 * large. LoginKey builds the account-plus-address key.
 */
#include "server/throttle.h"

namespace ludora::demo {

namespace {
// Beyond this many keys, entries that no longer count or block are dropped.
constexpr std::size_t kPruneAt = 10000;
}  // namespace

// Only ASCII letters are lowered, matching the case-blind comparison of account names.
std::string LoginKey(const std::string& user, const std::string& peer) {
    std::string key = user;
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    // A user name cannot hold "|" (the parameter separator), so the two parts stay apart.
    return key + "|" + peer;
}

bool Throttle::Blocked(const std::string& key, std::int64_t now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_entries.find(key);
    return it != m_entries.end() && now < it->second.blockedUntil;
}

void Throttle::Count(const std::string& key, std::int64_t now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_entries.size() >= kPruneAt)
        Prune(now);
    Entry& e = m_entries[key];
    if (e.count == 0 || now - e.first >= m_window) {
        e.count = 0;
        e.first = now;
    }
    // With a count of 5, the fifth event inside the window sets blockedUntil to now plus the
    // cool-down and restarts the count from zero.
    if (++e.count >= m_count) {
        e.blockedUntil = now + m_coolDown;
        e.count = 0;
    }
}

// A key that was ever blocked keeps its entry, so a success resets its count but never lifts a
// running block.
void Throttle::Clear(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_entries.find(key);
    if (it != m_entries.end() && it->second.blockedUntil == 0)
        m_entries.erase(it);
    else if (it != m_entries.end())
        it->second.count = 0;
}

void Throttle::Prune(std::int64_t now) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        bool counting = it->second.count > 0 && now - it->second.first < m_window;
        // An entry is dropped only when its window has lapsed and its block is over.
        if (!counting && now >= it->second.blockedUntil) {
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace ludora::demo
