/*
 * Registration form. Two buttons check a user name or nickname against its pattern and then ask
 * the server about it, and another opens the agreement page. Confirm checks every entry, signs the
 * user name and login password, and sends the registration with the context's vendor code. Each
 * server step runs under the wait window and shows the server's one-line answer; only a successful
 * registration closes the dialog, with 6.
 */
#include "account/register_dlg.h"

#include "access/request.h"
#include "account/account_checks.h"
#include "account/web_browser_dlg.h"
#include "domain/validation.h"
#include "net/request_catalogue.h"
#include "net/user_context.h"
#include "ui/notify_map.h"

namespace ludora {

void CRegisterDlg::Notify(TNotifyUI& msg) {
    static const ClickMap<CRegisterDlg> kClicks{
        {u"btnCheckUserName", &CRegisterDlg::CheckUserName},
        {u"btnCheckNickName", &CRegisterDlg::CheckNickname},
        {u"btnAgreement", &CRegisterDlg::ShowAgreement},
        {u"btnConfirm", &CRegisterDlg::Register},
        {u"btnCancel", [](CRegisterDlg& dlg) { dlg.Close(2); }},
    };
    kClicks.Dispatch(*this, msg);
    WindowImplBase::Notify(msg);
}

void CRegisterDlg::CheckUserName() {
    const std::u16string name = EntryText(m_PaintManager, u"editUserName");
    if (CheckEntries(m_PaintManager,
                     {{Matches(kUserNamePattern, name), u"请输入正确的用户名", u"editUserName"}})) {
        SendAndTell(GetHWND(), ServerRequest(CheckUserNameRequest(name)));
    }
}

void CRegisterDlg::CheckNickname() {
    const std::u16string name = EntryText(m_PaintManager, u"editNickName");
    if (CheckEntries(m_PaintManager,
                     {{Matches(kNicknamePattern, name), u"请输入正确的昵称", u"editNickName"}})) {
        SendAndTell(GetHWND(), ServerRequest(CheckNicknameRequest(name)));
    }
}

void CRegisterDlg::ShowAgreement() {
    ShowLocalPage(GetHWND(), u"Q1.html");
}

void CRegisterDlg::Register() {
    CPaintManagerUI& pm = m_PaintManager;
    Registration r;
    r.userName = EntryText(pm, u"editUserName");
    r.nickname = EntryText(pm, u"editNickName");
    r.loginPassword = EntryText(pm, u"editPassword");
    const std::u16string password2 = EntryText(pm, u"editPassword2");
    r.email = EntryText(pm, u"editEmail");
    r.withdrawalPassword = EntryText(pm, u"editWithdrawPassword");
    const std::u16string withdrawal2 = EntryText(pm, u"editWithdrawPassword2");
    r.mobile = EntryText(pm, u"editPhone");
    // The age and agreement ticks come first, so an unticked box is reported even when every entry
    // is wrong. The mobile number is required here and cannot be left empty.
    if (!CheckEntries(
            m_PaintManager,
            {{IsTicked(pm, u"option18"), u"请确认您的年龄已满18岁！", u"option18"},
             {IsTicked(pm, u"optionAgreement"), u"您需要同意用户协议才能注册！",
              u"optionAgreement"},
             {Matches(kUserNamePattern, r.userName), u"请输入正确的用户名", u"editUserName"},
             {Matches(kNicknamePattern, r.nickname), u"请输入正确的昵称", u"editNickName"},
             {r.loginPassword == password2, u"两次输入的登陆密码不一致", u"editPassword2"},
             {Matches(kLoginPasswordPattern, r.loginPassword), u"请输入正确的密码",
              u"editPassword"},
             {Matches(kEmailPattern, r.email), u"请输入正确的邮箱", u"editEmail"},
             {r.withdrawalPassword == withdrawal2, u"两次输入的提彩密码不一致",
              u"editWithdrawPassword2"},
             {Matches(kWithdrawalPasswordPattern, r.withdrawalPassword), u"请输入正确的提彩密码",
              u"editWithdrawPassword"},
             {Matches(kMobilePattern, r.mobile), u"请输入正确的手机号", u"editPhone"}})) {
        return;
    }
    // Signed only after all checks pass, from the same login password that is sent.
    r.signature = RegistrationSignature(r.userName, r.loginPassword);
    // The vendor code comes from the shared context, not from the form.
    r.vendorCode = UserContext::Get().m_vendorCode;
    // A rejected or failed registration leaves the form open with its entries, ready for another
    // try.
    if (SendAndTell(GetHWND(), ServerRequest(RegisterRequest(r)))) {
        Close(6);
    }
}

}  // namespace ludora
