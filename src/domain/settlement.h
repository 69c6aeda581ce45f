// How a bet settles: the result of a handicap or over/under line against a final score, what a
// result pays, and the outcome table of a line for the goal differences (or totals) that
// matter. The operator's book settles with these same rules.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace ludora {

// Result codes of one leg, read from the side that was bet on (the codes of the records'
// result column, see ResultWord).
enum SettleResult : int {
    kSettlePush = 0,
    kSettleWin = 1,
    kSettleHalfWin = 2,
    kSettleLose = 3,
    kSettleHalfLose = 4,
};

// The one or two lines of a line code's magnitude m, in quarter goals: an odd m is the single
// line (m - 1) / 4, an even m the split line (m - 2) / 4 and m / 4 (4: 半球/一球 -> 2 and 4).
std::pair<std::int64_t, std::int64_t> QuarterLines(std::int64_t magnitude);

// A value (margin or total, in quarters) against one line or both halves of a split line:
// above both wins, above one only wins half, on a single line is a push, and so on.
int LineResult(std::int64_t value, std::int64_t line1, std::int64_t line2);

// Whether a handicap selection code stands for the home side: positive up to 1000, or
// negative beyond -1000 (the thousands mark changes the side).
bool HandicapPickIsHome(std::int64_t selection);

// A handicap pick (its selection code) against a final score; basketball (sport 9) lines are
// half points, never split.
int HandicapResult(int sport, std::int64_t selection, int homeScore, int awayScore);

// An over/under pick (positive code over, negative under) against the final total.
int OverUnderResult(std::int64_t selection, int total);

// What a stake of one comes back as, in thousandths, for a result at net odds given in
// thousandths: 1000 + odds for a win, half the winnings for a half win, the stake for a push,
// half of it for a half loss, nothing for a loss.
std::int64_t PayoutFactor(int result, std::int64_t oddsThousandths);

// The payout of a one-leg stake in cents, truncated as the book pays it.
std::int64_t PayoutCents(std::int64_t stakeCents, int result, std::int64_t oddsThousandths);

// What a whole stake (in yuan) gains or loses with a result, in cents: the payout less the
// stake (negative for a loss).
std::int64_t NetCents(int stake, int result, std::int64_t oddsThousandths);

// "可赢 X 元" with the amount (yuan) to two decimals: what a winning bet gains.
std::u16string PotentialReturnText(double yuan);
// The same for a one-leg stake at net odds given in thousandths, as the book pays a win.
std::u16string PotentialReturnText(int stake, std::int64_t oddsThousandths);

// One row of an outcome table: every value from `from` to `to` (ends included; the lowest and
// highest rows are open and stand for everything below or above) settles as `result`.
struct OutcomeRow {
    static constexpr int kOpen = std::numeric_limits<int>::max();
    int from = 0;
    int to = 0;
    int result = kSettlePush;
};

// Whether a pick of this kind ("0" handicap, "3"/"6" over/under) has a split line.
bool HasSplitLine(int sport, int betKind, std::int64_t selection);

// The outcome of a handicap pick for each goal difference of the picked side that matters
// (its goals less the other side's), from a loss below the line to a win above it; the first
// row's `from` is -kOpen and the last row's `to` is kOpen.
std::vector<OutcomeRow> HandicapOutcomes(int sport, std::int64_t selection);

// The outcome of an over/under pick for each total that matters, from 0 upwards; the last
// row's `to` is kOpen.
std::vector<OutcomeRow> OverUnderOutcomes(std::int64_t selection);

}  // namespace ludora
