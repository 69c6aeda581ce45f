// Controls backed by a native input widget: single- and multi-line edits, the date picker
// and the embedded browser.
#pragma once

#include <functional>

#include "ui/controls.h"

namespace ludora {

// A one-line edit. Enter sends "return"; every change sends "textchanged".
class CEditUI : public CLabelUI {
public:
    CEditUI();
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;
    std::u16string GetText() const override;
    void SetText(std::u16string_view text) override;
    void SetPasswordMode(bool password);
    bool IsPasswordMode() const { return m_bPasswordMode; }
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetMaxChar(int max);
    // Shown greyed while the edit is empty ("10 - 999999").
    void SetTipValue(std::u16string_view tip);
    void SetFocus();
    // Whether the keys typed into its window go to this edit.
    bool IsFocused() const;
    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;
    void SetEnabled(bool enable = true) override;
    void SyncNative() override;
    void PaintText(HDC hDC) override;
    void PaintBorder(HDC hDC) override;

    // Called by the native widget.
    void OnNativeText(std::u16string text);
    void OnNativeReturn();

protected:
    virtual void CreateNative();
    bool m_bPasswordMode = false;
    bool m_bReadOnly = false;
    bool m_bMultiLine = false;
    int m_nMaxChar = 255;
    std::u16string m_sTipValue;
};

// A multi-line edit; with `wantreturn` off, Enter sends "return" instead of a new line.
class CRichEditUI : public CEditUI {
public:
    CRichEditUI();
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;
    void AppendText(std::u16string_view text);
    bool IsWantReturn() const { return m_bWantReturn; }

protected:
    void CreateNative() override;
    bool m_bWantReturn = true;
};

// A calendar date and time of day.
struct SYSTEMTIME {
    int wYear = 2000;
    int wMonth = 1;
    int wDayOfWeek = 0;
    int wDay = 1;
    int wHour = 0;
    int wMinute = 0;
    int wSecond = 0;
    int wMilliseconds = 0;
};

// A date picker. `format` chooses what is shown ("yyyy-MM-dd" by default); "datetimechanged"
// follows a change by the user.
class CDateTimeUI : public CLabelUI {
public:
    CDateTimeUI();
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;
    SYSTEMTIME& GetTime();
    void SetTime(const SYSTEMTIME& time);
    std::u16string GetText() const override;
    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    void SetEnabled(bool enable = true) override;
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;
    void SyncNative() override;
    void PaintText(HDC) override {}

    void OnNativeTime(const SYSTEMTIME& time);

private:
    SYSTEMTIME m_sysTime;
    std::u16string m_sFormat = u"yyyy-MM-dd";
};

// The embedded browser: local files are shown directly; http(s) pages go through the page
// loader installed by the network layer (nothing is shown until one is installed).
class CWebBrowserUI : public CControlUI {
public:
    CWebBrowserUI();
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;
    void Navigate2(std::u16string_view url);
    std::u16string GetUrl() const { return m_sUrl; }
    // The text of the page shown, without its markup (empty for a page that failed to load).
    std::u16string ShownText() const;
    // Shows HTML text (what a page loader calls with a fetched page).
    void SetHtml(std::u16string_view html, std::u16string_view baseUrl);
    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;
    void SyncNative() override;

    // Fetches an http(s) page for a browser control and later calls SetHtml on it (on the
    // UI thread, if the control still exists: the loader is given the window handle).
    using PageLoader =
        std::function<void(HWND owner, CWebBrowserUI* browser, const std::u16string& url)>;
    static void SetPageLoader(PageLoader loader);

private:
    std::u16string m_sUrl;
    std::u16string m_sHomePage;
};

}  // namespace ludora
