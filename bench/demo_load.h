// The demo service under many users: simulated users that log in, read boards, place singles
// and parlays, take and open peer offers over HTTPS on loopback, each reply checked for its
// form, and the service's money checked against the users' own accounts afterwards.
#pragma once

#include <httplib.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "server/demo_server.h"

namespace ludora::demo::load {

// What a request does, for the figures.
enum Kind : int {
    kAskLogin,
    kAskUserInfo,
    kAskBoard,
    kAskParlayBoard,
    kAskSingle,
    kAskParlay,
    kAskPeerBoard,
    kAskTakeOffer,
    kAskOpenMatches,
    kAskOpenOutcomes,
    kAskOpenMarket,
    kAskWithdraw,
    kKindCount
};
const char* KindName(Kind kind);

// One odds line of a board: bet item id, match, net odds as sent ("0.950").
struct OddsLine {
    std::int64_t itemId = 0;
    std::int64_t matchId = 0;
    std::string netOdds;
};

// What one request came back with.
struct Sample {
    Kind kind = kAskLogin;
    std::uint32_t micros = 0;
};

// Counters of one worker thread; added up at the end.
struct Tally {
    std::vector<Sample> samples;
    std::array<std::int64_t, kKindCount> accepted{};
    std::array<std::int64_t, kKindCount> refused{};
    std::int64_t transportFailures = 0;
    std::int64_t malformed = 0;
    std::vector<std::string> examples;  // the first few faults, for the report
    std::map<std::string, std::int64_t> refusals;

    void Fault(const std::string& what);
    void Add(const Tally& other);
};

struct Target {
    std::string address;
    int port = 0;
    std::string caPath;
    bool keepAlive = false;
};

// One simulated user, driven by one worker thread at a time.
class User {
public:
    User(std::string name, std::string password, bool banker, std::int64_t id, std::int64_t balance,
         const Target& target, std::uint64_t seed);

    // Sends the user's next request and checks its reply.
    void Step(Tally& tally);

    const std::string& Name() const { return m_name; }
    std::int64_t Id() const { return m_id; }
    // The user's money as the replies told it, in cents.
    std::int64_t Balance() const { return m_balance; }
    std::int64_t Frozen() const { return m_frozen; }

private:
    struct Reply {
        bool ok = false;        // well-formed
        bool accepted = false;  // "1|..."
        std::string message;    // field 1 of the status line
        std::vector<std::vector<std::string>> records;
    };
    Reply Send(Tally& tally, Kind kind, const char* group, int subject, const std::string& para);
    bool Check(Tally& tally, Kind kind, const httplib::Result& result, Reply& reply);

    void LogIn(Tally& tally);
    void ReadBoard(Tally& tally, bool parlay);
    void BetSingle(Tally& tally);
    void BetParlay(Tally& tally);
    void ReadPeerBoard(Tally& tally);
    void TakeOffer(Tally& tally);
    void OpenMarket(Tally& tally);
    void Withdraw(Tally& tally);
    int Pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(m_random); }

    std::string m_name;
    std::string m_password;
    bool m_banker;
    std::int64_t m_id;
    std::int64_t m_balance;
    std::int64_t m_frozen = 0;
    std::unique_ptr<httplib::SSLClient> m_client;
    std::mt19937_64 m_random;
    bool m_loggedIn = false;
    std::vector<OddsLine> m_board;
    std::vector<OddsLine> m_parlayBoard;
    std::vector<std::int64_t> m_offers;
    std::vector<std::int64_t> m_openMatches;
    std::int64_t m_openMatch = 0;
    std::vector<OddsLine> m_openOutcomes;
    std::vector<std::int64_t> m_markets;
};

// The money of the whole store: every sum in cents, and the checks that hold at any time
// between settlements.
struct Ledger {
    std::int64_t balances = 0;
    std::int64_t frozen = 0;
    std::int64_t stakes = 0;   // every bet's total
    std::int64_t payouts = 0;  // every bet's payout
    // Accounts whose balance is not the sum of their movements, movements whose balance
    // before is not the sum of the earlier ones, accounts whose frozen money is not what their
    // open markets hold, negative balances, markets that took more than their stake.
    std::int64_t ledgerBreaks = 0;
    std::int64_t chainBreaks = 0;
    std::int64_t frozenBreaks = 0;
    std::int64_t negative = 0;
    std::int64_t overTaken = 0;

    // Balances, frozen money and stakes held, less payouts: only settlement changes it.
    std::int64_t Held() const { return balances + frozen + stakes - payouts; }
    bool Consistent() const {
        return ledgerBreaks == 0 && chainBreaks == 0 && frozenBreaks == 0 && negative == 0 &&
               overTaken == 0;
    }
};
Ledger ReadLedger(Store& store);

}  // namespace ludora::demo::load
