/*
 * Connects the outright board to the shared board machinery. Parsing goes through the base
 * match-line reader, filtered by the board's event name, and each row shows only the start time
 * and home name. A click on the row's button opens the outright bet dialog for that market,
 * passing it the market id and title.
 */
#include "boards/outright_board.h"

#include "betentry/outright_bet_dlg.h"
#include "ui/notify_map.h"

namespace ludora {

bool CPKGJ::ParseReply(std::u16string_view reply, std::u16string& error) {
    return ParseMatchLines(reply, error, EventName());
}

void CPKGJ::BuildList() {
    BuildSections(u"UIListGJZSItem.xml", [](CControlUI* row, const MatchOdds& match) {
        SetRowText(row, u"lblTime", match.startTime);
        SetRowText(row, u"lblHome", match.homeName);
    });
}

void CPKGJ::Notify(TNotifyUI& msg) {
    if (OnExpandClick(msg)) {
        return;
    }
    static const ClickMap<CPKGJ> kClicks{
        {u"btnMore", [](CPKGJ& b, TNotifyUI& m) { b.OpenMarket(m); }},
    };
    kClicks.Dispatch(*this, msg);
}

void CPKGJ::OpenMarket(const TNotifyUI& click) const {
    // No login check: the dialog checks it before a bet.
    const std::optional<MatchOdds> market = ClickedMatch(click);
    if (!market) {
        return;
    }
    CSelectPKGJZSDlg dlg;
    dlg.m_marketId = market->matchId;
    dlg.m_marketTitle = market->homeName;
    RunDialog(dlg, m_hOwner, u"投注");
}

}  // namespace ludora
