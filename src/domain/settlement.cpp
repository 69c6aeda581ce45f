/*
 * Settles handicap and over/under picks by turning a selection code into one or two lines in
 * quarter goals, then comparing a margin or total, scaled by four, against them with LineResult.
 * HandicapResult and OverUnderResult choose the side and the sign. PayoutFactor turns a result
 * into thousandths of the stake, and PayoutCents, NetCents and PotentialReturnText build their
 * amounts on it. The outcome tables run the same result functions over a small range of scores and
 * merge equal neighbours into OutcomeRow ranges, so a table gives the same result as settlement
 * for every score it covers.
 */
#include "domain/settlement.h"

#include <algorithm>
#include <cstdlib>

#include "base/text.h"

namespace ludora {

namespace {

constexpr int kBasketball = 9;
// Lines beyond a thousand goals or points are no market anyone offers: no table for them.
constexpr std::int64_t kMostQuarters = 4000;

// Drops the sign and the thousands mark, which only tell the side: -1004 and 4 both give 4.
std::int64_t HandicapMagnitude(std::int64_t selection) {
    std::int64_t m = std::llabs(selection);
    return m > 1000 ? m - 1000 : m;
}

std::pair<std::int64_t, std::int64_t> HandicapLines(int sport, std::int64_t magnitude) {
    if (sport == kBasketball) {
        return {2 * (magnitude - 1), 2 * (magnitude - 1)};
    }
    return QuarterLines(magnitude);
}

// Whole goals from quarters, rounded down and up.
std::int64_t FloorGoals(std::int64_t quarters) {
    // Integer division truncates toward zero, so negatives are floored by hand: -2 quarters gives
    // -((2 + 3) / 4) = -1.
    return quarters >= 0 ? quarters / 4 : -((-quarters + 3) / 4);
}
std::int64_t CeilGoals(std::int64_t quarters) {
    return -FloorGoals(-quarters);
}

// Groups the results of the values lo .. hi into rows of equal results.
template <class ResultOf>
std::vector<OutcomeRow> Rows(int lo, int hi, ResultOf resultOf) {
    std::vector<OutcomeRow> rows;
    for (int value = lo; value <= hi; ++value) {
        const int result = resultOf(value);
        if (!rows.empty() && rows.back().result == result) {
            rows.back().to = value;
        } else {
            rows.push_back({value, value, result});
        }
    }
    if (!rows.empty()) {
        // The top row also stands for every value above hi; a caller that needs an open bottom
        // sets it itself.
        rows.back().to = OutcomeRow::kOpen;
    }
    return rows;
}

}  // namespace

std::pair<std::int64_t, std::int64_t> QuarterLines(std::int64_t magnitude) {
    if (magnitude % 2 == 1) {
        return {magnitude - 1, magnitude - 1};
    }
    // An even m gives a split line: m = 6 gives (4, 6), one goal and one and a half.
    return {magnitude - 2, magnitude};
}

int LineResult(std::int64_t value, std::int64_t line1, std::int64_t line2) {
    auto one = [&](std::int64_t line) { return value > line ? 1 : (value < line ? -1 : 0); };
    const int a = one(line1);
    if (line1 == line2) {
        return a > 0 ? kSettleWin : (a < 0 ? kSettleLose : kSettlePush);
    }
    // Each half counts once: lines (2, 4) with value 4 give 1 + 0 = 1, a half win, and value 0
    // gives -2, a loss.
    switch (a + one(line2)) {
        case 2:
            return kSettleWin;
        case 1:
            return kSettleHalfWin;
        case -1:
            return kSettleHalfLose;
        case -2:
            return kSettleLose;
        default:
            return kSettlePush;
    }
}

bool HandicapPickIsHome(std::int64_t selection) {
    return (selection > 0 && selection <= 1000) || selection < -1000;
}

int HandicapResult(int sport, std::int64_t selection, int homeScore, int awayScore) {
    const auto lines = HandicapLines(sport, HandicapMagnitude(selection));
    // The picked side's margin in quarters, so it compares directly with the lines: a 2 : 1 result
    // with the home side picked gives 4.
    const std::int64_t margin =
        4 * static_cast<std::int64_t>(HandicapPickIsHome(selection) ? homeScore - awayScore
                                                                    : awayScore - homeScore);
    // A positive code gives the handicap, a negative one receives it.
    if (selection > 0) {
        return LineResult(margin, lines.first, lines.second);
    }
    // Receiving negates the lines: code -4 (away, lines -2 and -4) at 1 : 1 puts margin 0 above
    // both, a win.
    return LineResult(margin, -lines.first, -lines.second);
}

int OverUnderResult(std::int64_t selection, int total) {
    const auto lines = QuarterLines(std::llabs(selection));
    const std::int64_t quarters = 4 * static_cast<std::int64_t>(total);
    if (selection > 0) {
        return LineResult(quarters, lines.first, lines.second);
    }
    return LineResult(-quarters, -lines.first, -lines.second);
}

std::int64_t PayoutFactor(int result, std::int64_t oddsThousandths) {
    switch (result) {
        case kSettleWin:
            return 1000 + oddsThousandths;
        case kSettleHalfWin:
            return 1000 + oddsThousandths / 2;
        case kSettlePush:
            return 1000;
        case kSettleHalfLose:
            return 500;
        default:
            return 0;
    }
}

std::int64_t PayoutCents(std::int64_t stakeCents, int result, std::int64_t oddsThousandths) {
    // Truncating division: 1000 cents at odds 850 with a half win pay 1000 * 1425 / 1000 = 1425
    // cents.
    return stakeCents * PayoutFactor(result, oddsThousandths) / 1000;
}

std::int64_t NetCents(int stake, int result, std::int64_t oddsThousandths) {
    const std::int64_t cents = 100 * static_cast<std::int64_t>(stake);
    // A stake of 10 lost gives 0 - 1000 = -1000 cents; a win at odds 900 gives 1900 - 1000 = 900.
    return PayoutCents(cents, result, oddsThousandths) - cents;
}

std::u16string PotentialReturnText(double yuan) {
    return Format("可赢 %.2f 元", yuan);
}

std::u16string PotentialReturnText(int stake, std::int64_t oddsThousandths) {
    return PotentialReturnText(static_cast<double>(NetCents(stake, kSettleWin, oddsThousandths)) /
                               100.0);
}

bool HasSplitLine(int sport, int betKind, std::int64_t selection) {
    std::int64_t m = 0;
    // Kind 0 is a handicap and drops the thousands mark; kinds 3 and 6 keep the plain magnitude.
    // Code 4 is split, code 5 is not.
    if (betKind == 0) {
        if (sport == kBasketball) {
            return false;
        }
        m = HandicapMagnitude(selection);
    } else if (betKind == 3 || betKind == 6) {
        m = std::llabs(selection);
    } else {
        return false;
    }
    return m > 0 && m % 2 == 0;
}

std::vector<OutcomeRow> HandicapOutcomes(int sport, std::int64_t selection) {
    if (selection == 0) {
        return {};
    }
    auto lines = HandicapLines(sport, HandicapMagnitude(selection));
    if (selection < 0) {
        // Negating reverses the order of the lines, so the swap keeps first as the lower line for
        // the range below.
        lines = {-lines.second, -lines.first};
    }
    if (std::llabs(lines.first) > kMostQuarters || std::llabs(lines.second) > kMostQuarters) {
        return {};
    }
    // One goal either side of the lines: beyond them nothing changes any more.
    const auto lo = static_cast<int>(FloorGoals(lines.first) - 1);
    const auto hi = static_cast<int>(CeilGoals(lines.second) + 1);
    const bool home = HandicapPickIsHome(selection);
    std::vector<OutcomeRow> rows = Rows(lo, hi, [&](int margin) {
        const int own = std::max(margin, 0);
        const int other = std::max(-margin, 0);
        return home ? HandicapResult(sport, selection, own, other)
                    : HandicapResult(sport, selection, other, own);
    });
    if (!rows.empty()) {
        rows.front().from = -OutcomeRow::kOpen;
    }
    return rows;
}

std::vector<OutcomeRow> OverUnderOutcomes(std::int64_t selection) {
    if (selection == 0) {
        return {};
    }
    const auto lines = QuarterLines(std::llabs(selection));
    if (lines.second > kMostQuarters) {
        return {};
    }
    const auto hi = static_cast<int>(CeilGoals(lines.second) + 1);
    return Rows(0, hi, [&](int total) { return OverUnderResult(selection, total); });
}

}  // namespace ludora
