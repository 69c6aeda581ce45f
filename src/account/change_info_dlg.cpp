/*
 * Collects the account form, checks its entries in display order, and sends the change with the
 * user name and old password as proof; on success it closes with 6. The old withdrawal password
 * travels inside the change, together with the new values. When the session belongs to the changed
 * account, its stored password is updated so later requests keep working.
 */
#include "account/change_info_dlg.h"

#include "access/request.h"
#include "account/account_checks.h"
#include "domain/validation.h"
#include "net/request_catalogue.h"
#include "net/user_context.h"
#include "ui/notify_map.h"

namespace ludora {

void CChangeInfoDlg::Notify(TNotifyUI& msg) {
    static const ClickMap<CChangeInfoDlg> kClicks{
        {u"btnConfirm", &CChangeInfoDlg::Confirm},
        {u"btnCancel", [](CChangeInfoDlg& dlg) { dlg.Close(2); }},
    };
    kClicks.Dispatch(*this, msg);
    WindowImplBase::Notify(msg);
}

void CChangeInfoDlg::Confirm() {
    CPaintManagerUI& pm = m_PaintManager;
    const std::u16string userName = EntryText(pm, u"editUserName");
    const std::u16string oldPassword = EntryText(pm, u"etOldPassword");
    const std::u16string oldWithdrawal = EntryText(pm, u"etOldWithdrawPassword");
    const std::u16string password = EntryText(pm, u"editPassword");
    const std::u16string password2 = EntryText(pm, u"editPassword2");
    const std::u16string email = EntryText(pm, u"editEmail");
    const std::u16string withdrawal = EntryText(pm, u"editWithdrawPassword");
    const std::u16string withdrawal2 = EntryText(pm, u"editWithdrawPassword2");
    const std::u16string phone = EntryText(pm, u"editPhone");
    // The order decides which message shows. A mismatch of the two passwords is reported before
    // the new password's pattern, so "abc" typed twice gives the pattern message, while "abcdef"
    // and "abcdeg" give the mismatch. An empty mobile number passes, but a given one must match.
    if (!CheckEntries(
            m_PaintManager,
            {{Matches(kUserNamePattern, userName), u"请输入正确的用户名", u"editUserName"},
             {Matches(kLoginPasswordPattern, oldPassword), u"请输入正确的原登陆密码",
              u"etOldPassword"},
             {Matches(kWithdrawalPasswordPattern, oldWithdrawal), u"请输入正确的原提彩密码",
              u"etOldWithdrawPassword"},
             {password == password2, u"两次输入的登陆密码不一致", u"editPassword2"},
             {Matches(kLoginPasswordPattern, password), u"请输入正确的登陆密码", u"editPassword"},
             {Matches(kEmailPattern, email), u"请输入正确的邮箱", u"editEmail"},
             {withdrawal == withdrawal2, u"两次输入的提彩密码不一致", u"editWithdrawPassword2"},
             {Matches(kWithdrawalPasswordPattern, withdrawal), u"请输入正确的提彩密码",
              u"editWithdrawPassword"},
             {phone.empty() || Matches(kMobilePattern, phone), u"请输入正确的手机号",
              u"editPhone"}})) {
        return;
    }
    const AccountChange change{oldWithdrawal, password, withdrawal, email, phone};
    if (!SendAndTell(GetHWND(),
                     ServerRequest(ChangeAccountRequest({userName, oldPassword}, change)))) {
        return;
    }
    // A user who is logged in as this account goes on with the new password: the session's
    // requests carry it.
    UserContext& context = UserContext::Get();
    // The session's password is replaced only when both the name and the old password match it; a
    // session with other credentials keeps its own.
    if (!context.m_userName.empty() && context.m_userName == userName &&
        context.m_password == oldPassword) {
        context.m_password = password;
    }
    // Nothing in the session changes unless the server reported success.
    Close(6);
}

}  // namespace ludora
