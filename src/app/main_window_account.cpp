// The main window's account side: balances, the user-information label and the notice ticker
// fed by the heartbeat.
#include "app/main_window.h"

#include "access/request.h"
#include "base/text.h"
#include "net/protocol.h"
#include "net/request_catalogue.h"
#include "records/account_records_dlg.h"
#include "records/bet_record_dlg.h"
#include "ui/controls.h"
#include "ui/message_box.h"

namespace ludora {

namespace {

// Shown or hidden by "btnUserInfo" for the whole run, across main windows.
bool g_userInfoToggle = true;

}  // namespace

// Keeps the header's balance line and the notice ticker up to date. RequestUserInfo sends a
// user-info request in the background. When it completes, OnUserInfo copies two reply fields into
// the context's balance and frozen balance and rewrites the label. OnHeartbeat puts the heartbeat
// reply's third field into "rolltext" and restarts the roll only when that text changed.
// g_userInfoToggle is shared by every main window of the run; ToggleUserInfo flips it. Guests get
// no request, no label and no record dialogs.
void LudoraDlg::RequestUserInfo() {
    if (m_context.IsGuest()) {
        return;
    }
    Request request = ServerRequest(UserInfoRequest({m_context.m_userName, m_context.m_password},
                                                    m_context.m_vendorCode, m_context.m_machineId));
    request.tag = kTagUserInfo;
    // The callback runs only for a completed reply, so a failed or cancelled request leaves the
    // balances shown before.
    RunInBackground(GetHWND(), request, [this](const Reply& reply) {
        if (reply.Completed()) {
            OnUserInfo(reply.Task());
        }
    });
}

void LudoraDlg::OnUserInfo(const HttpTask& task) {
    const std::u16string text = task.ReplyText();
    // A reply that does not read as ok with six fields is ignored, keeping the previous balances.
    LineReply reply = ReadLineReply(text, 6);
    if (!reply.ok) {
        return;
    }
    m_context.m_balance = reply.fields.Text(4);
    m_context.m_frozenBalance = reply.fields.Text(3);
    RefreshUserInfoLabel(true, false);
}

void LudoraDlg::OnHeartbeat(const HttpTask& task) {
    const std::u16string text = task.ReplyText();
    LineReply reply = ReadLineReply(text, 3);
    if (!reply.ok) {
        return;
    }
    auto* roll = static_cast<CRollTextUI*>(m_PaintManager.FindControl(u"rolltext"));
    // An unchanged notice returns here, so the roll already running is left as it is.
    if (roll == nullptr || reply.fields[2] == roll->GetText()) {
        return;
    }
    roll->EndRoll();
    roll->SetText(reply.fields[2]);
    roll->SetTextPadding(RECT{0, 10, 0, 0});
    roll->BeginRoll(ROLLTEXT_LEFT, 50, 60);
}

void LudoraDlg::RefreshUserInfoLabel(bool shown, bool forceVisible) {
    CControlUI* label = m_PaintManager.FindControl(u"lblUserInfo");
    if (label == nullptr) {
        return;
    }
    if (shown && !m_context.IsGuest()) {
        // Only ToggleUserInfo passes forceVisible true; a balance update rewrites the text but
        // leaves a hidden label hidden.
        if (forceVisible) {
            label->SetVisible(true);
        }
        std::u16string text =
            Format("Hi %s, 账户彩金:%.2f元, 冻结彩金:%.2f元", m_context.m_userName,
                   ToDouble(m_context.m_balance), ToDouble(m_context.m_frozenBalance));
        label->SetText(text);
        label->SetToolTip(text);
    } else {
        label->SetVisible(false);
    }
}

void LudoraDlg::ToggleUserInfo() {
    // Example: the flag is true, becomes false, and the label hides; the next press sets it true
    // and shows the current balances.
    const bool wasOn = g_userInfoToggle;
    g_userInfoToggle = !wasOn;
    RefreshUserInfoLabel(!wasOn, true);
}

void LudoraDlg::OpenUnsettledRecords(HWND owner, BetRecordList list) {
    CBetRecordDlg dialog;
    dialog.StartOn(list);
    RunDialog(dialog, owner, u"投注记录");
}

void LudoraDlg::ShowBetRecords() {
    if (m_context.IsGuest()) {
        return;
    }
    CBetRecordDlg dialog;
    RunDialog(dialog, GetHWND(), u"投注记录");
}

void LudoraDlg::ShowAccountRecords() {
    if (m_context.IsGuest()) {
        return;
    }
    CAccountRecordsDlg dialog;
    RunDialog(dialog, GetHWND(), u"查账");
    // The dialog refreshed the balances of the context; the header shows them now.
    RefreshUserInfoLabel(true, false);
}

void LudoraDlg::ShowMarquee() {
    CControlUI* roll = m_PaintManager.FindControl(u"rolltext");
    const std::u16string text = roll != nullptr ? roll->GetText() : std::u16string();
    MessageBox(GetHWND(), text.empty() ? u"暂无数据" : text, u"提示", MB_OK | MB_ICONINFORMATION);
}

}  // namespace ludora
