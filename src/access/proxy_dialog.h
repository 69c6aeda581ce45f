// The proxy settings dialog: no proxy, the system's, one from the operator's list, or one the
// user types; the choice is kept in the user context and in p.cnf.
#pragma once

#include <filesystem>
#include <string>

#include "net/proxy_settings.h"
#include "net/user_context.h"
#include "ui/window.h"

namespace ludora {

class CSetProxyDlg : public WindowImplBase {
public:
    // `folder` holds p.cnf (the current directory in the program).
    explicit CSetProxyDlg(UserContext& context = UserContext::Get(),
                          std::filesystem::path folder = ".");

    std::u16string GetSkinFile() override { return u"UISetProxy.xml"; }
    LPCTSTR GetWindowClassName() const override { return u"CSetProxyDlg"; }
    void Notify(TNotifyUI& msg) override;

    // The operator's host that serves the proxy list; this build's default unless set.
    static void SetProxyListHost(std::u16string host);
    static std::u16string ProxyListHost();

    // The proxy text can hold no more than this (the record has room for more, but the
    // settings never carried longer texts).
    static constexpr std::size_t kMaxProxyText = 127;

private:
    void OnInit();
    void OnConfirm();
    void EnableEdits(bool enable);
    // Keeps the settings for this run and writes p.cnf; false when the file could not be
    // written.
    bool Save(const ProxySettings& settings);
    bool IsSelected(std::u16string_view option) const;
    void Select(std::u16string_view option, bool selected);

    UserContext& m_context;
    std::filesystem::path m_folder;
};

// Lets server discovery ask "未检测到可用服务器, 是否设置代理?" when the network works but no
// server answers; Yes opens this dialog and the search starts again after it closes. Off the
// user-interface thread (the heartbeat's search) the answer is No without asking: that thread
// cannot show windows, and the user-interface thread may itself be waiting for the search.
void InstallProxyPrompt();

}  // namespace ludora
