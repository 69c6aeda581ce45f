// Bets, balances and records: placing, refusing, settling, and the bankers' markets.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "server/book.h"
#include "test_service.h"

namespace ludora::demo::testing {
namespace {

// What a stake of 1000 thousandths brings back for a settled leg at the given net odds, by
// the rules of settlement: a win returns the stake and its winnings, half a win half the
// winnings, a push the stake, half a loss half the stake, a loss nothing.
std::int64_t RuleFactor(int result, std::int64_t netOdds) {
    // Net odds are in thousandths: 900 means winnings of 0.9 times the stake. Example: half a win
    // at 900 gives 1000 + 450 = 1450, and a win at 1025 gives 2025. Integer division rounds half
    // of an odd net odds down.
    switch (result) {
        case kWin:
            return 1000 + netOdds;
        case kHalfWin:
            return 1000 + netOdds / 2;
        case kPush:
            return 1000;
        case kHalfLose:
            return 500;
        default:
            return 0;
    }
}

// Each test starts its own service. Tests that must not be disturbed by the demo account's seeded
// bets enrol a new user instead.
class BettingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_service.started()) << m_service.error(); }

    // Both helpers read subject 4012 for the demo user, in cents: field 4 is the available balance
    // and field 3 the frozen amount.
    long Balance() { return Cents(m_service.Demo("DATA_QUERY", 4012, {"V", "M"}).fields.at(4)); }
    long Frozen() { return Cents(m_service.Demo("DATA_QUERY", 4012, {"V", "M"}).fields.at(3)); }

    // The first football match of the handicap board: id, start, home bet item id and odds.
    struct Pick {
        std::string match, item, odds;
    };
    // After the header, board lines come in threes: a match line whose field 1 is "9" for
    // basketball, then the home odds line, then one more. The loop returns the first match of the
    // wanted sport, with the home line's item (field 3) and odds (field 5). If there is none, it
    // records a failure and returns an empty Pick.
    Pick FirstHandicap(bool basketball = false) {
        Reply board = m_service.Query("DATA_QUERY", 4027, "", "", {"0", "0", "0"});
        for (std::size_t i = 1; i + 2 < board.lines.size(); i += 3) {
            auto m = board.Record(i);
            if ((m[1] == "9") == basketball) {
                auto home = board.Record(i + 1);
                return {m[0], home[3], home[5]};
            }
        }
        ADD_FAILURE() << "no match on the handicap board";
        return {};
    }
    // The start time is read straight from the store. std::stoll throws on an empty match id, so
    // callers must pass a real one.
    std::int64_t StartOf(const std::string& match) {
        return m_service.server().WithState([&](Store& store, Book&) {
            return store.Scalar(0, "SELECT start FROM matches WHERE id = ?", std::stoll(match));
        });
    }
    // Moves the clock past the match and lets the market settle it.
    void PlayOut(const std::string& match) {
        // Fixing the clock 14400 seconds after the start puts the match in the past, and Tick then
        // runs the settlement at that time.
        std::int64_t start = StartOf(match);
        m_service.server().GetClock().Fix(start + 4 * 3600);
        m_service.server().Tick();
    }
    // The amount is six digits of whole units, so "000100" is 100.00. oddsShift moves the odds
    // code by that many thousandths, which lets tests send odds that no longer match.
    Reply Single(const Pick& p, const std::string& amount, int oddsShift = 0) {
        return m_service.Demo(
            "DATA_TRANS", 3010,
            {"1", Pad(p.item), OddsCode(p.odds, oddsShift), "1", "00000001", amount, "0"});
    }
    // Lines are searched from 1, past the header, for the first record holding `value` in `field`.
    // A record too short never matches, and the result is empty if nothing does.
    static std::vector<std::string> FindRecord(const Reply& r, std::size_t field,
                                               const std::string& value) {
        for (std::size_t i = 1; i < r.lines.size(); ++i) {
            auto f = r.Record(i);
            if (f.size() > field && f[field] == value)
                return f;
        }
        return {};
    }

    TestService m_service;
};

TEST_F(BettingTest, SingleBetDebitsTheBalanceAndSettlesIntoRecordsAndMovements) {
    // A new account, so that no bet of the seed settles in between.
    const std::string user = "fresh_bettor", password = "fresh123";
    ASSERT_EQ(
        m_service
            .Query("DATA_UPDATE", 2022, "", "", Enrolment(user, password, "FreshBettor").Params())
            .fields[0],
        "1");
    auto query = [&](int subject, std::vector<std::string> params) {
        return m_service.Query(subject == 3010 ? "DATA_TRANS" : "DATA_QUERY", subject, user,
                               password, params);
    };
    auto balance = [&] { return Cents(query(4012, {"V", "M"}).fields.at(4)); };
    long before = balance();
    // A new account starts with 100000 cents. The stake "000100" is 100.00, so the balance must
    // drop by 10000.
    EXPECT_EQ(before, 100000);
    Pick pick = FirstHandicap();
    Reply bet =
        query(3010, {"1", Pad(pick.item), OddsCode(pick.odds), "1", "00000001", "000100", "0"});
    ASSERT_EQ(bet.fields[0], "1") << bet.text;
    EXPECT_EQ(balance(), before - 10000);

    Reply open = query(4054, {});
    // The header plus the one open bet. Field 2 is the stake, 6 the match, 14 the line used below
    // to work out the outcome, and 15 the odds taken.
    ASSERT_EQ(open.lines.size(), 2u);
    auto record = open.Record(1);
    ASSERT_GE(record.size(), 17u);
    EXPECT_EQ(record[6], pick.match);
    EXPECT_EQ(record[2], "100.00");
    EXPECT_EQ(record[13], "0");
    EXPECT_EQ(record[15], pick.odds);
    EXPECT_EQ(record[16], "0");
    std::string betId = record[0];

    PlayOut(pick.match);
    std::int64_t now = m_service.server().GetClock().Now();
    // Once the bet settles, only the header is left. The settled list for the last day then holds
    // the bet, with the payout in field 3 and the net result in field 7.
    EXPECT_EQ(query(4054, {}).lines.size(), 1u);
    Reply settled = query(4015, {DayStart(now - 86400), DayEnd(now)});
    ASSERT_EQ(settled.lines.size(), 2u);
    auto done = settled.Record(1);
    ASSERT_GE(done.size(), 20u);
    EXPECT_EQ(done[0], betId);
    long payout = Cents(done[3]);
    EXPECT_EQ(Cents(done[7]), payout - 10000);
    EXPECT_EQ(balance(), before - 10000 + payout);

    // The result agrees with the score and the handicap line the bet was on.
    auto score = SplitFields(done[19], ':');
    // Example: odds "0.90" give net odds 900. A win then pays 10000 * 1900 / 1000 = 19000 cents,
    // and a half loss pays 10000 * 500 / 1000 = 5000.
    if (score.size() == 2) {
        int result =
            LegOutcome(1, 0, std::stoll(record[14]), std::stoi(score[0]), std::stoi(score[1]));
        EXPECT_EQ(payout,
                  10000 * RuleFactor(result, std::lround(std::stod(pick.odds) * 1000)) / 1000);
    } else {
        EXPECT_EQ(payout, 10000);  // a void match returns the stake
    }

    // Movements: the trial credit, the stake, and the payout when there is one; each line's
    // balance before plus its amount is the next line's balance before.
    Reply moves = query(4011, {DayStart(now - 86400), DayEnd(now), "0"});
    // Movements are listed newest first. The stake sits just above the trial credit, and a payout
    // line exists only when something came back.
    ASSERT_EQ(moves.lines.size(), payout > 0 ? 4u : 3u);
    auto stake = moves.Record(moves.lines.size() - 2);
    EXPECT_EQ(stake[1], "2");
    EXPECT_EQ(stake[2], "-100.00");
    EXPECT_EQ(Cents(stake[4]), before);
    auto last = moves.Record(1);
    // The newest line's balance before, plus its amount, must equal the current balance, which
    // ties the movement list to the account.
    EXPECT_EQ(Cents(last[4]) + Cents(last[2]), balance());
}

TEST_F(BettingTest, RefusedBetsChangeNothing) {
    long before = Balance();
    Pick pick = FirstHandicap();
    struct Case {
        const char* what;
        std::string amount;
        int oddsShift;
    };
    // Each case must be refused with a reason field. The balance check further down shows that
    // none of them took money.
    const Case cases[] = {
        {"stale odds", "000100", 50},
        {"below the minimum", "000009", 0},
        {"above the balance", "999999", 0},
    };
    for (const Case& c : cases) {
        Reply r = Single(pick, c.amount, c.oddsShift);
        EXPECT_EQ(r.fields[0], "0") << c.what;
        EXPECT_GE(r.fields.size(), 2u) << c.what;
    }
    Reply stale = Single(pick, "000100", 50);
    EXPECT_NE(stale.fields[1].find("赔率已变化"), std::string::npos) << stale.text;
    // A truncated odds code one thousandth below is rounding, not a change.
    EXPECT_EQ(Single(pick, "000010", -1).fields[0], "1");
    EXPECT_EQ(Balance(), before - 1000);
    // A started match takes no bets.
    m_service.server().GetClock().Fix(StartOf(pick.match) + 60);
    EXPECT_EQ(Single(pick, "000100").fields[0], "0");
}

TEST_F(BettingTest, ParlayDebitsEveryTypeAndListsItsLegs) {
    Reply board = m_service.Query("DATA_QUERY", 4027, "", "", {"-1", "0", "0"});
    std::vector<std::pair<std::string, std::string>> legs;  // item, odds
    std::string firstMatch;
    // Field 1 "1" and field 4 "2" select draw lines. The first two found become the legs, and the
    // match of the first is kept.
    for (std::size_t i = 1; i < board.lines.size() && legs.size() < 2; ++i) {
        auto f = board.Record(i);
        if (f.size() >= 10 && f[1] == "1" && f[4] == "2") {  // a draw
            legs.emplace_back(f[3], f[5]);
            if (firstMatch.empty())
                firstMatch = f[0];
        }
    }
    ASSERT_EQ(legs.size(), 2u);
    long before = Balance();
    // 二串三: three bets of 10 each, and 二串一 once more with 5.
    Reply r = m_service.Demo("DATA_TRANS", 3010,
                             {"2", Pad(legs[0].first) + Pad(legs[1].first),
                              OddsCode(legs[0].second) + OddsCode(legs[1].second), "2",
                              "0000000300000002", "000010000005", "0"});
    ASSERT_EQ(r.fields[0], "1") << r.text;
    EXPECT_EQ(Balance(), before - 3500);
    Reply list = m_service.Demo("DATA_QUERY", 4029, {});
    std::set<std::string> masks;
    // 4029 gives a head line, whose field 1 is the leg count n, field 2 the amount and field 3 the
    // type, followed by n leg lines with the item in field 7. Each pass moves i past n + 1 lines.
    for (std::size_t i = 1; i < list.lines.size();) {
        auto h = list.Record(i);
        int n = std::stoi(h[1]);
        std::set<std::string> items;
        for (int k = 1; k <= n; ++k) {
            auto leg = list.Record(i + static_cast<std::size_t>(k));
            EXPECT_GE(leg.size(), 11u);
            items.insert(leg.at(7));
        }
        // Only parlays on exactly these two items are collected, so bets already held by the demo
        // account do not enter the set.
        if (items == std::set<std::string>{legs[0].first, legs[1].first})
            masks.insert(h[3] + "@" + h[2]);
        i += static_cast<std::size_t>(n) + 1;
    }
    EXPECT_EQ(masks, (std::set<std::string>{"3@10.00", "2@5.00"}));
    // The same match twice is no parlay.
    Reply twice = m_service.Demo(
        "DATA_TRANS", 3010,
        {"2", Pad(legs[0].first) + Pad(legs[0].first),
         OddsCode(legs[0].second) + OddsCode(legs[0].second), "1", "00000002", "000010", "0"});
    EXPECT_EQ(twice.fields[0], "0");
    // An unknown type for two legs.
    Reply type = m_service.Demo(
        "DATA_TRANS", 3010,
        {"2", Pad(legs[0].first) + Pad(legs[1].first),
         OddsCode(legs[0].second) + OddsCode(legs[1].second), "1", "00000004", "000010", "0"});
    EXPECT_EQ(type.fields[0], "0");
}

TEST_F(BettingTest, OutrightBetIsListedAsAPairOfLines) {
    // Field 0 of the first market is padded and sent back to list its items. Record(3) of that
    // list gives the item id in field 2 and the odds in field 4.
    Reply markets = m_service.Query("DATA_QUERY", 5001, "", "", {"2", "0", "0"});
    std::string market = markets.Record(1)[0];
    Reply items = m_service.Query("DATA_QUERY", 5002, "", "", {"1", Pad(market), "0", "0"});
    auto item = items.Record(3);
    long before = Balance();
    Reply bet = m_service.Demo(
        "DATA_TRANS", 3050, {"1", Pad(item[2]), OddsCode(item[4]), "1", "00000001", "000020", "0"});
    ASSERT_EQ(bet.fields[0], "1") << bet.text;
    EXPECT_EQ(Balance(), before - 2000);
    Reply list = m_service.Demo("DATA_QUERY", 4050, {});
    // After the header the list must hold pairs of lines. The second line of each pair carries the
    // item id in field 2 and, in field 5, a value matching field 6 of the item line.
    ASSERT_EQ((list.lines.size() - 1) % 2, 0u);
    bool found = false;
    for (std::size_t i = 1; i + 1 < list.lines.size(); i += 2) {
        auto b = list.Record(i + 1);
        ASSERT_GE(b.size(), 11u);
        found = found || (b[2] == item[2] && b[5] == item[6]);
    }
    EXPECT_TRUE(found);
}

TEST_F(BettingTest, BankersMarketTakesBetsWithinItsStakeAndWithdrawsTheRest) {
    // The demo account opens an over/under market; another user takes it.
    Reply open = m_service.Query("DATA_QUERY", 4016, "", "", {"3"});
    // In each outcome line, field 0 is the item id and field 2 the odds. The odds, in thousandths,
    // become the suggested code, sent as seven digits.
    std::string openId = open.Record(1)[0];
    Reply outcomes = m_service.Query("DATA_QUERY", 4032, "", "", {openId});
    ASSERT_EQ(outcomes.lines.size(), 3u);
    auto over = outcomes.Record(1);
    long suggested = std::lround(std::stod(over[2]) * 1000);
    auto send = [&](long code, const std::string& stake) {
        return m_service.Demo("DATA_TRANS", 3008,
                              {openId, "1", stake, Pad(over[0]), Digits(code, 7)});
    };
    // Example with a suggestion of 850: 850 * 13 / 10 = 1105, which is refused, and a stake of 1
    // falls below the minimum.
    EXPECT_EQ(send(suggested * 13 / 10, "1000").fields[0], "0");  // 30 % above the suggestion
    EXPECT_EQ(send(suggested, "1").fields[0], "0");               // stake below net odds x 10
    long before = Balance();
    long frozen = Frozen();
    Reply accepted = send(suggested, "200");
    ASSERT_EQ(accepted.fields[0], "1") << accepted.text;
    // The whole stake of 200.00 moves from the balance to the frozen amount.
    EXPECT_EQ(Balance(), before - 20000);
    EXPECT_EQ(Frozen(), frozen + 20000);

    // On the peer board, the offer shows the stake and what is still available.
    Reply board = m_service.Query("DATA_QUERY", 4017, "", "", {"3"});
    std::string offer;
    for (std::size_t i = 1; i < board.lines.size(); ++i) {
        auto f = board.Record(i);
        // Field 8 is the banker's nickname, field 5 the stake, and field 3 the offer id used to
        // take the market.
        if (f.size() >= 10 && f[8] == "DemoPlayer" && f[5] == "200.00")
            offer = f[3];
    }
    ASSERT_FALSE(offer.empty());
    auto take = [&](const std::string& amount) {
        return m_service.Query("DATA_TRANS", 3009, "lucky88", "lucky888", {offer, amount});
    };
    EXPECT_EQ(m_service.Demo("DATA_TRANS", 3009, {offer, "10"}).fields[0], "0");  // own market
    EXPECT_EQ(take("100000").fields[0], "0");  // more than the banker covers
    // Taking 50.00 is accepted, after the banker's own attempt and a too-large amount were both
    // refused.
    Reply taken = take("50");
    ASSERT_EQ(taken.fields[0], "1") << taken.text;

    Reply mine = m_service.Demo("DATA_QUERY", 4020, {});
    bool listed = false;
    for (std::size_t i = 1; i < mine.lines.size(); ++i) {
        auto f = mine.Record(i);
        // A six-field line with 50.00 in field 3 is the taken bet. Market lines are told apart by
        // having at least eight fields.
        if (f.size() == 6 && f[3] == "50.00")
            listed = true;
    }
    EXPECT_TRUE(listed) << mine.text.substr(0, 400);

    // Withdrawing returns what no bet has taken; the liability stays frozen.
    std::string marketId;
    for (std::size_t i = 1; i < mine.lines.size(); ++i) {
        auto f = mine.Record(i);
        if (f.size() >= 8 && f[5] == "200.00")
            marketId = f[0];
    }
    ASSERT_FALSE(marketId.empty());
    // This is the liability for the 50.00 taken, in cents, at the suggested net odds and rounded
    // up. With 850: (5000 * 850 + 999) / 1000 = 4250. Withdrawing leaves only this amount frozen
    // and returns the rest of the 20000.
    long liability = (5000 * suggested + 999) / 1000;
    Reply withdrawn = m_service.Query("DATA_UPDATE", 2014, kDemoUser, kDemoPassword, {marketId},
                                      "/BetEngine/ZOReroro220.dll");
    ASSERT_EQ(withdrawn.fields[0], "1") << withdrawn.text;
    EXPECT_EQ(Balance(), before - liability);
    EXPECT_EQ(Frozen(), frozen + liability);
}

TEST_F(BettingTest, AMarketAllowsThreeOpenMarketsPerUserMatchAndKind) {
    Reply open = m_service.Query("DATA_QUERY", 4016, "", "", {"7"});
    std::string openId = open.Record(1)[0];
    Reply outcomes = m_service.Query("DATA_QUERY", 4032, "", "", {openId});
    auto odd = outcomes.Record(1);
    // The odds code has seven digits, the width the market subject takes.
    std::string code = OddsCode(odd[2], 0, 7);
    int accepted = 0;
    for (int i = 0; i < 4; ++i) {
        Reply r = m_service.Query("DATA_TRANS", 3008, "tiger_li", "tiger123",
                                  {openId, "1", "100", Pad(odd[0]), code});
        accepted += r.fields[0] == "1";
        if (i == 3) {
            EXPECT_EQ(r.text, "0|同一帐户、同一赛事相同盘口最多可开出三个盘");
        }
    }
    // The seed holds no market of this user on this match and kind: the first three attempts
    // are taken, the fourth is not, and three markets are open.
    std::int64_t markets = m_service.server().WithState([&](Store& store, Book&) {
        // openId / 10 drops the last digit of the market id, which leaves the match id, as the
        // substr before PlayOut does in the next test.
        return store.Scalar(0,
                            "SELECT COUNT(*) FROM banker_markets k JOIN accounts a ON a.id = "
                            "k.account_id WHERE a.name = 'tiger_li' AND k.match_id = ? AND "
                            "k.kind = 7 AND k.status = 0",
                            std::stoll(openId) / 10);
    });
    EXPECT_EQ(markets, 3);
    EXPECT_EQ(accepted, 3);
}

TEST_F(BettingTest, SettlingABankersMarketPaysTheTakerAndReturnsTheRestToTheBanker) {
    auto enrol = [&](const std::string& user, const std::string& nick) {
        EXPECT_EQ(
            m_service.Query("DATA_UPDATE", 2022, "", "", Enrolment(user, "pass1234", nick).Params())
                .fields[0],
            "1");
    };
    enrol("new_banker", "NewBanker");
    enrol("new_taker", "NewTaker");
    auto as = [&](const std::string& user, const char* group, int subject,
                  std::vector<std::string> params) {
        return m_service.Query(group, subject, user, "pass1234", params);
    };
    auto money = [&](const std::string& user, std::size_t field) {
        return Cents(as(user, "DATA_QUERY", 4012, {"V", "M"}).fields.at(field));
    };

    std::string openId = m_service.Query("DATA_QUERY", 4016, "", "", {"1"}).Record(1)[0];
    Reply outcomes = m_service.Query("DATA_QUERY", 4032, "", "", {openId});
    auto win = outcomes.Record(1);  // home win
    ASSERT_EQ(win[1], "1");
    std::string code = OddsCode(win[2], 0, 7);
    ASSERT_EQ(
        as("new_banker", "DATA_TRANS", 3008, {openId, "1", "500", Pad(win[0]), code}).fields[0],
        "1");
    // After opening 500.00, half of the 100000 is available and half is frozen.
    EXPECT_EQ(money("new_banker", 4), 50000);
    EXPECT_EQ(money("new_banker", 3), 50000);

    Reply board = m_service.Query("DATA_QUERY", 4017, "", "", {"1"});
    std::string offer;
    for (std::size_t i = 1; i < board.lines.size(); ++i) {
        auto f = board.Record(i);
        if (f.size() >= 10 && f[8] == "NewBanker")
            offer = f[3];
    }
    ASSERT_FALSE(offer.empty());
    ASSERT_EQ(as("new_taker", "DATA_TRANS", 3009, {offer, "100"}).fields[0], "1");
    // Taking 100.00 leaves the taker with 90000, and 4018 then lists the one taken bet.
    EXPECT_EQ(money("new_taker", 4), 90000);
    ASSERT_EQ(as("new_taker", "DATA_QUERY", 4018, {}).lines.size(), 2u);

    // Dropping the last character of the market id gives the match to play out.
    PlayOut(openId.substr(0, openId.size() - 1));
    std::int64_t now = m_service.server().GetClock().Now();
    Reply taken = as("new_taker", "DATA_QUERY", 4019, {DayStart(now - 86400), DayEnd(now)});
    ASSERT_EQ(taken.lines.size(), 2u);
    // The taken bet's field 10 is the payout and field 11 the net result on the 10000-cent stake.
    long payout = Cents(taken.Record(1)[10]);
    EXPECT_EQ(Cents(taken.Record(1)[11]), payout - 10000);
    EXPECT_EQ(money("new_taker", 4), 90000 + payout);

    Reply opened = as("new_banker", "DATA_QUERY", 4021, {DayStart(now - 86400), DayEnd(now)});
    ASSERT_EQ(opened.lines.size(), 3u);
    // The banker earns the taker's stake minus the payout. Frozen falls back to 0 and the balance
    // becomes 100000 + 10000 - payout, so all 50000 frozen came back, and only the header remains
    // among the open markets.
    EXPECT_EQ(Cents(opened.Record(1)[8]), 10000 - payout);  // the banker's income
    EXPECT_EQ(Cents(opened.Record(2)[5]), 10000 - payout);
    EXPECT_EQ(money("new_banker", 4), 100000 + 10000 - payout);
    EXPECT_EQ(money("new_banker", 3), 0);
    EXPECT_EQ(as("new_banker", "DATA_QUERY", 4020, {}).lines.size(), 1u);
}

TEST_F(BettingTest, ParlaySettlesWhenItsLastLegDoesAndPaysEveryCombination) {
    ASSERT_EQ(m_service
                  .Query("DATA_UPDATE", 2022, "", "",
                         Enrolment("parlay_fan", "pass1234", "ParlayFan").Params())
                  .fields[0],
              "1");
    auto as = [&](const char* group, int subject, std::vector<std::string> params) {
        return m_service.Query(group, subject, "parlay_fan", "pass1234", params);
    };
    // Home wins of two matches: 二串三, ten a bet.
    Reply board = m_service.Query("DATA_QUERY", 4027, "", "", {"1", "0", "0"});
    ASSERT_GE(board.lines.size(), 15u);
    auto a = board.Record(2), b = board.Record(9);
    ASSERT_EQ(a[4], "1");
    ASSERT_EQ(b[4], "1");
    // Type "00000003" at 10.00 costs 3000 cents, three bets of 10.00.
    ASSERT_EQ(as("DATA_TRANS", 3010,
                 {"2", Pad(a[3]) + Pad(b[3]), OddsCode(a[5]) + OddsCode(b[5]), "1", "00000003",
                  "000010", "0"})
                  .fields[0],
              "1");
    long oa = std::lround(std::stod(a[5]) * 1000), ob = std::lround(std::stod(b[5]) * 1000);
    // Each leg is settled directly through the Book at the fixed time, so the settled query for
    // that day finds the parlay.
    std::int64_t now = FixedNow();
    auto settle = [&](const std::string& match, int home, int away) {
        m_service.server().WithState([&](Store&, Book& book) {
            book.SettleMatch(std::stoll(match), std::make_pair(home, away), now);
            return 0;
        });
    };
    settle(a[0], 2, 0);
    // Four lines: the header, the parlay's head line and its two legs. The parlay stays open after
    // its first leg.
    EXPECT_EQ(as("DATA_QUERY", 4029, {}).lines.size(), 4u);  // still waiting for its second leg
    settle(b[0], 1, 0);
    Reply settled = as("DATA_QUERY", 4030, {DayStart(now), DayEnd(now)});
    ASSERT_EQ(settled.lines.size(), 4u);
    // Example with oa 900 and ob 1000: singles = 1900 + 2000 = 3900 cents, and the double = 1000 *
    // 1.9 * 2.0 = 3800. The payout is then 7700 and the net 4700.
    long singles = 1000 * (1000 + oa) / 1000 + 1000 * (1000 + ob) / 1000;
    long both = static_cast<long>(1000.0L * (1000 + oa) / 1000.0L * (1000 + ob) / 1000.0L);
    EXPECT_EQ(Cents(settled.Record(1)[6]), singles + both);
    EXPECT_EQ(Cents(settled.Record(1)[7]), singles + both - 3000);
    // The first leg's line carries the score it was settled with.
    EXPECT_EQ(settled.Record(2)[11], "2:0");
    EXPECT_EQ(Cents(as("DATA_QUERY", 4012, {"V", "M"}).fields[4]), 100000 - 3000 + singles + both);
}

// Settlement of one leg, from the side that was bet on.
TEST(SettlementRules, LinesQuarterLinesAndSelections) {
    // Each case gives sport, kind, selection and final score, plus the result LegOutcome must
    // return.
    struct Case {
        int sport, kind;
        long selection;
        int home, away, result;
    };
    const Case cases[] = {
        {1, 0, 3, 1, 0, kWin},  // home gives half a goal, wins by one
        {1, 0, 3, 0, 0, kLose},       {1, 0, 4, 1, 0, kHalfWin},  // half/one: one goal wins half
        {1, 0, 4, 2, 0, kWin},        {1, 0, 5, 1, 0, kPush},     // one goal, wins by one
        {1, 0, 2, 0, 0, kHalfLose},                               // level/half, a draw
        {1, 0, -3, 0, 0, kWin},                                   // away receives half a goal
        {1, 0, 1003, 0, 1, kWin},                                 // away gives half a goal
        {1, 0, -1003, 0, 1, kLose},  // home receives half a goal, loses by one
        {1, 0, 1, 2, 2, kPush},      // level ball
        {9, 0, 12, 100, 95, kLose},  // 5.5 points, won by five
        {9, 0, -12, 100, 95, kWin},   {1, 3, 11, 2, 1, kWin},        // over 2.5
        {1, 3, -11, 2, 1, kLose},     {1, 3, 12, 2, 1, kHalfWin},    // over 2.5/3 with three goals
        {1, 3, -12, 2, 1, kHalfLose}, {9, 6, 843, 110, 100, kLose},  // 210.5 points
        {1, 1, 3, 1, 1, kWin},                                       // win or draw
        {1, 1, 6, 2, 1, kLose},       {1, 2, 3, 2, 1, kWin},         // 2 : 1
        {1, 2, 26, 5, 0, kWin},                                      // any other score
        {1, 2, 26, 1, 0, kLose},      {9, 7, 1, 101, 100, kWin},    {9, 7, 2, 101, 100, kLose},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LegOutcome(c.sport, c.kind, c.selection, c.home, c.away), c.result)
            << "kind " << c.kind << " selection " << c.selection << " " << c.home << ":" << c.away;
    }
    // What a leg brings back per 1000 staked, from the rules rather than the code under test.
    struct Payout {
        int result;
        std::int64_t odds, factor;
    };
    // Each expected factor is checked against the service's PayoutFactor and against RuleFactor
    // above, so the two must agree on every row.
    const Payout payouts[] = {
        {kWin, 900, 1900},      {kWin, 1025, 2025},     {kLose, 900, 0},
        {kLose, 1025, 0},       {kPush, 900, 1000},     {kPush, 1025, 1000},
        {kHalfWin, 900, 1450},  {kHalfWin, 1000, 1500}, {kHalfLose, 900, 500},
        {kHalfLose, 1025, 500},
    };
    for (const Payout& p : payouts) {
        EXPECT_EQ(PayoutFactor(p.result, p.odds), p.factor) << p.result << " at " << p.odds;
        EXPECT_EQ(RuleFactor(p.result, p.odds), p.factor) << p.result << " at " << p.odds;
    }
    // These are expected bet counts for pairs of leg count and type, where 0 means the pair makes
    // no bets.
    EXPECT_EQ(ParlayBets(3, 7), 7);
    EXPECT_EQ(ParlayBets(6, 4), 20);
    EXPECT_EQ(ParlayBets(3, 5), 0);
}

}  // namespace
}  // namespace ludora::demo::testing
