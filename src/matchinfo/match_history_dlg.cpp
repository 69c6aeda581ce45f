/*
 * Runs the match history dialog: five lists of past results, each described by a kLists entry that
 * gives its control name, the request that feeds it, which side the row's team is on, and how many
 * fields a record needs. Window init writes the team names into the labels and fills the two
 * recent-six lists. The tab buttons switch pages and query only the lists that are still empty.
 * Query builds the request for a list's source, and QueryList fills the list through MakeRow,
 * which lays out a record's columns for its source and lets FillHandicapColumns add the handicap,
 * odds and result as seen from the row's team.
 */
#include "matchinfo/match_history_dlg.h"

#include <utility>

#include "base/text.h"
#include "domain/bet_text.h"
#include "domain/dates.h"
#include "matchinfo/list_query.h"
#include "net/request_catalogue.h"
#include "net/user_context.h"
#include "ui/notify_map.h"

namespace ludora {

namespace {

enum class Source { kRecentSix, kRecentThree, kMeetings };

struct ListShape {
    const char16_t* name;
    Source source;
    bool homeTeam;  // the row's team is the home team of the match
    std::size_t neededFields;
};

// Indexed by ListId, so the order of these entries must follow that enumeration's values.
constexpr ListShape kLists[] = {
    {u"listRecent61", Source::kRecentSix, true, 9},
    {u"listRecent62", Source::kRecentSix, false, 9},
    {u"listRecent31", Source::kRecentThree, true, 8},
    {u"listRecent32", Source::kRecentThree, false, 8},
    {u"listMatchHistory", Source::kMeetings, true, 10},
};

// Where the handicap columns of a record are, by reply.
struct HandicapFields {
    std::size_t value, odds, received, result;
};

// The handicap, odds and result columns. `home` is true when the row's team starts as the
// home side; a received handicap turns the result round to the other side.
void FillHandicapColumns(RowTexts& row, const ReplyFields& r, const HandicapFields& at,
                         bool basketball, bool prefixAway, bool home) {
    std::u16string handicap = HandicapWords(r[at.value], basketball);
    // On an away row the handicap is shown as received.
    if (prefixAway && !home && !handicap.empty()) {
        handicap = u"受让" + handicap;
    }
    // A received handicap adds the prefix again and reads the result from the other side. The
    // doubled prefix is then removed, so an away row that received the handicap shows the plain
    // text.
    if (r[at.received] == u"1" && !handicap.empty()) {
        handicap = u"受让" + handicap;
        home = !home;
    }
    row.push_back(ReplaceAll(handicap, u"受让受让", u""));
    const double odds = ToDouble(r[at.odds]);
    // With zero odds the odds and result columns stay empty, so the row keeps the same column
    // count as the others.
    if (odds == 0.0) {
        row.emplace_back();
        row.emplace_back();
        return;
    }
    row.push_back(Format("%.3f", odds));
    // Carriage returns and line feeds are stripped before the code is looked up.
    const std::u16string code = ReplaceAll(ReplaceAll(r[at.result], u"\r", u""), u"\n", u"");
    row.push_back(ResultWord(code, home));
}

RowTexts MakeRow(const ReplyFields& r, const ListShape& shape, const MatchTeams& match) {
    const bool basketball = match.sportCode == u"9";
    const std::u16string& team = shape.homeTeam ? match.homeName : match.awayName;
    RowTexts row{DateTimeText(r[0], false)};
    bool home = true;
    switch (shape.source) {
        case Source::kRecentSix:
            // Field 1 is "1" when the team played at home; the home side is always written first,
            // in the names and in the score.
            home = r[1] == u"1";
            if (home) {
                row.push_back(team + u" vs " + r.Text(3));
                row.push_back(r.Text(2) + u" : " + r.Text(4));
            } else {
                row.push_back(r.Text(3) + u" vs " + team);
                row.push_back(r.Text(4) + u" : " + r.Text(2));
            }
            FillHandicapColumns(row, r, {5, 6, 7, 8}, basketball, true, home);
            break;
        case Source::kRecentThree:
            // Recent-three lists hold the home team's home games and the away team's away games,
            // so the side follows the list.
            home = shape.homeTeam;
            if (home) {
                row.push_back(match.homeName + u" vs " + r.Text(2));
                row.push_back(r.Text(1) + u" : " + r.Text(3));
            } else {
                row.push_back(r.Text(2) + u" vs " + match.awayName);
                row.push_back(r.Text(3) + u" : " + r.Text(1));
            }
            FillHandicapColumns(row, r, {4, 5, 6, 7}, basketball, true, home);
            break;
        case Source::kMeetings:
            row.push_back(r.Text(1) + u" vs " + r.Text(3));
            row.push_back(r.Text(2) + u" : " + r.Text(4));
            // Meetings show both teams as recorded, with the handicap fields in another order and
            // the result read from the recorded home side.
            FillHandicapColumns(row, r, {7, 5, 8, 9}, basketball, false, true);
            break;
    }
    return row;
}

}  // namespace

std::size_t MatchHistoryFields(CMatchHistoryDlg::ListId id) {
    return kLists[id].neededFields;
}

RowTexts MatchHistoryRow(CMatchHistoryDlg::ListId id, const ReplyFields& record,
                         const MatchTeams& match) {
    return MakeRow(record, kLists[id], match);
}

CMatchHistoryDlg::CMatchHistoryDlg(MatchTeams match)
    : m_strXml(u"UIMatchHistory.xml"), m_match(std::move(match)) {}

void CMatchHistoryDlg::Notify(TNotifyUI& msg) {
    if (msg.sType == u"windowinit") {
        const std::pair<const char16_t*, std::u16string> labels[] = {
            {u"lblRecent61", m_match.homeName + u" 近六场比赛成绩"},
            {u"lblRecent62", m_match.awayName + u" 近六场比赛成绩"},
            {u"lblRecent31", m_match.homeName + u" 近三个主场成绩"},
            {u"lblRecent32", m_match.awayName + u" 近三个客场成绩"},
        };
        for (const auto& [name, text] : labels) {
            if (CControlUI* label = m_PaintManager.FindControl(name)) {
                label->SetText(text);
            }
        }
        // Only the first page's two lists load at once; the others load when their tab is first
        // shown.
        Query(kRecent6Home);
        Query(kRecent6Away);
    } else {
        // Built once for every dialog; each entry acts on the dialog it is dispatched for.
        static const ClickMap<CMatchHistoryDlg> kClicks{
            {u"btnRecent6", [](CMatchHistoryDlg& d) { d.ShowPage(0, kRecent6Home, kRecent6Away); }},
            {u"btnRecent3", [](CMatchHistoryDlg& d) { d.ShowPage(1, kRecent3Home, kRecent3Away); }},
            {u"btnMatchHistory", [](CMatchHistoryDlg& d) { d.ShowPage(2, kMeetings, kMeetings); }},
            {u"btnClose", [](CMatchHistoryDlg& d) { d.Close(IDOK); }},
        };
        kClicks.Dispatch(*this, msg);
    }
    // Every message, window init included, still reaches the base class.
    WindowImplBase::Notify(msg);
}

void CMatchHistoryDlg::ShowPage(int page, ListId first, ListId second) {
    if (auto* tabs = dynamic_cast<CTabLayoutUI*>(m_PaintManager.FindControl(u"tabList"))) {
        tabs->SelectItem(page);
    }
    QueryIfEmpty(first);
    // The meetings page passes its one list twice, and it is queried once.
    if (second != first) {
        QueryIfEmpty(second);
    }
}

void CMatchHistoryDlg::QueryIfEmpty(ListId id) {
    auto* list = dynamic_cast<CListUI*>(m_PaintManager.FindControl(kLists[id].name));
    // A list is fetched only while it is empty, so coming back to a tab sends no request, but a
    // list whose reply had no rows is asked for again on the next visit.
    if (list != nullptr && list->GetCount() == 0) {
        Query(id);
    }
}

void CMatchHistoryDlg::Query(ListId id) {
    const ListShape& shape = kLists[id];
    const UserContext& context = UserContext::Get();
    const Credentials user{context.m_userName, context.m_password};
    std::u16string path;
    switch (shape.source) {
        case Source::kRecentSix:
            path = RecentSixRequest(user, m_match.matchId, shape.homeTeam);
            break;
        case Source::kRecentThree:
            path = RecentThreeRequest(user, m_match.matchId, shape.homeTeam);
            break;
        case Source::kMeetings:
            path = MatchHistoryRequest(user, m_match.matchId);
            break;
    }
    // QueryList calls the row maker before it returns, so capturing id and this by reference
    // holds; a missing list control makes it return without sending a request.
    QueryList(GetHWND(), dynamic_cast<CListUI*>(m_PaintManager.FindControl(shape.name)), path,
              MatchHistoryFields(id),
              [&](const ReplyFields& r) { return MatchHistoryRow(id, r, m_match); });
}

}  // namespace ludora
