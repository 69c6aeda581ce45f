// The match history dialog (历史战绩): the recent handicap record of the two teams of a match,
// their last three home / away matches and their earlier meetings, one tabbed page each.
#pragma once

#include <string>

#include "matchinfo/list_query.h"
#include "ui/window.h"

namespace ludora {

// The fields of a board's match the history dialogs read. The dialog keeps a copy: the board
// may replace its matches while the dialog's modal loop runs.
struct MatchTeams {
    std::u16string matchId;    // field 0
    std::u16string sportCode;  // field 1, "9" for basketball
    std::u16string homeName;   // field 5
    std::u16string awayName;   // field 6
};

class CMatchHistoryDlg : public WindowImplBase {
public:
    // The five lists, in the order of their pages.
    enum ListId { kRecent6Home, kRecent6Away, kRecent3Home, kRecent3Away, kMeetings };

    explicit CMatchHistoryDlg(MatchTeams match);

    std::u16string GetSkinFile() override { return m_strXml; }
    LPCTSTR GetWindowClassName() const override { return u"CMatchHistoryDlg"; }
    void Notify(TNotifyUI& msg) override;

private:
    void ShowPage(int page, ListId first, ListId second);
    // Empties the list and fills it from the server.
    void Query(ListId id);
    void QueryIfEmpty(ListId id);

    std::u16string m_strXml;
    MatchTeams m_match;
};

// How a list reads its reply: the fields every record needs, and the row of one record for
// the teams of `match`.
std::size_t MatchHistoryFields(CMatchHistoryDlg::ListId id);
RowTexts MatchHistoryRow(CMatchHistoryDlg::ListId id, const ReplyFields& record,
                         const MatchTeams& match);

}  // namespace ludora
