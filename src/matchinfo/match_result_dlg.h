// The match results dialog (赛事查询): finished matches over a date range, the coming matches
// and the outright and index results over a date range, one tabbed page and list each.
#pragma once

#include <string>

#include "matchinfo/list_query.h"
#include "ui/window.h"

namespace ludora {

class CMatchResultDlg : public WindowImplBase {
public:
    // The pages of "tabList".
    enum Page { kResults = 0, kForecast = 1, kOutrightResults = 2 };

    CMatchResultDlg();

    std::u16string GetSkinFile() override { return m_strXml; }
    LPCTSTR GetWindowClassName() const override { return u"CMatchResultDlg"; }
    void Notify(TNotifyUI& msg) override;

    // Empties the page's list and fills it from the server again.
    void Query(Page page);

private:
    void ShowPage(Page page);

    std::u16string m_strXml;
};

// How a page reads its reply: the fields every record needs, and the row of one record.
std::size_t MatchResultFields(CMatchResultDlg::Page page);
RowTexts MatchResultRow(CMatchResultDlg::Page page, const ReplyFields& record);

}  // namespace ludora
