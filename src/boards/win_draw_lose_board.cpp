/*
 * Parses the win/draw/lose board's reply into odds slots for each match, lays out one row per
 * match, and turns a click on an odds button into a single bet. Slots 9, 12 and 15 start the home
 * win, draw and home loss triples: bet item id, displayed odds, net odds. The row buttons and
 * OddsCells read the middle slot of each triple. Bet hands all three slots of the chosen triple to
 * OpenSingleBet.
 */
#include "boards/win_draw_lose_board.h"

#include "ui/notify_map.h"

namespace ludora {

bool CPKSPF::ParseReply(std::u16string_view reply, std::u16string& error) {
    const auto everySport = [](std::u16string_view) { return true; };
    const auto read = [](const LineFields& v, const std::vector<LineFields>& odds,
                         MatchOdds& match) {
        OddsSlots& slots = match.oddsSlots;
        slots.reserve(10);
        slots.emplace(0, u"1");
        for (const LineFields& line : odds) {
            // Only lines of this match are read: the first field must equal the match line's and
            // the kind must be "1", with at least ten fields so that indexes 0 to 5 exist.
            if (line.size() < 10 || line[0] != v[0] || line[1] != u"1") {
                continue;
            }
            int first = 0;
            // Any other selection, such as the double-chance codes 3, 5 and 6, is skipped rather
            // than given slots.
            if (line[4] == u"1") {
                first = 9;
            } else if (line[4] == u"2") {
                first = 12;
            } else if (line[4] == u"4") {
                first = 15;
            } else {
                continue;
            }
            // The displayed odds come before the net odds in these slots.
            slots.emplace(first, line[3]);
            slots.emplace(first + 1, ShownOdds(line[5]));
            slots.emplace(first + 2, line[5]);
        }
        // False for a match lacking any outcome, e.g. lines for selections "1" and "2" but none
        // for "4"; the parser then drops that match.
        return slots.contains(9) && slots.contains(12) && slots.contains(15);
    };
    // Seven lines per group, and the sport filter accepts every sport text.
    return ParseGroups(reply, error, 7, everySport, read);
}

std::span<const OddsCell> CPKSPF::OddsCells() const {
    static constexpr OddsCell kCells[] = {
        {u"btnHomeWin", 10}, {u"btnDraw", 13}, {u"btnAwayWin", 16}};
    return kCells;
}

void CPKSPF::BuildList() {
    BuildSections(u"UIListSPFItem.xml", [](CControlUI* row, const MatchOdds& match) {
        SetRowText(row, u"lblTime", match.startTime);
        SetRowText(row, u"lblHome", match.homeName);
        SetRowText(row, u"lblAway", match.awayName);
        SetRowText(row, u"btnHomeWin", match.Slot(10));
        SetRowText(row, u"btnDraw", match.Slot(13));
        SetRowText(row, u"btnAwayWin", match.Slot(16));
    });
}

void CPKSPF::Notify(TNotifyUI& msg) {
    // Expand clicks are handled first and end here, so they never reach the bet dispatch.
    if (OnExpandClick(msg)) {
        return;
    }
    // Every selection names the home team: " 负" after it is the away win.
    static const ClickMap<CPKSPF> kClicks{
        {u"btnHomeWin", [](CPKSPF& b, TNotifyUI& m) { b.Bet(m, 9, u" 胜"); }},
        {u"btnDraw", [](CPKSPF& b, TNotifyUI& m) { b.Bet(m, 12, u" 平"); }},
        {u"btnAwayWin", [](CPKSPF& b, TNotifyUI& m) { b.Bet(m, 15, u" 负"); }},
    };
    kClicks.Dispatch(*this, msg);
}

void CPKSPF::Bet(const TNotifyUI& click, int first, std::u16string_view word) const {
    const std::optional<MatchOdds> match = ClickedMatch(click);
    // The login check runs only once a match row was found for the click; otherwise nothing opens.
    if (!match || !CheckLoggedIn()) {
        return;
    }
    // Bet item id, net odds (the third slot), displayed odds (the second).
    OpenSingleBet(match->Slot(first), match->Slot(first + 2), match->Slot(first + 1),
                  match->homeName + std::u16string(word),
                  match->homeName + u" vs " + match->awayName);
}

}  // namespace ludora
