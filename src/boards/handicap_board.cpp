/*
 * Reads a handicap reply one match at a time. The match line and the lines that follow with the
 * same id form a group. Groups of exactly three lines, of a kept sport and a selected event,
 * become a MatchOdds with slots 0 to 8 through MakeHandicapMatch and are filed under their start
 * date. BuildList writes the odds and the handicap in words into each row. Notify routes each
 * button to a bet, history or trend handler, and every handler first resolves the clicked row back
 * to its match.
 */
#include "boards/handicap_board.h"

#include "base/text.h"
#include "domain/bet_text.h"
#include "domain/dates.h"
#include "matchinfo/match_history_dlg.h"
#include "matchinfo/odd_history_chart_dlg.h"
#include "net/protocol.h"
#include "ui/container.h"
#include "ui/notify_map.h"

namespace ludora {

namespace {

// The sport code compared with match.sportCode to choose basketball points over football goals in
// the handicap words.
constexpr char16_t kBasketball[] = u"9";
// The handicap words are navy; a received handicap stands out in red.
constexpr std::u16string_view kGivenColour = u"#FF12355B";
constexpr std::u16string_view kReceivedColour = u"#FFD93025";

}  // namespace

bool CPKRQP::KeepsSport(std::u16string_view sportCode) const {
    return SportKept(m_sportFilter, sportCode);
}

bool CPKRQP::ParseReply(std::u16string_view reply, std::u16string& error) {
    std::vector<std::u16string_view> lines;
    if (!CheckReply(reply, lines, error)) {
        return false;
    }
    StartTimes startTimes;
    std::size_t i = 1;
    while (i + 2 < lines.size()) {
        const LineFields v = SplitLine(lines[i]);
        // A short match line sets the error yet returns true, so the matches filed so far stay and
        // the parse stops.
        if (v.size() < 9) {
            error = kBadFormatText;
            return true;
        }
        // The lines that start with the match id and "|".
        const std::u16string_view id = v[0];
        std::size_t group = 1;
        // The length test comes before indexing, and the '|' test stops id "12" from taking in a
        // line of id "123|...".
        while (i + group < lines.size() && lines[i + group].size() > id.size() &&
               lines[i + group][id.size()] == u'|' && lines[i + group].starts_with(id)) {
            ++group;
        }
        const std::size_t first = i;
        // i moves past the whole group before any filter, so a skipped group's odds lines are
        // never read as match lines.
        i += group;
        if (group != 3 || !KeepsSport(v[1])) {
            continue;
        }
        // The event is recorded even when it is not selected, but only for three-line groups of a
        // kept sport.
        AddEventName(v[2]);
        if (!IsEventSelected(v[2])) {
            continue;
        }
        // The flag is set once a group passes the sport and event filters, even if
        // MakeHandicapMatch then rejects it.
        m_matched = 1;
        const LineFields u = SplitLine(lines[first + 1]);
        const LineFields w = SplitLine(lines[first + 2]);
        MatchOdds match;
        const DateAndTime* start = MakeHandicapMatch(v, u, w, startTimes, match);
        if (start == nullptr) {
            continue;
        }
        FileMatch(start->date, std::move(match));
    }
    return true;
}

const DateAndTime* CPKRQP::MakeHandicapMatch(const LineFields& v, const LineFields& u,
                                             const LineFields& w, StartTimes& startTimes,
                                             MatchOdds& match) {
    // Both odds lines must belong to this match and be of kind "0", or the match is dropped.
    if (u.size() < 10 || w.size() < 10 || u[0] != v[0] || w[0] != v[0] || u[1] != u"0" ||
        w[1] != u"0") {
        return nullptr;
    }
    const DateAndTime& start = startTimes.Get(v[3]);
    const int h = ReplyInt(u[4]);
    // The side is found from u's handicap code h. For example, h = 250 makes u home, h = 1250
    // makes w home, and h = -1250 makes u home.
    const bool uIsHome = (h > 0 && h <= 1000) || h < -1000;
    const LineFields& x = uIsHome ? u : w;
    const LineFields& y = uIsHome ? w : u;

    match.matchId = v[0];
    match.sportCode = v[1];
    match.eventName = v[2];
    match.startTime = start.time;
    match.startTimeAgain = start.time;
    match.homeName = v[5];
    if (v[7] == u"1") {
        match.homeName += u"(中)";
    }
    match.awayName = v[6];
    TwoWayOdds odds = AdjustTwoWay(x[5], y[5], x[6]);
    // Slot layout: 0 is the kind, 1 the home line's handicap code, 2 is x[3], 3 and 4 the home net
    // and shown odds, 5 the away line's code, 6 is y[3], and 7 and 8 the away odds. Bet reads the
    // side's code at first - 1, then three slots from first.
    OddsSlots& slots = match.oddsSlots;
    slots.reserve(9);
    slots.emplace(0, x[1]);
    slots.emplace(1, x[4]);
    slots.emplace(2, x[3]);
    slots.emplace(3, std::move(odds.xNet));
    slots.emplace(4, std::move(odds.xShown));
    slots.emplace(5, y[4]);
    slots.emplace(6, y[3]);
    slots.emplace(7, std::move(odds.yNet));
    slots.emplace(8, std::move(odds.yShown));
    // The pointer is the reference startTimes.Get returned, so ParseReply uses it only while
    // startTimes lives.
    return &start;
}

std::u16string CPKRQP::HandicapText(const MatchOdds& match) {
    // Slot 1 holds the home line's handicap code, which is turned into words by sport.
    const std::u16string code = match.Slot(1);
    return match.sportCode == kBasketball ? BasketballHandicapText(code)
                                          : FootballHandicapText(code);
}

std::u16string CPKRQP::MatchText(const MatchOdds& match) {
    std::u16string text = match.homeName + u" 对 " + match.awayName;
    text += match.sportCode == kBasketball ? u" 的让分为 " : u" 的让球为 ";
    text += HandicapText(match);
    return text;
}

std::span<const OddsCell> CPKRQP::HandicapCells() {
    // The odds cells point at the shown slots 4 and 8. The handicap cell's code is compared as a
    // HandicapLine, so a change of side-flag alone does not count as a move.
    static constexpr OddsCell kCells[] = {
        {u"lblHomeOdd", 4},
        {u"lblAwayOdd", 8},
        {u"lblPosition", 1, SlotValue::HandicapLine},
    };
    return kCells;
}

void CPKRQP::BuildList() {
    BuildSections(u"UIListRQPItem.xml", [](CControlUI* row, const MatchOdds& match) {
        SetRowText(row, u"lblTime", match.startTime);
        SetRowText(row, u"lblHome", match.homeName);
        SetRowText(row, u"lblHomeOdd", OddsShown(match, 3, 4));
        SetRowText(row, u"lblAway", match.awayName);
        SetRowText(row, u"lblAwayOdd", OddsShown(match, 7, 8));
        const std::u16string handicap = HandicapText(match);
        // A row that is not a container keeps its handicap label unset.
        if (auto* container = dynamic_cast<CContainerUI*>(row)) {
            if (CControlUI* position = container->FindSubControl(u"lblPosition")) {
                position->SetText(handicap);
                position->SetAttribute(
                    u"textcolor", handicap.starts_with(u"受让") ? kReceivedColour : kGivenColour);
            }
        }
    });
}

void CPKRQP::Notify(TNotifyUI& msg) {
    if (OnExpandClick(msg)) {
        return;
    }
    // Built once on the first call and shared by every board. Each handler gets the board it acts
    // on by reference.
    static const ClickMap<CPKRQP> kClicks{
        {u"btnBetHome", [](CPKRQP& b, TNotifyUI& m) { b.Bet(m, Side::Home); }},
        {u"btnBetAway", [](CPKRQP& b, TNotifyUI& m) { b.Bet(m, Side::Away); }},
        {u"btnHistory", &CPKRQP::OpenHistory},
        {u"btnTrend", &CPKRQP::OpenTrend},
    };
    kClicks.Dispatch(*this, msg);
}

void CPKRQP::OpenHistory(const TNotifyUI& click) const {
    const std::optional<MatchOdds> match = ClickedMatch(click);
    if (!match) {
        return;
    }
    CMatchHistoryDlg dlg({match->matchId, match->sportCode, match->homeName, match->awayName});
    RunDialog(dlg, m_hOwner, u"历史战绩");
}

void CPKRQP::OpenTrend(const TNotifyUI& click) const {
    const std::optional<MatchOdds> match = ClickedMatch(click);
    if (!match) {
        return;
    }
    COddHistoryChartDlg dlg;
    dlg.m_matchId = match->matchId;
    // "0" is the kind of the handicap odds lines the board reads.
    dlg.m_betKind = u"0";
    dlg.m_homeName = match->homeName;
    dlg.m_sportCode = match->sportCode;
    RunDialog(dlg, m_hOwner, u"走势");
}

void CPKRQP::Bet(const TNotifyUI& click, Side side) const {
    const std::optional<MatchOdds> match = ClickedMatch(click);
    if (!match || !CheckLoggedIn()) {
        return;
    }
    // Home bets use slots 1 to 4 and away bets slots 5 to 8. The slot at first - 1 is that side's
    // handicap code.
    const int first = side == Side::Home ? 2 : 6;
    OpenSingleBet(match->Slot(first), match->Slot(first + 1), match->Slot(first + 2),
                  side == Side::Home ? match->homeName : match->awayName, MatchText(*match),
                  {match->sportCode, u"0", match->Slot(first - 1)}, TwoWayFormat());
}

}  // namespace ludora
