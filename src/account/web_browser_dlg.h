// The embedded browser dialogs: a page the opener names (rules, privacy, the user agreement),
// and the mobile app's QR codes with the Android image fetched fresh from the server.
#pragma once

#include <string>

#include "ui/window.h"

namespace ludora {

// Where the local pages are: the help pages in "www" beside the skin folder, and the pages of
// the skin (the app's QR codes) in the skin folder itself. Both are found beside the program
// as the skin is, whatever the current folder.
enum class LocalPages { kHelp, kSkin };
// "file:///<folder>\<page>" of a local page.
std::u16string LocalPageAddress(LocalPages pages, std::u16string_view page);

// Runs the browser dialog over `owner`, titled "详细信息", with `caption` on `address`.
void ShowPage(HWND owner, std::u16string_view caption, std::u16string_view address);
// ShowPage of a local page of the "www" folder, with "详细信息" as caption too.
void ShowLocalPage(HWND owner, std::u16string_view page);

class CWebBrowserDlg : public WindowImplBase {
public:
    std::u16string GetSkinFile() override { return u"UIWebBrowser.xml"; }
    LPCTSTR GetWindowClassName() const override { return u"CWebBrowserDlg"; }
    void Notify(TNotifyUI& msg) override;

    // Set by the opener before the window shows.
    std::u16string m_address;
    std::u16string m_caption;
};

// The path of the Android QR image on the server.
inline constexpr std::u16string_view kAppQrImagePath = u"/img/bcandroid.png";

class CAppBarCodeDlg : public WindowImplBase {
public:
    std::u16string GetSkinFile() override { return u"UIWebBrowser.xml"; }
    LPCTSTR GetWindowClassName() const override { return u"CAppBarCodeDlg"; }
    void Notify(TNotifyUI& msg) override;

    std::u16string m_address;
    std::u16string m_caption;
    std::u16string m_iphoneImage;
    std::u16string m_androidImage;

private:
    bool FetchAndroidImage();
};

}  // namespace ludora
