/*
 * Runs the login dialog. On window init it writes the browser-emulation setting, shows the version
 * and fetches the download notice in the background. Login checks both entries locally and sends
 * the login request. On an accepted reply it copies the account fields into the shared user
 * context and closes with kLoginEntered. The notice host is process-wide state behind a mutex.
 * Guest entry, the proxy settings and the account dialogs are reached from the click map in
 * Notify.
 */
#include "app/login_dialog.h"

#include <mutex>

#include "access/proxy_dialog.h"
#include "access/request.h"
#include "account/change_info_dlg.h"
#include "account/register_dlg.h"
#include "account/reset_password_dlg.h"
#include "app/browser_emulation.h"
#include "app/platform.h"
#include "base/text.h"
#include "domain/validation.h"
#include "net/protocol.h"
#include "net/request_catalogue.h"
#include "net/server_discovery.h"
#include "ui/message_box.h"
#include "ui/notify_map.h"

#ifndef LUDORA_NOTICE_HOST
// The notice host used when the build defines none.
#define LUDORA_NOTICE_HOST "127.0.0.1"
#endif

namespace ludora {

namespace {

// Every read and write of g_noticeHost goes through this lock, so SetNoticeHost and NoticeHost may
// be called from different threads.
std::mutex g_noticeLock;
std::u16string g_noticeHost = Utf8ToUtf16(LUDORA_NOTICE_HOST);

constexpr std::u16string_view kNoticeOpen = u"<LastSaveLocation>";
constexpr std::u16string_view kNoticeClose = u"</LastSaveLocation>";

}  // namespace

CLoginDlg::CLoginDlg(UserContext& context) : m_context(context) {}

void CLoginDlg::SetNoticeHost(std::u16string host) {
    std::lock_guard lock(g_noticeLock);
    g_noticeHost = std::move(host);
}

std::u16string CLoginDlg::NoticeHost() {
    std::lock_guard lock(g_noticeLock);
    return g_noticeHost;
}

void CLoginDlg::OnWindowInit() {
    ApplyBrowserEmulation(ExecutableFileName());
    if (CControlUI* version = m_PaintManager.FindControl(u"lblVersion")) {
        version->SetText(u"版本号: " + m_context.m_version);
    }
    // The download notice comes over plain HTTP from a host of its own.
    Request notice = ServerRequest(u"/ZurAzuze.xml");
    // Only the path is taken from ServerRequest. Host, port, security and tag are all replaced so
    // the request goes to the notice host.
    notice.host = NoticeHost();
    notice.port = 80;
    notice.secure = 0;
    notice.tag = kTagLoginNotice;
    // The reply comes back to OnNotice. A failed fetch, or a page without the markers, leaves the
    // label as the skin set it.
    RunInBackground(GetHWND(), notice, [this](const Reply& reply) { OnNotice(reply.Task()); });
}

void CLoginDlg::Login() {
    CControlUI* nameEdit = m_PaintManager.FindControl(u"editUserName");
    CControlUI* passwordEdit = m_PaintManager.FindControl(u"editPassword");
    const std::u16string userName = nameEdit != nullptr ? nameEdit->GetText() : std::u16string();
    const std::u16string password =
        passwordEdit != nullptr ? passwordEdit->GetText() : std::u16string();
    // The user name must be 1 to 20 letters, digits, '_' or '-'. The password must be 6 to 12
    // characters that are not white space. Nothing is sent unless both match.
    if (!Matches(u"^[a-zA-Z0-9_-]{1,20}$", userName)) {
        MessageBox(GetHWND(), u"请输入正确的用户名", u"提示", MB_OK | MB_ICONWARNING);
        return;
    }
    if (!Matches(u"^[\\S]{6,12}$", password)) {
        MessageBox(GetHWND(), u"请输入正确的登陆密码", u"提示", MB_OK | MB_ICONWARNING);
        return;
    }
    const std::u16string path =
        LoginRequest({userName, password}, m_context.m_vendorCode, m_context.m_machineId);
    // With no reply to read, the dialog simply stays open and shows no message of its own.
    const std::optional<Reply> sent = RunForReply(GetHWND(), ServerRequest(path));
    if (!sent) {
        return;
    }
    const std::u16string text = sent->Text();
    // The reply is read as 13 fields. Fields 3, 6 and 7 fill the private room, the balance and the
    // frozen balance, and field 12 sets the private-message flag.
    LineReply reply = ReadLineReply(text, 13);
    if (!reply.ok) {
        MessageBox(GetHWND(), reply.failure, u"提示", MB_OK | MB_ICONERROR);
        return;
    }
    m_context.m_privateRoom = reply.fields.Text(3);
    m_context.m_balance = reply.fields.Text(6);
    m_context.m_frozenBalance = reply.fields.Text(7);
    m_privateMessageFlag = reply.fields[12] == u"1" ? 1 : 0;
    // The context is only written after the reply is accepted, so a refused login leaves it as it
    // was.
    m_context.m_userName = userName;
    m_context.m_password = password;
    Close(kLoginEntered);
}

std::optional<std::u16string> ReadDownloadNotice(std::u16string_view page) {
    const std::size_t open = page.find(kNoticeOpen);
    if (open == std::u16string_view::npos) {
        return std::nullopt;
    }
    // The search for the close tag starts at the open tag, so a close tag before it is ignored.
    // For "a<LastSaveLocation>x</LastSaveLocation>" the result is "x"; with nothing between the
    // tags it is empty.
    const std::size_t close = page.find(kNoticeClose, open);
    if (close == std::u16string_view::npos) {
        return std::nullopt;
    }
    const std::size_t start = open + kNoticeOpen.size();
    return std::u16string(page.substr(start, close - start));
}

void CLoginDlg::OnNotice(const HttpTask& task) {
    if (!task.Succeeded()) {
        return;
    }
    const std::optional<std::u16string> notice = ReadDownloadNotice(task.ReplyText());
    if (!notice) {
        return;
    }
    if (CControlUI* label = m_PaintManager.FindControl(u"lblDownloadInfo")) {
        label->SetText(*notice);
    }
}

void CLoginDlg::LoginOnReturn() {
    CControlUI* nameEdit = m_PaintManager.FindControl(u"editUserName");
    CControlUI* passwordEdit = m_PaintManager.FindControl(u"editPassword");
    // Enter only tries to log in when both boxes hold at least two characters. Login still applies
    // the full checks.
    if (nameEdit != nullptr && passwordEdit != nullptr && nameEdit->GetText().size() >= 2 &&
        passwordEdit->GetText().size() >= 2) {
        Login();
    }
}

void CLoginDlg::EnterAsGuest() {
    // A guest browses the boards of whatever host the search finds, or of none.
    GetServerHost(IdFromHwnd(GetHWND()));
    Close(kLoginEntered);
}

void CLoginDlg::SetProxy() {
    CSetProxyDlg proxy(m_context);
    RunDialog(proxy, GetHWND(), u"设置代理");
}

namespace {

// A child dialog of the login dialog, run modally and gone afterwards.
template <class Dialog>
void RunChild(CLoginDlg& owner, std::u16string_view title) {
    // The dialog lives in this frame, so it is destroyed as soon as RunDialog returns.
    Dialog dialog;
    RunDialog(dialog, owner.GetHWND(), title);
}

}  // namespace

void CLoginDlg::Notify(TNotifyUI& msg) {
    static const ClickMap<CLoginDlg> kClicks{
        {u"btnRegister", [](CLoginDlg& dlg) { RunChild<CRegisterDlg>(dlg, u"新用户注册"); }},
        {u"btnResetPassword",
         [](CLoginDlg& dlg) { RunChild<CResetPasswordDlg>(dlg, u"重置密码"); }},
        {u"btnChangeIno", [](CLoginDlg& dlg) { RunChild<CChangeInfoDlg>(dlg, u"修改资料"); }},
        {u"btnLogin", &CLoginDlg::Login},
        {u"btnSetProxy", &CLoginDlg::SetProxy},
        {u"btnFreeAccount", &CLoginDlg::EnterAsGuest},
        {u"btnExit", [](CLoginDlg& dlg) { dlg.Close(kLoginQuit); }},
    };
    static const NotifyMap<CLoginDlg> kReturns{
        u"return", {{{u"editUserName", u"editPassword"}, &CLoginDlg::LoginOnReturn}}};
    // A click not in the click map falls through to the Enter map, which acts only on return in
    // the two boxes.
    if (msg.sType == u"windowinit") {
        OnWindowInit();
    } else if (!kClicks.Dispatch(*this, msg)) {
        kReturns.Dispatch(*this, msg);
    }
    WindowImplBase::Notify(msg);
}

}  // namespace ludora
