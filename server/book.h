// The operator's book: accounts and money, bets and their settlement, bankers' markets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/settlement.h"
#include "server/store.h"

namespace ludora::demo {

// Bet kinds as the client names them.
enum BetKind : int {
    kHandicap = 0,
    kWinDrawLose = 1,
    kCorrectScore = 2,
    kOverUnder = 3,
    kPointsOverUnder = 6,
    kOddEven = 7,
};

// Kinds of bet records.
enum BetCategory : int { kSingle = 0, kParlay = 1, kOutright = 2, kPeer = 3 };

enum MatchStatus : int { kOpen = 0, kSettled = 1, kVoid = 2 };

// Settlement result codes of one leg, read from the side that was bet on.
enum LegResult : int {
    kPush = kSettlePush,
    kWin = kSettleWin,
    kHalfWin = kSettleHalfWin,
    kLose = kSettleLose,
    kHalfLose = kSettleHalfLose
};

struct Account {
    std::int64_t id = 0;
    std::string name;
    std::string password;  // UTF-8; what the client sends is its GBK form
    std::string nickname;
    std::string email;
    std::string phone;
    std::string withdrawPassword;
    std::int64_t balance = 0;  // cents
    std::int64_t frozen = 0;
    int privateRoom = 0;
    int showMessages = 0;
};

// One leg of a bet as the client sends it: bet item id and odds code (net odds x 1000).
struct LegRequest {
    std::int64_t itemId = 0;
    std::int64_t oddsCode = 0;
};
struct TypeRequest {
    int mask = 0;
    std::int64_t stake = 0;  // cents per bet
};

// An outcome of a refused request: the message the client shows; empty when accepted.
struct Outcome {
    bool ok = false;
    std::string message;
    std::int64_t id = 0;
};

// Parlay types the client knows: legs and type mask -> number of bets; 0 for unknown pairs.
int ParlayBets(int legs, int mask);
// Lines and payouts follow the client's own settlement rules (LineResult, PayoutFactor).
using ludora::LineResult;
using ludora::PayoutFactor;
// Settles one leg on a finished match; the selection is the one sent with the odds line.
int LegOutcome(int sport, int kind, std::int64_t selection, int homeScore, int awayScore);
// Account-entry kind of a bet kind (stakes and winnings), and of a banker's market.
int EntryKindOfBet(int kind);
int EntryKindOfBanker(int kind);
// The handicap giver of a match line and the code of a handicap seen from the giver.
struct Handicap {
    int magnitude = 1;  // the code without sign and thousands mark
    bool homeReceives = false;
};
Handicap HandicapOfHomeLine(std::int64_t homeSelection);
// A match's first open handicap line, read from its home selection, and that selection's
// odds; none when the match has no open handicap.
struct HandicapLine {
    Handicap handicap;
    std::int64_t homeOdds = 0;
};
std::optional<HandicapLine> FirstHandicapLine(Store& store, std::int64_t matchId);

class Book {
public:
    explicit Book(Store& store) : m_store(store) {}

    std::optional<Account> FindAccount(const std::string& name);
    // The password as UTF-8 text (the chat sends it so).
    std::optional<Account> Authenticate(const std::string& name, const std::string& password);
    // The password as the GBK bytes the client sent: they must be exactly the stored
    // password's bytes, so that no two byte strings that decode alike both match.
    std::optional<Account> AuthenticateGbk(const std::string& name, const std::string& passwordGbk);
    std::int64_t CreateAccount(const Account& account, std::int64_t now);

    // Changes the balance and writes the movement in one step.
    void Move(std::int64_t accountId, std::int64_t now, int kind, std::int64_t amount,
              const std::string& serial);

    // Single bets (one leg, mask 1) and parlays.
    Outcome PlaceBet(const Account& account, std::int64_t now, const std::vector<LegRequest>& legs,
                     const std::vector<TypeRequest>& types, const std::string& place);
    Outcome PlaceOutright(const Account& account, std::int64_t now, const LegRequest& leg,
                          std::int64_t stake, const std::string& place);
    // A banker's market: the open-market id encodes match and kind (match id x 10 + kind).
    Outcome OpenMarket(const Account& account, std::int64_t now, std::int64_t openId,
                       std::int64_t stake, const std::vector<LegRequest>& offers);
    Outcome TakeOffer(const Account& account, std::int64_t now, std::int64_t offerId,
                      std::int64_t stake);
    Outcome WithdrawMarket(const Account& account, std::int64_t now, std::int64_t marketId);

    // Settlement of a finished match (scores) or a void one (no scores), and of an outright.
    void SettleMatch(std::int64_t matchId, std::optional<std::pair<int, int>> score,
                     std::int64_t now);
    void SettleOutright(std::int64_t outrightId, std::int64_t winnerItem, std::int64_t now);

private:
    void SettleBets(std::int64_t matchId, std::int64_t now);
    void SettleBankers(std::int64_t matchId, std::int64_t now);
    Store& m_store;
};

}  // namespace ludora::demo
