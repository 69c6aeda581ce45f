// The main window's links out: the operator's web pages and the in-play site.
#include "app/main_window.h"

#include "access/request.h"
#include "app/platform.h"
#include "base/text.h"
#include "net/protocol.h"
#include "net/request_catalogue.h"
#include "net/server_discovery.h"
#include "ui/message_box.h"

namespace ludora {

std::u16string FindInPlayAddress(std::u16string_view config) {
    const std::u16string text = ReplaceAll(config, u"\r\n", u"\n");
    for (std::u16string_view raw : Split(text, u'\n')) {
        std::u16string line = Trim(raw);
        constexpr std::u16string_view kKey = u"zdurl=";
        if (line.starts_with(kKey)) {
            return line.substr(kKey.size());
        }
    }
    return {};
}

std::u16string& LudoraDlg::InPlayAddress() {
    // One address per process; once filled, later in-play clicks skip the config fetch.
    static std::u16string address;
    return address;
}

std::u16string LudoraDlg::Host() {
    return GetServerHost(IdFromHwnd(GetHWND()));
}

void LudoraDlg::OpenWeb(std::u16string_view path) {
    OpenUrl(u"https://" + Host() + std::u16string(path));
}

void LudoraDlg::InPlay() {
    std::u16string& address = InPlayAddress();
    if (address.empty()) {
        const Reply config = RunUnderWait(GetHWND(), ServerRequest(u"/pcupdate/config.txt"));
        if (config.Cancelled()) {
            return;
        }
        std::u16string error;
        if (config.Completed()) {
            address = FindInPlayAddress(config.Text());
        } else {
            error = config.Error();
        }
        // Reached both when the fetch failed and when the file had no usable line; in the second
        // case the error text is empty.
        if (address.empty()) {
            MessageBox(GetHWND(), error, u"获取信息失败，请联系客服", MB_OK | MB_ICONERROR);
            return;
        }
    }
    const std::optional<Reply> signature = RunForReply(
        GetHWND(),
        ServerRequest(InPlaySignatureRequest({m_context.m_userName, m_context.m_password})));
    if (!signature) {
        return;
    }
    const std::u16string text = signature->Text();
    LineReply reply = ReadLineReply(text, 3);
    if (!reply.ok) {
        MessageBox(GetHWND(), reply.failure, u"提示", MB_OK | MB_ICONWARNING);
        return;
    }
    OpenUrl(address + u"&username=QZQZ_" + m_context.m_userName + u"&sign=" + reply.fields.Text(2));
}

}  // namespace ludora
