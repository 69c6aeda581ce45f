#include "boards/single_bet_dlg.h"

#include "access/request.h"
#include "base/text.h"
#include "domain/amounts.h"
#include "domain/validation.h"
#include "net/protocol.h"
#include "net/request_catalogue.h"
#include "net/user_context.h"
#include "ui/message_box.h"
#include "ui/notify_map.h"

namespace ludora {

namespace {

constexpr std::u16string_view kPromptCaption = u"提示";

void SetControlText(CPaintManagerUI& pm, std::u16string_view name, std::u16string_view text) {
    if (CControlUI* c = pm.FindControl(name)) {
        c->SetText(text);
    }
}

}  // namespace

CSingleBetDlg::CSingleBetDlg() : m_strXml(u"UISingleBet.xml") {}

void CSingleBetDlg::Notify(TNotifyUI& msg) {
    if (msg.sType == u"windowinit") {
        SetControlText(m_PaintManager, u"lblMatchInfo", m_matchText);
        SetControlText(m_PaintManager, u"lblChoice", u"您的选择: " + m_choice);
        SetControlText(m_PaintManager, u"lblOdd", u"赔率: " + m_displayedOdds);
    } else {
        static const ClickMap<CSingleBetDlg> kClicks{
            {u"btnCancel", [](CSingleBetDlg& dlg) { dlg.Close(IDCANCEL); }},
            {u"btnConfirm", &CSingleBetDlg::SendBet},
        };
        kClicks.Dispatch(*this, msg);
    }
    WindowImplBase::Notify(msg);
}

std::u16string CSingleBetDlg::BetRequestPath(int amount) const {
    const UserContext& context = UserContext::Get();
    const Credentials user{context.m_userName, context.m_password};
    if (m_mode == kTakeOfferMode) {
        return TakeOfferRequest(user, m_betItemId, amount);
    }
    return SingleBetRequest(user, ZeroPad(m_betItemId, 10), OddsCode(m_netOdds),
                            Format("%06d", amount));
}

void CSingleBetDlg::SendBet() {
    const UserContext& context = UserContext::Get();
    if (context.IsGuest()) {
        MessageBox(GetHWND(), u"游客模式无法进行投注,请登陆", kPromptCaption, MB_OK);
        return;
    }
    std::u16string text;
    if (CControlUI* edit = m_PaintManager.FindControl(u"editAmount")) {
        text = edit->GetText();
    }
    // The pattern bounds the text to six digits, so the value cannot overflow.
    const int amount = Matches(u"^[0-9]{2,6}$", text) ? ToInt(text) : 0;
    if (amount < 10 || amount > 999999) {
        MessageBox(GetHWND(), u"请输入正确的金额", kPromptCaption, MB_ICONEXCLAMATION);
        return;
    }
    if (amount > ToDouble(context.m_balance)) {
        MessageBox(GetHWND(), u"投注彩金不能超过可用金", kPromptCaption, MB_ICONEXCLAMATION);
        return;
    }

    // The server is the one found for the board's window, which owns this dialog.
    const Reply sent = RunUnderWait(GetOwner(), ServerRequest(BetRequestPath(amount)));
    if (sent.Cancelled()) {
        Close(IDCANCEL);
        return;
    }
    if (sent.Failed()) {
        ShowNetworkFailure(GetHWND(), sent);
        return;
    }
    const StatusReply reply = ReadStatusReply(sent.Text());
    if (reply.ok) {
        MessageBox(GetHWND(), reply.text, kPromptCaption, MB_ICONINFORMATION);
        Close(IDOK);
    } else {
        MessageBox(GetHWND(), reply.text, kPromptCaption, MB_ICONEXCLAMATION);
    }
}

}  // namespace ludora
