/*
 * Asks the server to reset the password of a named account. Confirm checks the user name against
 * kUserNamePattern and sends the reset request. The dialog closes with 6 only when SendAndTell
 * reports success; Cancel closes it with 2.
 */
#include "account/reset_password_dlg.h"

#include "access/request.h"
#include "account/account_checks.h"
#include "domain/validation.h"
#include "net/request_catalogue.h"
#include "ui/notify_map.h"

namespace ludora {

void CResetPasswordDlg::Notify(TNotifyUI& msg) {
    static const ClickMap<CResetPasswordDlg> kClicks{
        {u"btnConfirm", &CResetPasswordDlg::Confirm},
        {u"btnCancel", [](CResetPasswordDlg& dlg) { dlg.Close(2); }},
    };
    // Clicks go through the map first, and the base handler still gets every message afterwards.
    kClicks.Dispatch(*this, msg);
    WindowImplBase::Notify(msg);
}

void CResetPasswordDlg::Confirm() {
    const std::u16string userName = EntryText(m_PaintManager, u"editUserName");
    if (!CheckEntries(m_PaintManager, {{Matches(kUserNamePattern, userName), u"请输入正确的用户名",
                                        u"editUserName"}})) {
        return;
    }
    if (SendAndTell(GetHWND(), ServerRequest(PasswordResetRequest(userName)))) {
        Close(6);
    }
}

}  // namespace ludora
