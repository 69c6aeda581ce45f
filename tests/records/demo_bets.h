// Bets of the demo user against the demo service in the test's own process: a single bet and a
// parlay on the win/draw/lose board, and a market opened as banker that another user takes;
// then the demo clock moves past the matches so that the service settles them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "access/request.h"
#include "base/text.h"
#include "demo_service.h"
#include "domain/amounts.h"
#include "net/protocol.h"
#include "net/request_catalogue.h"
#include "net/user_context.h"

namespace ludora::testing {

// A home win of the win/draw/lose board, as the board offers it.
struct Pick {
    std::u16string match, item, odds, home, away;
    std::int64_t start = 0;
};

struct DemoBets {
    Pick a, b;                  // two matches; the single bet and the market are on `a`
    std::u16string singleId;    // 100 on the home win of `a`
    std::u16string parlayId;    // 二串三 of 10 each on both home wins
    std::u16string marketId;    // 200 opened on the home win of `a`, 50 of it taken by lucky88
    std::u16string marketOdds;  // net odds of the banker's offer
    std::int64_t settledAt = 0;
};

inline std::u16string Send(const std::u16string& path) {
    const auto reply = RunForReply(nullptr, ServerRequest(path));
    return reply ? reply->Text() : u"failed";
}

// The number after `label` in a server message ("注单号: 12, ..." -> "12").
inline std::u16string NumberAfter(const std::u16string& text, std::u16string_view label) {
    const std::size_t at = text.find(label);
    if (at == std::u16string::npos) {
        return u"";
    }
    std::size_t end = at + label.size();
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') {
        ++end;
    }
    return text.substr(at + label.size(), end - at - label.size());
}

// Two home wins of different matches of the win/draw/lose board.
inline std::vector<Pick> HomeWins(DemoService& service, const Credentials& user) {
    std::vector<Pick> picks;
    const std::u16string text = Send(MarketListRequest(user, 1));
    const ReplyFields lines = Split(std::u16string_view(text), u'\n');
    std::u16string home, away, match;
    for (std::u16string_view line : lines) {
        const ReplyFields f = Split(line, u'|');
        if (f.size() == 9) {  // a match line
            match = f.Text(0);
            home = f.Text(5);
            away = f.Text(6);
        } else if (f.size() >= 6 && f[0] == match && f[4] == u"1" && picks.size() < 2 &&
                   (picks.empty() || picks.back().match != match)) {
            picks.push_back({match, f.Text(3), f.Text(5), home, away, 0});
        }
    }
    for (Pick& p : picks) {
        p.start = service.server().WithState([&](demo::Store& store, demo::Book&) {
            return store.Scalar(0, "SELECT start FROM matches WHERE id = ?",
                                std::stoll(Utf16ToUtf8(p.match)));
        });
    }
    return picks;
}

// Places the bets and opens the market (see DemoBets); fatal failures stop the caller.
inline void PlaceDemoBets(DemoService& service, const Credentials& user, DemoBets& bets) {
    const std::vector<Pick> picks = HomeWins(service, user);
    ASSERT_EQ(picks.size(), 2u);
    bets.a = picks[0];
    bets.b = picks[1];
    const Pick& a = bets.a;
    const Pick& b = bets.b;

    const std::u16string single =
        Send(SingleBetRequest(user, ZeroPad(a.item, 10), OddsCode(a.odds), u"000100"));
    ASSERT_TRUE(single.starts_with(u"1|")) << Utf16ToUtf8(single);
    bets.singleId = NumberAfter(single, u"注单号: ");

    ParlayBet parlay;
    parlay.entryCount = 2;
    parlay.betItemIds = ZeroPad(a.item, 10) + ZeroPad(b.item, 10);
    parlay.oddsCodes = OddsCode(a.odds) + OddsCode(b.odds);
    parlay.typeCount = 1;
    parlay.typeMasks = u"00000003";  // 二串三: two singles and the double
    parlay.amounts = u"000010";
    const std::u16string placed = Send(ParlayBetRequest(user, parlay));
    ASSERT_TRUE(placed.starts_with(u"1|")) << Utf16ToUtf8(placed);
    bets.parlayId = NumberAfter(placed, u"注单号: ");

    // The banker's offer on the home win of `a`, at the suggested odds.
    const std::u16string openId = a.match + u"1";  // match id and bet kind in one
    const std::u16string outcomes = Send(OpenMarketOutcomesRequest(user, openId));
    std::u16string offerItem;
    for (std::u16string_view line : Split(std::u16string_view(outcomes), u'\n')) {
        const ReplyFields f = Split(line, u'|');
        if (f.size() == 3 && f[1] == u"1") {
            offerItem = f.Text(0);
            bets.marketOdds = f.Text(2);
        }
    }
    ASSERT_FALSE(offerItem.empty()) << Utf16ToUtf8(outcomes);
    const std::u16string opened = Send(OpenMarketRequest(
        user, openId, 1, 200, ZeroPad(offerItem, 10), OddsCode(bets.marketOdds, 7)));
    ASSERT_TRUE(opened.starts_with(u"1|")) << Utf16ToUtf8(opened);
    bets.marketId = NumberAfter(opened, u"盘口编号: ");

    // Another user takes 50 of it from the peer board.
    const Credentials taker{u"lucky88", u"lucky888"};
    const std::u16string board = Send(PeerBoardRequest(taker, 1));
    std::u16string offer;
    for (std::u16string_view line : Split(std::u16string_view(board), u'\n')) {
        const ReplyFields f = Split(line, u'|');
        if (f.size() >= 10 && f[2] == bets.marketId) {
            offer = f.Text(3);
        }
    }
    ASSERT_FALSE(offer.empty()) << "the market is not on the peer board";
    const std::u16string taken = Send(TakeOfferRequest(taker, offer, 50));
    ASSERT_TRUE(taken.starts_with(u"1|")) << Utf16ToUtf8(taken);
}

// Moves the demo clock past both matches and lets the service settle them: `a` ends in a
// home win (the single bet and the taker win, the banker loses), `b` in a draw (the parlay's
// double loses, its single on `a` wins).
inline void SettleDemoBets(DemoService& service, DemoBets& bets) {
    service.server().DecideResult(std::stoll(Utf16ToUtf8(bets.a.match)), 2, 1);
    service.server().DecideResult(std::stoll(Utf16ToUtf8(bets.b.match)), 0, 0);
    demo::Clock& clock = service.server().GetClock();
    clock.Fix(std::max(bets.a.start, bets.b.start) + 4 * 3600);
    service.server().Tick();
    bets.settledAt = clock.Now();
}

// A value of the service's store, for comparing what the client shows with what was booked.
inline std::int64_t Stored(DemoService& service, const char* sql, const std::u16string& id) {
    return service.server().WithState([&](demo::Store& store, demo::Book&) {
        return store.Scalar(-1, sql, std::stoll(Utf16ToUtf8(id)));
    });
}

}  // namespace ludora::testing
