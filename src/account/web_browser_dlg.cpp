#include "account/web_browser_dlg.h"

#include <filesystem>
#include <fstream>

#include "access/request.h"
#include "account/account_checks.h"
#include "base/file_util.h"
#include "base/text.h"
#include "ui/message_box.h"
#include "ui/native_controls.h"
#include "ui/paint_manager.h"

namespace ludora {

namespace {

// Appends the caption to the title label's own text and opens the address.
void Navigate(CPaintManagerUI& pm, std::u16string_view caption, std::u16string_view address) {
    if (CControlUI* title = pm.FindControl(u"lblTitle")) {
        title->SetText(title->GetText() + std::u16string(caption));
    }
    if (auto* browser = dynamic_cast<CWebBrowserUI*>(pm.FindControl(u"ie"))) {
        browser->Navigate2(address);
    }
}

}  // namespace

std::u16string LocalPageAddress(LocalPages pages, std::u16string_view page) {
    // The skin folder is the program's folder followed by "Skin" (set at start-up); the help
    // pages sit beside it. Built from UTF-16: a narrow path would be read in the ANSI code page
    // on Windows and garble a Chinese folder name.
    std::filesystem::path skin = PathFromUtf16(CPaintManagerUI::GetResourcePath());
    if (!skin.has_filename()) {
        skin = skin.parent_path();  // the path ends with a separator
    }
    const std::filesystem::path folder = pages == LocalPages::kSkin ? skin : skin.parent_path();
    std::u16string address = u"file:///" + PathToUtf16(folder);
    if (pages == LocalPages::kHelp) {
        address += u"\\www";
    }
    return address + u"\\" + std::u16string(page);
}

void ShowPage(HWND owner, std::u16string_view caption, std::u16string_view address) {
    CWebBrowserDlg dlg;
    dlg.m_caption = caption;
    dlg.m_address = address;
    RunDialog(dlg, owner, u"详细信息");
}

void ShowLocalPage(HWND owner, std::u16string_view page) {
    ShowPage(owner, u"详细信息", LocalPageAddress(LocalPages::kHelp, page));
}

void CWebBrowserDlg::Notify(TNotifyUI& msg) {
    if (msg.sType == u"windowinit") {
        WindowImplBase::Notify(msg);
        Navigate(m_PaintManager, m_caption, m_address);
        return;
    }
    WindowImplBase::Notify(msg);
}

void CAppBarCodeDlg::Notify(TNotifyUI& msg) {
    if (msg.sType != u"windowinit") {
        WindowImplBase::Notify(msg);
        return;
    }
    WindowImplBase::Notify(msg);
    m_iphoneImage = u"bciphone.png";
    m_androidImage = u"bcandroid.png";
    if (FetchAndroidImage()) {
        Navigate(m_PaintManager, m_caption, m_address);
        return;
    }
    MessageBox(GetHWND(), u"下载图片失败, 请稍后再试.", kPromptCaption, MB_OK);
    Close(7);
}

bool CAppBarCodeDlg::FetchAndroidImage() {
    const Reply reply = RunUnderWait(GetHWND(), ServerRequest(std::u16string(kAppQrImagePath)));
    if (reply.Failed()) {
        ShowNetworkFailure(GetHWND(), reply);
        return false;
    }
    if (!reply.Completed()) {
        return false;
    }
    const HttpTask& task = reply.Task();
    if (task.Data() == nullptr) {
        MessageBox(GetHWND(), u"内存不足", kPromptCaption, MB_ICONWARNING);
        return false;
    }
    // Written beside and then moved over the old image, so a failed write never leaves a
    // half image where the page looks for it.
    const std::filesystem::path folder = PathFromUtf16(CPaintManagerUI::GetResourcePath());
    const std::filesystem::path target = folder / PathFromUtf16(m_androidImage);
    std::filesystem::path partial = target;
    partial += ".part";
    bool written = false;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(task.Data(), static_cast<std::streamsize>(task.Received()));
        written = static_cast<bool>(out.flush());
    }
    if (!written || !RenameReplacing(partial, target)) {
        std::error_code error;
        std::filesystem::remove(partial, error);
        MessageBox(GetHWND(), u"保存文件失败", kPromptCaption, MB_ICONWARNING);
        return false;
    }
    return true;
}

}  // namespace ludora
