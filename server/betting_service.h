// The betting endpoint: one request of the catalogue in, one reply text out (UTF-8 here;
// the transport turns it into GBK).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/book.h"
#include "server/clock.h"
#include "server/market.h"
#include "server/store.h"
#include "server/throttle.h"

namespace ludora::demo {

struct BetRequest {
    std::string group;  // DATA_QUERY, DATA_UPDATE, DATA_TRANS, DATA_ACQUIRE
    int subject = 0;
    std::string user;      // UTF-8
    std::string password;  // UTF-8
    std::string passwordGbk;
    bool hasPara = false;
    std::vector<std::string> params;     // UTF-8
    std::vector<std::string> paramsGbk;  // the bytes as sent
    std::string peer;                    // the client's address
};

// Reads the query of a request target; nothing when it names no operation.
std::optional<BetRequest> ParseBetRequest(const std::string& target);

class BettingService {
public:
    // Without guards nothing is limited (tools that run handlers directly).
    BettingService(Store& store, Book& book, Clock& clock, Guards* guards = nullptr)
        : m_store(store), m_book(book), m_clock(clock), m_guards(guards) {}

    // The reply to one request; the caller holds the service's lock.
    std::string Handle(const BetRequest& request);

private:
    std::string Notice(std::int64_t now);
    // The account of the request's credentials; otherwise `failure` holds the reply.
    std::optional<Account> Authenticate(const BetRequest& r, const std::string& wrong,
                                        std::string& failure);
    std::string Login(const BetRequest& r);
    std::string UserInfo(const Account& a);
    std::string MarketList(const BetRequest& r, std::int64_t now);
    std::string Outrights(std::int64_t now);
    std::string OutrightItems(const BetRequest& r);
    std::string CorrectScores(const BetRequest& r);
    std::string PeerBoard(const BetRequest& r, std::int64_t now);
    std::string OpenMarketMatches(const BetRequest& r, std::int64_t now);
    std::string OpenMarketOutcomes(const BetRequest& r);
    std::string Bet(const Account& a, const BetRequest& r, bool outright, std::int64_t now);
    std::string OpenMarket(const Account& a, const BetRequest& r, std::int64_t now);
    std::string TakeOffer(const Account& a, const BetRequest& r, std::int64_t now);
    std::string Withdraw(const Account& a, const BetRequest& r, std::int64_t now);
    std::string Records(const Account& a, const BetRequest& r);
    std::string Movements(const Account& a, const BetRequest& r);
    std::string Results(const BetRequest& r, std::int64_t now);
    std::string OutrightResults(const BetRequest& r);
    std::string OddsHistory(const BetRequest& r);
    std::string TeamHistory(const BetRequest& r, std::int64_t now);
    std::string Messages(const Account& a);
    std::string DeleteMessage(const Account& a, const BetRequest& r);
    std::string Register(const BetRequest& r, std::int64_t now);
    std::string ChangeDetails(const BetRequest& r);
    std::string ResetPassword(const BetRequest& r, std::int64_t now);

    Store& m_store;
    Book& m_book;
    Clock& m_clock;
    Guards* m_guards;
};

}  // namespace ludora::demo
