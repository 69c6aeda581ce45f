#include "domain/settlement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ludora {
namespace {

constexpr int kOpen = OutcomeRow::kOpen;

std::string Show(const std::vector<OutcomeRow>& rows) {
    std::string text;
    for (const OutcomeRow& r : rows) {
        text += (r.from == -kOpen ? std::string("..") : std::to_string(r.from)) + "~" +
                (r.to == kOpen ? std::string("..") : std::to_string(r.to)) + ":" +
                std::to_string(r.result) + " ";
    }
    return text;
}

// Results: 0 push, 1 win, 2 win half, 3 lose, 4 lose half. Rows by the goal difference of the
// picked side, worked out by hand from the quarter lines.
TEST(Settlement, HandicapOutcomeTables) {
    struct Case {
        int sport;
        long long selection;
        const char* rows;
    } cases[] = {
        {1, 4, "..~0:3 1~1:2 2~..:1 "},      // gives 半球/一球: a one-goal win wins half
        {1, 2, "..~-1:3 0~0:4 1~..:1 "},     // gives 平手/半球: a draw loses half
        {1, 6, "..~0:3 1~1:4 2~..:1 "},      // gives 一球/球半: a one-goal win loses half
        {1, -4, "..~-2:3 -1~-1:4 0~..:1 "},  // receives 半球/一球: a one-goal loss loses half
        {1, -2, "..~-1:3 0~0:2 1~..:1 "},    // receives 平手/半球: a draw wins half
        {1, 1004, "..~0:3 1~1:2 2~..:1 "},   // the away side gives 半球/一球
        {1, -1004, "..~-2:3 -1~-1:4 0~..:1 "},  // the home side receives it
        {1, 5, "..~0:3 1~1:0 2~..:1 "},         // one goal, no split: a push at one
        {9, 4, "..~1:3 2~..:1 "},               // basketball 1.5 points
        {1, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Show(HandicapOutcomes(c.sport, c.selection)), c.rows) << c.selection;
    }
}

TEST(Settlement, OverUnderOutcomeTables) {
    struct Case {
        long long selection;
        const char* rows;
    } cases[] = {
        {12, "0~2:3 3~3:2 4~..:1 "},   // over 2.5/3
        {-12, "0~2:1 3~3:4 4~..:3 "},  // under 2.5/3
        {10, "0~1:3 2~2:4 3~..:1 "},   // over 2/2.5
        {-10, "0~1:1 2~2:2 3~..:3 "},  // under 2/2.5
        {2, "0~0:4 1~..:1 "},          // over 0/0.5
        {11, "0~2:3 3~..:1 "},         // over 2.5
        {0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Show(OverUnderOutcomes(c.selection)), c.rows) << c.selection;
    }
}

TEST(Settlement, TheTablesAgreeWithTheResultOfEveryScore) {
    for (long long selection : {2LL, 4LL, 6LL, 8LL, -2LL, -4LL, -6LL, 1004LL, -1004LL, 7LL}) {
        const auto rows = HandicapOutcomes(1, selection);
        ASSERT_FALSE(rows.empty());
        for (int home = 0; home <= 6; ++home) {
            for (int away = 0; away <= 6; ++away) {
                const int margin = HandicapPickIsHome(selection) ? home - away : away - home;
                int expected = -1;
                for (const OutcomeRow& r : rows) {
                    if (margin >= r.from && margin <= r.to) {
                        expected = r.result;
                    }
                }
                EXPECT_EQ(HandicapResult(1, selection, home, away), expected)
                    << selection << " at " << home << ":" << away;
            }
        }
    }
}

TEST(Settlement, SplitLinesAndWhatAStakeComesTo) {
    EXPECT_TRUE(HasSplitLine(1, 0, 4));
    EXPECT_TRUE(HasSplitLine(1, 0, -1002));
    EXPECT_FALSE(HasSplitLine(1, 0, 3));
    EXPECT_FALSE(HasSplitLine(9, 0, 4));  // basketball handicaps are half points
    EXPECT_TRUE(HasSplitLine(1, 3, -12));
    EXPECT_TRUE(HasSplitLine(9, 6, 842));
    EXPECT_FALSE(HasSplitLine(1, 3, 11));
    EXPECT_FALSE(HasSplitLine(1, 1, 4));  // win/draw/lose has no line
    EXPECT_FALSE(HasSplitLine(1, 0, 0));

    struct Case {
        int stake;
        int result;
        long long odds;
        long long net;  // cents
    } cases[] = {
        {100, kSettleWin, 950, 9500},
        {100, kSettleHalfWin, 950, 4750},
        {100, kSettlePush, 950, 0},
        {100, kSettleHalfLose, 950, -5000},
        {100, kSettleLose, 950, -10000},
        {15, kSettleHalfWin, 950, 712},  // 22.125 paid as 22.12
        {999999, kSettleWin, 8500, 849999150},
        {10, kSettleWin, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NetCents(c.stake, c.result, c.odds), c.net)
            << c.stake << " result " << c.result << " at " << c.odds;
    }
}

}  // namespace
}  // namespace ludora
