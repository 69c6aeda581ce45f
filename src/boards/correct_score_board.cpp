/*
 * Builds the correct-score board. Each parsed match line becomes a row showing the kick-off and
 * both teams. A row's more button finds its match again through ClickedMatch and opens the
 * correct-score dialog, which is given only the match id and a "home vs away" title.
 */
#include "boards/correct_score_board.h"

#include "betentry/correct_score_dlg.h"
#include "ui/notify_map.h"

namespace ludora {

bool CPKBFP::ParseReply(std::u16string_view reply, std::u16string& error) {
    // The empty last argument gives the parse no odds reader, so a match keeps only its match-line
    // fields.
    return ParseMatchLines(reply, error, {});
}

void CPKBFP::BuildList() {
    BuildSections(u"UIListBFPItem.xml", [](CControlUI* row, const MatchOdds& match) {
        SetRowText(row, u"lblTime", match.startTime);
        SetRowText(row, u"lblHome", match.homeName);
        SetRowText(row, u"lblAway", match.awayName);
    });
}

void CPKBFP::Notify(TNotifyUI& msg) {
    if (OnExpandClick(msg)) {
        return;
    }
    static const ClickMap<CPKBFP> kClicks{
        {u"btnMore", [](CPKBFP& b, TNotifyUI& m) { b.OpenScores(m); }},
    };
    kClicks.Dispatch(*this, msg);
}

// ClickedMatch yields nothing when the click cannot be traced to a match, and then no dialog
// opens.
void CPKBFP::OpenScores(const TNotifyUI& click) const {
    // No login check: a guest may look at the odds; the dialog refuses the bet.
    const std::optional<MatchOdds> match = ClickedMatch(click);
    if (!match) {
        return;
    }
    CSelectPKBFPDlg dlg;
    dlg.m_matchId = match->matchId;
    dlg.m_matchTitle = match->homeName + u" vs " + match->awayName;
    RunDialog(dlg, m_hOwner, u"投注");
}

}  // namespace ludora
