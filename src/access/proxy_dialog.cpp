/*
 * Shows and stores the proxy choice. On window init it ticks the option of the mode held in the
 * user context and, for a typed proxy, splits its "host:port" into the two edits. On confirm it
 * builds new settings from the ticked option, fetching the operator's list under the wait window
 * for the list mode, and saves them to the context and to p.cnf in its folder. The list host is a
 * process-wide value behind a mutex. InstallProxyPrompt hooks discovery so it can open this dialog
 * from the user-interface thread.
 */
#include "access/proxy_dialog.h"

#include <mutex>

#include "access/net_wait.h"
#include "access/request.h"
#include "base/text.h"
#include "net/protocol.h"
#include "net/proxy_record.h"
#include "net/server_discovery.h"
#include "ui/message_box.h"
#include "ui/notify_map.h"

#ifndef LUDORA_PROXY_LIST_HOST
// Used as the list host when the build defines none; SetProxyListHost replaces it at run time.
#define LUDORA_PROXY_LIST_HOST "127.0.0.1"
#endif

namespace ludora {

namespace {

constexpr char16_t kProxyListPath[] = u"/betengine/ProxyList.htm";

std::mutex g_hostLock;
std::u16string g_proxyListHost = Utf8ToUtf16(LUDORA_PROXY_LIST_HOST);

// OnInit ticks the option whose position equals the stored mode, so this order must follow the
// mode numbers that OnConfirm writes.
constexpr std::u16string_view kOptions[] = {u"optionNoProxy", u"optionSysProxy", u"optionAppProxy",
                                            u"optionUserProxy"};

// A port typed by the user: digits only, 1 to 65535.
bool ReadPort(std::u16string_view text, int& port) {
    // More than five digits can never be a valid port, and the cap keeps the running value far
    // from int overflow. For example, "8080" gives 8080, "0" and "65536" are refused, and a sign
    // or a space fails the digit test.
    if (text.empty() || text.size() > 5) {
        return false;
    }
    int value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
        value = value * 10 + (c - u'0');
    }
    if (value < 1 || value > 65535) {
        return false;
    }
    port = value;
    return true;
}

}  // namespace

CSetProxyDlg::CSetProxyDlg(UserContext& context, std::filesystem::path folder)
    : m_context(context), m_folder(std::move(folder)) {}

void CSetProxyDlg::SetProxyListHost(std::u16string host) {
    std::lock_guard lock(g_hostLock);
    g_proxyListHost = std::move(host);
}

std::u16string CSetProxyDlg::ProxyListHost() {
    std::lock_guard lock(g_hostLock);
    return g_proxyListHost;
}

// A name the layout lacks reads as unticked.
bool CSetProxyDlg::IsSelected(std::u16string_view option) const {
    auto* o = static_cast<COptionUI*>(m_PaintManager.FindControl(option));
    return o != nullptr && o->IsSelected();
}

void CSetProxyDlg::Select(std::u16string_view option, bool selected) {
    if (auto* o = static_cast<COptionUI*>(m_PaintManager.FindControl(option))) {
        o->Selected(selected, false);
    }
}

void CSetProxyDlg::EnableEdits(bool enable) {
    for (auto name : {u"editHost", u"editPort"}) {
        if (CControlUI* c = m_PaintManager.FindControl(name)) {
            c->SetEnabled(enable);
        }
    }
}

// The context is updated even when the file write fails, so the choice still holds for this run.
bool CSetProxyDlg::Save(const ProxySettings& settings) {
    m_context.SetProxy(settings);
    return SaveProxySettings(settings, m_folder);
}

void CSetProxyDlg::OnInit() {
    // The edits start disabled; only a stored typed proxy that splits cleanly turns them on.
    EnableEdits(false);
    const ProxySettings current = m_context.Proxy();
    for (std::size_t i = 0; i < std::size(kOptions); ++i) {
        Select(kOptions[i], static_cast<std::int32_t>(i) == current.mode);
    }
    if (current.mode == kProxyUser) {
        // "host:8080" gives two parts; text with no colon, or with more than one, gives another
        // count.
        ReplyFields parts = Split(std::u16string_view(current.text), u':');
        if (parts.size() == 2) {
            EnableEdits(true);
            if (CControlUI* host = m_PaintManager.FindControl(u"editHost")) {
                host->SetText(parts[0]);
            }
            if (CControlUI* port = m_PaintManager.FindControl(u"editPort")) {
                port->SetText(parts[1]);
            }
        } else {
            // Not host and port (an IPv6 address, a damaged file): back to a direct
            // connection rather than a proxy the engine cannot use.
            Select(u"optionUserProxy", false);
            // Writing the empty settings replaces the unusable text on disk as well, before the
            // user confirms anything.
            Save(ProxySettings{});
            Select(u"optionNoProxy", true);
        }
    }
}

void CSetProxyDlg::OnConfirm() {
    ProxySettings settings;
    if (IsSelected(u"optionNoProxy")) {
        settings.mode = kProxyNone;
    } else if (IsSelected(u"optionSysProxy")) {
        settings.mode = kProxySystem;
    } else if (IsSelected(u"optionAppProxy")) {
        settings.mode = kProxyList;
        // Built as a normal server request and then redirected to the list host, so the path, port
        // and HTTPS keep ServerRequest's defaults.
        Request list = ServerRequest(std::u16string(kProxyListPath));
        list.host = ProxyListHost();
        const std::optional<Reply> reply = RunForReply(GetHWND(), list);
        // A failure was already told by RunForReply and a cancel is quiet; the dialog stays open
        // with nothing saved.
        if (!reply) {
            return;
        }
        // A line break after the address would become part of the proxy's port.
        std::u16string text = ReplaceAll(Trim(reply->Text()), u"|", u":");
        // This is the same length cap that a typed proxy meets.
        if (text.empty() || text.size() > kMaxProxyText) {
            MessageBox(GetHWND(), u"代理服务器列表无效", u"提示", MB_OK | MB_ICONERROR);
            return;
        }
        settings.text = std::move(text);
    } else if (IsSelected(u"optionUserProxy")) {
        settings.mode = kProxyUser;
        CControlUI* hostEdit = m_PaintManager.FindControl(u"editHost");
        CControlUI* portEdit = m_PaintManager.FindControl(u"editPort");
        // Only the host is trimmed; spaces around the port make ReadPort refuse it.
        std::u16string host = hostEdit != nullptr ? Trim(hostEdit->GetText()) : std::u16string();
        std::u16string portText = portEdit != nullptr ? portEdit->GetText() : std::u16string();
        // Room for ":" and five digits within the text the settings can carry.
        if (host.size() < 2 || host.size() > kMaxProxyText - 6) {
            MessageBox(GetHWND(), u"请输入正确的地址", u"提示", MB_OK | MB_ICONERROR);
            return;
        }
        int port = 0;
        if (!ReadPort(portText, port)) {
            MessageBox(GetHWND(), u"请输入正确的端口号", u"提示", MB_OK | MB_ICONERROR);
            return;
        }
        // The port is written back from its value, so the port text "0080" with host "proxy1"
        // gives "proxy1:80".
        settings.text = host + Format(":%d", port);
    } else {
        // With no option ticked, nothing is saved and the dialog stays open.
        return;
    }
    if (!Save(settings)) {
        // The dialog closes with IDOK after this box too, and the context already holds the new
        // settings.
        MessageBox(GetHWND(), u"保存配置失败", u"提示", MB_OK | MB_ICONERROR);
    }
    Close(IDOK);
}

void CSetProxyDlg::Notify(TNotifyUI& msg) {
    if (msg.sType == u"windowinit") {
        OnInit();
    } else if (msg.sType == u"click" && msg.pSender != nullptr &&
               msg.pSender->GetName() != u"btnCancel" &&
               msg.pSender->GetUserData() == u"disable_edit") {
        // The options without an address of their own say so in their user data.
        EnableEdits(false);
    } else {
        // Built once on first use and shared by every dialog; the handlers take the dialog as an
        // argument, so they capture nothing.
        static const ClickMap<CSetProxyDlg> kClicks{
            {u"btnCancel", [](CSetProxyDlg& dlg) { dlg.Close(IDCANCEL); }},
            {u"optionUserProxy", [](CSetProxyDlg& dlg) { dlg.EnableEdits(true); }},
            {u"btnConfirm", &CSetProxyDlg::OnConfirm},
        };
        kClicks.Dispatch(*this, msg);
    }
    // The base applies the DPI and centres after the settings are shown.
    WindowImplBase::Notify(msg);
}

void InstallProxyPrompt() {
    // Returns true only when the dialog was actually shown; another thread or a No answer gives
    // false.
    ServerDiscovery::SetProxyPrompt([](WindowId owner) {
        if (!IsUiThread()) {
            return false;
        }
        HWND ownerWnd = HwndFromId(owner);
        if (MessageBox(ownerWnd, u"未检测到可用服务器, 是否设置代理?", u"确认信息", MB_YESNO) !=
            IDYES) {
            return false;
        }
        // Uses the constructor defaults: the shared user context and the current directory.
        CSetProxyDlg dlg;
        // An owner window destroyed in the meantime is replaced by no owner.
        RunDialog(dlg, IsWindow(ownerWnd) ? ownerWnd : nullptr, u"设置代理");
        return true;
    });
}

}  // namespace ludora
