/*
 * Reads over/under odds into each match's slot map, then turns those slots into rows and bets.
 * ParseReply hands ParseGroups a sport test and a reader. The reader fills slot 0 and slots 18–25
 * from the two odds lines: the over side goes in 18–21 and the under side in 22–25. BuildList,
 * OddsCells and Bet read the same slot numbers back, so all four must stay in step.
 */
#include "boards/over_under_board.h"

#include "domain/bet_text.h"
#include "ui/notify_map.h"

namespace ludora {

// Any filter other than football or basketball gives an empty kind, and keepsSport in ParseReply
// rejects every sport for such a filter.
std::u16string_view CPKDXQ::BetKind() const {
    switch (m_sportFilter) {
        case kSportFootball:
            return u"3";
        case kSportBasketball:
            return u"6";
        default:
            return {};
    }
}

bool CPKDXQ::ParseReply(std::u16string_view reply, std::u16string& error) {
    const std::u16string_view kind = BetKind();
    // Sport code "9" is basketball. A football board keeps every other code, a basketball board
    // keeps only "9", and any other filter keeps none.
    const auto keepsSport = [this](std::u16string_view sport) {
        return m_sportFilter == kSportFootball     ? sport != u"9"
               : m_sportFilter == kSportBasketball ? sport == u"9"
                                                   : false;
    };
    const auto read = [kind](const LineFields& v, const std::vector<LineFields>& odds,
                             MatchOdds& match) {
        const LineFields& u = odds[0];
        const LineFields& w = odds[1];
        // Both odds lines need at least 10 fields, the match line's id in field 0 and the board's
        // kind in field 1. Otherwise the match is dropped.
        if (u.size() < 10 || w.size() < 10 || u[0] != v[0] || w[0] != v[0] || u[1] != kind ||
            w[1] != kind) {
            return false;
        }
        // Field 4 values of "2.5" then "-2.5" make the first line X (over); "-2.5" then "2.5" make
        // the second line X.
        const bool uIsOver = !u[4].starts_with(u"-");
        const LineFields& x = uIsOver ? u : w;
        const LineFields& y = uIsOver ? w : u;
        TwoWayOdds adjusted = AdjustTwoWay(x[5], y[5], x[6]);
        OddsSlots& slots = match.oddsSlots;
        // Nine slots are filled per match. They go in ascending slot order, so each emplace
        // appends without moving the array.
        slots.reserve(9);
        // Slot 0 holds the kind. Slots 18–21 hold the over side's field 4, field 3, net odds and
        // shown odds; slots 22–25 hold the same for the under side.
        slots.emplace(0, x[1]);
        slots.emplace(18, x[4]);
        slots.emplace(19, x[3]);
        slots.emplace(20, std::move(adjusted.xNet));
        slots.emplace(21, std::move(adjusted.xShown));
        slots.emplace(22, y[4]);
        slots.emplace(23, y[3]);
        slots.emplace(24, std::move(adjusted.yNet));
        slots.emplace(25, std::move(adjusted.yShown));
        return true;
    };
    return ParseGroups(reply, error, 3, keepsSport, read);
}

std::u16string CPKDXQ::LineOf(const MatchOdds& match) {
    // The row label and the bet text of both sides use the over side's field 4 from slot 18.
    return LineText(match.Slot(18), false);
}

std::span<const OddsCell> CPKDXQ::OddsCells() const {
    static constexpr OddsCell kCells[] = {
        {u"btnBigOdd", 21},
        {u"btnSmallOdd", 25},
        {u"lblPosition", 18, SlotValue::OverUnderLine},
    };
    return kCells;
}

void CPKDXQ::BuildList() {
    BuildSections(u"UIListDXQItem.xml", [](CControlUI* row, const MatchOdds& match) {
        SetRowText(row, u"lblTime", match.startTime);
        SetRowText(row, u"lblHome", match.homeName);
        SetRowText(row, u"lblPosition", LineOf(match));
        SetRowText(row, u"lblAway", match.awayName);
        // OddsShown takes each side's net and shown slots: 20 and 21 for over, 24 and 25 for
        // under.
        SetRowText(row, u"btnBigOdd", OddsShown(match, 20, 21));
        SetRowText(row, u"btnSmallOdd", OddsShown(match, 24, 25));
    });
}

void CPKDXQ::Notify(TNotifyUI& msg) {
    if (OnExpandClick(msg)) {
        return;
    }
    static const ClickMap<CPKDXQ> kClicks{
        {u"btnBigOdd", [](CPKDXQ& b, TNotifyUI& m) { b.Bet(m, Side::Over); }},
        {u"btnSmallOdd", [](CPKDXQ& b, TNotifyUI& m) { b.Bet(m, Side::Under); }},
    };
    kClicks.Dispatch(*this, msg);
}

void CPKDXQ::Bet(const TNotifyUI& click, Side side) const {
    const std::optional<MatchOdds> match = ClickedMatch(click);
    if (!match || !CheckLoggedIn()) {
        return;
    }
    // Over uses slots 19–21 and under uses 23–25. first - 1 (slot 18 or 22) puts the side's own
    // field 4 into the bet key.
    const int first = side == Side::Over ? 19 : 23;
    // Both sides name the over side's line.
    OpenSingleBet(match->Slot(first), match->Slot(first + 1), match->Slot(first + 2),
                  LineOf(*match) + (side == Side::Over ? u" 大" : u" 小"),
                  match->homeName + u" vs " + match->awayName,
                  {match->sportCode, match->Slot(0), match->Slot(first - 1)}, TwoWayFormat());
}

}  // namespace ludora
