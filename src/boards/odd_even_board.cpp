/*
 * Reads an odd/even reply with ParseGroups, keeping only basketball groups of three lines. The
 * reader lambda checks both odds lines and stores the odd side in slots 26 to 28 and the even side
 * in slots 29 to 31. BuildList shows each side's odds from slots 27 and 28 or 30 and 31, and the
 * two bet buttons share the names of the odds cells. Notify sends a click on either button to Bet
 * with that side's first slot.
 */
#include "boards/odd_even_board.h"

#include "ui/notify_map.h"

namespace ludora {

bool CPKDSS::ParseReply(std::u16string_view reply, std::u16string& error) {
    // ParseGroups is handed the group size 3, this sport test and the reader below.
    const auto basketball = [](std::u16string_view sport) { return sport == u"9"; };
    const auto read = [](const LineFields& v, const std::vector<LineFields>& odds,
                         MatchOdds& match) {
        const LineFields& u = odds[0];
        const LineFields& w = odds[1];
        if (u.size() < 10 || w.size() < 10 || u[0] != v[0] || w[0] != v[0] || u[1] != u"7" ||
            w[1] != u"7") {
            return false;
        }
        // Any selection other than "1" on the first line makes the second line the odd one.
        const bool uIsOdd = u[4] == u"1";
        const LineFields& x = uIsOdd ? u : w;
        const LineFields& y = uIsOdd ? w : u;
        OddsSlots& slots = match.oddsSlots;
        slots.reserve(7);
        slots.emplace(0, x[1]);
        // Per side there are three slots, e.g. 26, 27 and 28: x[3], the raw odds x[5] and its
        // shown text. Bet passes all three, starting at 26 or 29.
        slots.emplace(26, x[3]);
        slots.emplace(27, x[5]);
        slots.emplace(28, ShownOdds(x[5]));
        slots.emplace(29, y[3]);
        slots.emplace(30, y[5]);
        slots.emplace(31, ShownOdds(y[5]));
        return true;
    };
    return ParseGroups(reply, error, 3, basketball, read);
}

std::span<const OddsCell> CPKDSS::OddsCells() const {
    static constexpr OddsCell kCells[] = {{u"btnDanOdd", 28}, {u"btnShuangOdd", 31}};
    return kCells;
}

void CPKDSS::BuildList() {
    BuildSections(u"UIListDSSItem.xml", [](CControlUI* row, const MatchOdds& match) {
        SetRowText(row, u"lblTime", match.startTime);
        SetRowText(row, u"lblHome", match.homeName);
        SetRowText(row, u"lblAway", match.awayName);
        SetRowText(row, u"btnDanOdd", OddsShown(match, 27, 28));
        SetRowText(row, u"btnShuangOdd", OddsShown(match, 30, 31));
    });
}

void CPKDSS::Notify(TNotifyUI& msg) {
    if (OnExpandClick(msg)) {
        return;
    }
    static const ClickMap<CPKDSS> kClicks{
        {u"btnDanOdd", [](CPKDSS& b, TNotifyUI& m) { b.Bet(m, 26, u"单"); }},
        {u"btnShuangOdd", [](CPKDSS& b, TNotifyUI& m) { b.Bet(m, 29, u"双"); }},
    };
    kClicks.Dispatch(*this, msg);
}

void CPKDSS::Bet(const TNotifyUI& click, int first, std::u16string_view choice) const {
    const std::optional<MatchOdds> match = ClickedMatch(click);
    if (!match || !CheckLoggedIn()) {
        return;
    }
    // The bet carries the row's choice text and a "home vs away" title, with an empty third
    // argument.
    OpenSingleBet(match->Slot(first), match->Slot(first + 1), match->Slot(first + 2), choice,
                  match->homeName + u" vs " + match->awayName, {}, TwoWayFormat());
}

}  // namespace ludora
