// The living market: prices drift, lines move with new bet item ids, fixtures keep coming.
#include <gtest/gtest.h>

#include <map>

#include "test_service.h"

namespace ludora::demo::testing {
namespace {

std::map<std::string, std::vector<std::string>> HandicapLines(TestService& s) {
    std::map<std::string, std::vector<std::string>> lines;  // bet item id -> odds line
    Reply board = s.Query("DATA_QUERY", 4027, "", "", {"0", "0", "0"});
    for (std::size_t i = 1; i < board.lines.size(); ++i) {
        auto f = board.Record(i);
        if (f.size() >= 10)
            lines[f[3]] = f;
    }
    return lines;
}

TEST(LivingMarket, OddsDriftAndLinesMoveWithNewItemIds) {
    TestService s;
    ASSERT_TRUE(s.started()) << s.error();
    auto before = HandicapLines(s);
    ASSERT_FALSE(before.empty());
    for (int i = 0; i < 6; ++i) {
        s.server().GetClock().Advance(Market::kDriftPeriod);
        s.server().Tick();
    }
    auto after = HandicapLines(s);
    int drifted = 0, gone = 0;
    std::string goneItem, goneOdds;
    // An id missing afterwards means its line moved to a new id; the last such id and its odds
    // (field 5) are kept for the stale bet below. An id still present with other odds must keep
    // its line, field 4.
    for (const auto& [item, line] : before) {
        auto it = after.find(item);
        if (it == after.end()) {
            ++gone;
            goneItem = item;
            goneOdds = line[5];
        } else if (it->second[5] != line[5]) {
            ++drifted;
            EXPECT_EQ(it->second[4], line[4]);  // same item, same line
        }
    }
    EXPECT_GT(drifted, 0);
    // ASSERT, not EXPECT: with nothing gone, goneItem stays empty and the stale bet would test
    // nothing.
    ASSERT_GT(gone, 0);
    // Both sides still add up to field 6 after the drift.
    Reply board = s.Query("DATA_QUERY", 4027, "", "", {"0", "0", "0"});
    for (std::size_t i = 1; i + 2 < board.lines.size(); i += 3) {
        auto a = board.Record(i + 1), b = board.Record(i + 2);
        EXPECT_EQ(std::lround(std::stod(a[5]) * 1000) + std::lround(std::stod(b[5]) * 1000),
                  std::stol(a[6]) * 10);
    }
    // A bet sent for the old line is refused.
    Reply stale = s.Demo("DATA_TRANS", 3010,
                         {"1", Pad(goneItem), OddsCode(goneOdds), "1", "00000001", "000100", "0"});
    // Field 0 of "0" marks the refusal, and the text must carry the changed-line message.
    EXPECT_EQ(stale.fields[0], "0");
    EXPECT_NE(stale.text.find("盘口已变化"), std::string::npos) << stale.text;
}

TEST(LivingMarket, OddsHistoryGrowsAndFixturesKeepComing) {
    TestService s;
    ASSERT_TRUE(s.started()) << s.error();
    Reply board = s.Query("DATA_QUERY", 4027, "", "", {"0", "0", "0"});
    std::string match = board.Record(1)[0];
    // Field 5 of a reply's last line; for the forecast it is compared as a number that grows as
    // later fixtures appear.
    auto last = [&](const Reply& r) { return r.Record(r.lines.size() - 1)[5]; };
    Reply forecast = s.Query("DATA_QUERY", 4025, "", "", {"-1", "-1"});
    std::string latest = last(forecast);
    std::size_t history = s.Demo("DATA_QUERY", 4022, {match, "0"}).lines.size();
    EXPECT_GT(history, 16u);  // more than the 15 points the chart shows
    for (int i = 0; i < 12; ++i) {
        s.server().GetClock().Advance(Market::kDriftPeriod);
        s.server().Tick();
    }
    EXPECT_GT(s.Demo("DATA_QUERY", 4022, {match, "0"}).lines.size(), history);
    // One day in seconds: the forecast must then reach further ahead, with records still of nine
    // fields.
    s.server().GetClock().Advance(86400);
    s.server().Tick();
    Reply later = s.Query("DATA_QUERY", 4025, "", "", {"-1", "-1"});
    EXPECT_GT(std::stod(last(later)), std::stod(latest));  // fixtures a day further ahead
    EXPECT_EQ(later.Record(1).size(), 9u);
}

TEST(LivingMarket, ADecidedResultSettlesItsMatchAtTheEnd) {
    TestService s;
    ASSERT_TRUE(s.started()) << s.error();
    struct Match {
        std::int64_t id = 0, start = 0;
    };
    // Renders a match as "status home:away", with "-" for a null score and "none" for a missing
    // id, so one string compare checks both.
    auto state = [&](std::int64_t id) {
        return s.server().WithState([&](Store& store, Book&) {
            Statement q =
                store.Query("SELECT status, home_score, away_score FROM matches WHERE id = ?", id);
            return q.Step() ? std::to_string(q.Int(0)) + " " +
                                  (q.IsNull(1)
                                       ? "-"
                                       : std::to_string(q.Int(1)) + ":" + std::to_string(q.Int(2)))
                            : "none";
        });
    };
    // The earliest unsettled football match; ordering by start, then id, fixes the pick when
    // starts tie. Match{} (id 0) means none.
    const Match next = s.server().WithState([&](Store& store, Book&) {
        Statement q = store.Query(
            "SELECT id, start FROM matches WHERE status = 0 AND sport = 1 ORDER BY start, id "
            "LIMIT 1");
        return q.Step() ? Match{q.Int(0), q.Int(1)} : Match{};
    });
    ASSERT_NE(next.id, 0);
    s.server().DecideResult(next.id, 7, 1);
    const std::int64_t end = next.start + 110 * 60;  // a football match's length
    // One second before the end a tick leaves the match open; at exactly end it settles with the
    // decided 7:1.
    s.server().GetClock().Fix(end - 1);
    s.server().Tick();
    EXPECT_EQ(state(next.id), "0 -");  // still being played
    s.server().GetClock().Fix(end);
    s.server().Tick();
    EXPECT_EQ(state(next.id), "1 7:1");
}

}  // namespace
}  // namespace ludora::demo::testing
