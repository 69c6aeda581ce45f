/*
 * Loads the correct-score odds of one match when the window opens, shows each score on an option
 * control of its own and sends a single bet on the option picked. ParseScoreOdds turns the reply
 * into ScoreOdds, ShowScores fills the options and m_scores, and ShowReturn and PlaceBet read
 * m_scores back by score code. The opener must set m_matchId and m_matchTitle before the window
 * initialises, because both are read on "windowinit".
 */
#include "betentry/correct_score_dlg.h"

#include "access/request.h"
#include "base/text.h"
#include "betentry/stake.h"
#include "domain/amounts.h"
#include "domain/bet_text.h"
#include "net/protocol.h"
#include "net/request_catalogue.h"
#include "net/user_context.h"
#include "ui/controls.h"
#include "ui/message_box.h"
#include "ui/notify_map.h"

namespace ludora {

namespace {

constexpr std::u16string_view kPromptCaption = u"提示";

Credentials CurrentUser() {
    const UserContext& context = UserContext::Get();
    return {context.m_userName, context.m_password};
}

}  // namespace

// Scores are cleared on entry, so every false return leaves the vector empty. The first reply line
// is the status line, so records start at index 1.
bool ParseScoreOdds(std::u16string_view reply, std::u16string_view matchId,
                    std::vector<ScoreOdds>& scores, std::u16string& error) {
    scores.clear();
    const auto lines = ReplyLines(reply, error);
    if (!lines) {
        return false;
    }
    for (std::size_t i = 1; i < lines->size(); ++i) {
        const ReplyFields fields = Split((*lines)[i], u'|');
        if (fields[0] != matchId || fields.size() < 6 || fields[1] != u"2") {
            continue;
        }
        ScoreOdds score;
        std::u16string name;
        // A code that CorrectScoreText rejects fails the whole reply, not just its line: the
        // scores gathered so far are dropped and the error text is left empty.
        if (!CorrectScoreText(fields[3], name)) {
            scores.clear();
            error.clear();
            return false;
        }
        score.code = fields[3];
        score.betItemId = fields[2];
        score.netOdds = fields[4];
        score.shownOdds = DisplayedOdds(fields[4]);
        score.text = name + u" (" + score.shownOdds + u")";
        scores.push_back(std::move(score));
    }
    return true;
}

CSelectPKBFPDlg::CSelectPKBFPDlg() : m_strXml(u"UISelectBFP.xml") {}

// On "windowinit" the title is set before the odds request blocks. A message that is not a click
// on the two buttons refreshes the potential return when an option's selection changes or the
// stake edit's text changes. The base class sees every message last.
void CSelectPKBFPDlg::Notify(TNotifyUI& msg) {
    if (msg.sType == u"windowinit") {
        if (CControlUI* title = m_PaintManager.FindControl(u"lblMatchInfo")) {
            title->SetText(m_matchTitle);
        }
        LoadOdds();
    } else {
        static const ClickMap<CSelectPKBFPDlg> kClicks{
            {u"btnCancel", [](CSelectPKBFPDlg& dlg) { dlg.Close(IDCANCEL); }},
            {u"btnConfirm", &CSelectPKBFPDlg::PlaceBet},
        };
        if (!kClicks.Dispatch(*this, msg) &&
            (msg.sType == u"selectchanged" ||
             (msg.sType == u"textchanged" && msg.pSender != nullptr &&
              msg.pSender->GetName() == u"editAmount"))) {
            ShowReturn();
        }
    }
    WindowImplBase::Notify(msg);
}

void CSelectPKBFPDlg::ShowReturn() {
    const CControlUI* edit = m_PaintManager.FindControl(u"editAmount");
    // Without a stake edit no amount is passed, the same as for a text that TypedStake does not
    // accept.
    ShowPotentialReturn(
        m_PaintManager.FindControl(u"lblReturn"),
        edit != nullptr ? TypedStake(edit->GetText()) : std::nullopt,
        FirstSelectedOption(m_PaintManager.FindControl(u"horizontalLayoutContainer")), m_scores);
}

void CSelectPKBFPDlg::LoadOdds() {
    // The match id is sent zero-padded to 10 characters, so "4521" goes out as "0000004521".
    const Reply loaded = RunUnderWait(
        GetOwner(), ServerRequest(CorrectScoreOddsRequest(CurrentUser(), ZeroPad(m_matchId, 10))));
    if (loaded.Cancelled()) {
        return;  // the dialog stays open, without scores
    }
    // A network failure is reported but the dialog stays open. Only a reply that cannot be parsed
    // or shown closes it with kLoadFailed, after a message whose text may be empty.
    if (loaded.Failed()) {
        ShowNetworkFailure(GetHWND(), loaded);
        return;
    }
    std::vector<ScoreOdds> scores;
    std::u16string error;
    if (!ParseScoreOdds(loaded.Text(), m_matchId, scores, error) || !ShowScores(scores, error)) {
        MessageBox(GetHWND(), error, kPromptCaption, MB_ICONEXCLAMATION);
        Close(kLoadFailed);
    }
}

// Options are found by name, "OptionUI" plus the code, such as "OptionUI7". Scores handled before
// a missing option stay visible and stay recorded in m_scores.
bool CSelectPKBFPDlg::ShowScores(const std::vector<ScoreOdds>& scores, std::u16string& error) {
    for (const ScoreOdds& score : scores) {
        CControlUI* option = m_PaintManager.FindControl(u"OptionUI" + score.code);
        if (option == nullptr) {
            error.clear();
            return false;
        }
        option->SetVisible(true);
        option->SetText(score.text);
        option->SetUserData(score.code);
        m_scores[score.code] = {{kEntryBetItemId, score.betItemId},
                                {kEntryNetOdds, score.netOdds},
                                {kEntryShownOdds, score.shownOdds}};
    }
    return true;
}

void CSelectPKBFPDlg::PlaceBet() {
    const std::optional<ChosenBet> bet =
        ReadChosenBet(*this, u"horizontalLayoutContainer", m_scores);
    if (!bet) {
        return;
    }
    const std::u16string path =
        SingleBetRequest(CurrentUser(), bet->betItemId, bet->oddsCode, bet->amount);
    // A refusal or a bet without an answer leaves the dialog open on the stake typed.
    if (SendBet(*this, path, BetRecordList::kUnsettledSingle) == BetOutcome::Accepted) {
        Close(IDOK);
    }
}

}  // namespace ludora
