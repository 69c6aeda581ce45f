// The living market: fixtures and their odds, drifting prices, moving lines, settlement.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "server/book.h"
#include "server/store.h"

namespace ludora::demo {

// A small deterministic generator (SplitMix64): the same seed gives the same world on every
// platform, which the standard distributions do not promise.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next();
    // Uniform in [lo, hi].
    std::int64_t Int(std::int64_t lo, std::int64_t hi);
    // True with the given chance in percent.
    bool Chance(int percent) { return Int(1, 100) <= percent; }
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

private:
    std::uint64_t m_state;
};

struct League {
    const char* name;
    int sport;  // 1 football, 9 basketball
    std::vector<const char*> teams;
};
const std::vector<League>& Leagues();
// Strength of a team within its league: the first teams are the strongest.
int Strength(const League& league, const std::string& team);

// Midnight (local time) of the day that contains the point in time.
std::int64_t LocalMidnight(std::int64_t unixSeconds);

class Market {
public:
    Market(Store& store, Book& book, std::uint64_t seed)
        : m_store(store), m_book(book), m_seed(seed) {}

    // Creates a match with every market of its sport; odds history starts `opened` seconds
    // before `now` (or at the match's creation).
    std::int64_t CreateMatch(const League& league, const std::string& home, const std::string& away,
                             std::int64_t start, bool neutral, std::int64_t openedAt,
                             std::int64_t historyUntil);
    // A finished match from before the records (results and team history only).
    void CreatePastMatch(const League& league, const std::string& home, const std::string& away,
                         std::int64_t start);
    // Fixtures of every league for the local day that starts at `midnight`.
    void CreateDay(std::int64_t midnight, std::int64_t now);
    // Index markets for a local day.
    void CreateIndexDay(std::int64_t midnight);

    // One step of the living market at `now`: fixtures ahead, drift and line moves when due,
    // settlement of everything that has finished.
    void Tick(std::int64_t now);
    // Settles every match and outright that ended at or before `now`, in the order they ended.
    void SettleDue(std::int64_t now);
    // Moves prices (and now and then a handicap line) of the open matches.
    void Drift(std::int64_t now);

    // The final score of a match, decided from the seed; nothing for a void match.
    std::optional<std::pair<int, int>> ScoreOf(std::int64_t matchId, int sport, int strengthDiff);
    // Decides the final score of an open match ahead of its end, in place of the seed's (to
    // show or check a settlement); it settles at its end as any other.
    void DecideResult(std::int64_t matchId, int homeScore, int awayScore);

    static constexpr std::int64_t kDriftPeriod = 120;
    static constexpr int kDaysAhead = 5;

private:
    void CreateOdds(std::int64_t matchId, int sport, int diff, Rng& rng);
    void WriteHistory(std::int64_t matchId, std::int64_t from, std::int64_t until, Rng& rng);
    void MoveLine(std::int64_t matchId, int sport, std::int64_t now, Rng& rng);
    void RecordHandicap(std::int64_t matchId, std::int64_t now);
    Store& m_store;
    Book& m_book;
    std::uint64_t m_seed;
    std::map<std::int64_t, std::pair<int, int>> m_decided;  // match id -> home, away score
};

// Fills an empty store with the deterministic demo world around `now`.
void SeedWorld(Store& store, Book& book, Market& market, std::uint64_t seed, std::int64_t now);

// The demo account.
inline constexpr const char* kDemoUser = "demo";
inline constexpr const char* kDemoPassword = "demo123";

}  // namespace ludora::demo
