// The login dialog: user name and password, guest entry, the account dialogs and the proxy
// settings; shows the version and the download notice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/http_task.h"
#include "net/user_context.h"
#include "ui/window.h"

namespace ludora {

inline constexpr std::int32_t kTagLoginNotice = 5002;
// Close codes of the dialog.
inline constexpr UINT kLoginEntered = 6;  // logged in, or entering as a guest
inline constexpr UINT kLoginQuit = 2;

// The download notice of the notice page: the text between the first "<LastSaveLocation>" and
// the "</LastSaveLocation>" after it; nothing when either is missing.
std::optional<std::u16string> ReadDownloadNotice(std::u16string_view page);

class CLoginDlg : public WindowImplBase {
public:
    explicit CLoginDlg(UserContext& context = UserContext::Get());

    std::u16string GetSkinFile() override { return u"UILogin.xml"; }
    LPCTSTR GetWindowClassName() const override { return u"CLoginDlg"; }
    void Notify(TNotifyUI& msg) override;

    // Set by a successful login when the server asks for the private messages to be shown
    // right away (reply field 12 is "1").
    std::int32_t m_privateMessageFlag = 0;

    // The host of the download notice (plain HTTP, port 80); this build's default unless set.
    static void SetNoticeHost(std::u16string host);
    static std::u16string NoticeHost();

private:
    void OnWindowInit();
    void Login();
    // Enter pressed in the user name or password box.
    void LoginOnReturn();
    void EnterAsGuest();
    void SetProxy();
    void OnNotice(const HttpTask& task);

    UserContext& m_context;
};

}  // namespace ludora
