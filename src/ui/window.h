// The base of every window: built from a layout file, run modally, receives notifications,
// posted messages and timers.
//
//     class CLoginDlg : public WindowImplBase {
//     public:
//         CLoginDlg() : m_strXml(u"UILogin.xml") {}
//         std::u16string GetSkinFile() override { return m_strXml; }
//         LPCTSTR GetWindowClassName() const override { return u"CLoginDlg"; }
//         void Notify(TNotifyUI& msg) override { ...; WindowImplBase::Notify(msg); }
//         LRESULT HandleCustomMessage(UINT, WPARAM, LPARAM, bool& bHandled) override;
//     };
//     auto* dlg = new CLoginDlg;
//     dlg->Create(nullptr, u"登录", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE);
//     dlg->CenterWindow();
//     int code = dlg->ShowModal();
//     delete dlg;
#pragma once

#include <memory>
#include <string>

#include "ui/container.h"
#include "ui/controls.h"
#include "ui/dialog_builder.h"
#include "ui/key_map.h"
#include "ui/list.h"
#include "ui/native_controls.h"
#include "ui/paint_manager.h"
#include "ui/render_engine.h"

namespace ludora {

class WindowImplBase : public INotifyUI, public IDialogBuilderCallback {
public:
    WindowImplBase();
    virtual ~WindowImplBase();
    WindowImplBase(const WindowImplBase&) = delete;
    WindowImplBase& operator=(const WindowImplBase&) = delete;

    virtual std::u16string GetSkinFile() = 0;
    virtual LPCTSTR GetWindowClassName() const = 0;
    virtual std::u16string GetSkinFolder() { return {}; }

    // Builds the native window and the control tree of the layout. A position or size of
    // CW_USEDEFAULT takes the layout's size. Returns nullptr when the layout cannot be loaded
    // (GetLastError tells why).
    HWND Create(HWND parent, std::u16string_view title, DWORD style, DWORD exStyle,
                int x = CW_USEDEFAULT, int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT,
                int cy = CW_USEDEFAULT);
    HWND GetHWND() const { return m_hWnd; }
    // The window this one was created over (nullptr for a top-level window).
    HWND GetOwner() const;
    operator HWND() const { return m_hWnd; }
    std::u16string GetLastError() const { return m_sError; }

    // Centres on the owner (or the screen when there is none).
    void CenterWindow();
    void ShowWindow(bool show = true, bool takeFocus = true);
    // Shows the window modally and runs a nested event loop until Close; returns its code.
    // The owner is disabled meanwhile.
    UINT ShowModal();
    // Ends the window: WM_CLOSE with `code` as wParam is posted; unless the window's handler
    // marks it handled (a refused close), the window goes and ShowModal returns `code`.
    void Close(UINT code = IDOK);
    void SetWindowText(std::u16string_view title);
    void ResizeClient(int cx, int cy);
    RECT GetWindowRect() const;  // on the screen
    void Maximize();
    // Lays out and paints the window now.
    void UpdateWindow();

    CPaintManagerUI& GetPaintManager() { return m_PaintManager; }

    // Notifications of the window's controls. The base handles "windowinit" (DPI and
    // centring, which the layer applies before the window's own handler too) and the standard
    // caption buttons ("closebtn", "minbtn", "maxbtn").
    void Notify(TNotifyUI& msg) override;
    // Messages the layer does not handle itself: posted messages, WM_TIMER, WM_CLOSE,
    // WM_DPICHANGED. Setting `bHandled` for WM_CLOSE refuses the close; for a posted message
    // with a payload it takes the payload (AdoptPayload<T>(lParam)).
    virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    // The whole message path: HandleCustomMessage first, then the layer's own handling.
    virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    // Called once the native window is gone. Windows are deleted by their opener.
    virtual void OnFinalMessage(HWND hWnd);
    // Called after the tree is built, before the first show.
    virtual void InitWindow() {}
    // A key pressed while the window has the focus, before the focused control sees it (see
    // ui/key_map.h); true when the window took it. Not called while the window is disabled or
    // another window runs modally over it. Without a handler Escape closes the window.
    virtual bool OnKey(const KeyChord& /*key*/) { return false; }
    CControlUI* CreateControl(std::u16string_view className) override;

    // The DPI of the monitor the window is on, 96 when there is no window.
    int GetMonitorDpi() const;
    // Sizes the window for the monitor's DPI, snapped to the skin's steps. Done before every
    // window's "windowinit" (with centring), so before its first request.
    void ApplyMonitorDpi();

    // True once "windowinit" has been handled.
    bool HasInitialized() const { return m_bInitSent; }

    struct Native;
    Native* NativeState() const { return m_pNative.get(); }

protected:
    CPaintManagerUI m_PaintManager;

private:
    friend struct WindowRegistry;
    void ApplyDpi(int dpi);
    friend class WindowSurface;
    void Destroy(UINT code);
    void DeliverClose(UINT code);

    HWND m_hWnd = nullptr;
    std::unique_ptr<Native> m_pNative;
    std::u16string m_sError;
    UINT m_nCloseCode = IDOK;
    bool m_bInitSent = false;
};

// Every live window whose class name is `className`, most recently created last (tests and
// the modal driver look windows up this way).
std::vector<WindowImplBase*> FindWindowsByClass(std::u16string_view className);
// The window a handle names, or nullptr when it is gone.
WindowImplBase* WindowFromHandle(HWND hwnd);
// The innermost window running a modal loop, or nullptr.
WindowImplBase* GetActiveModalWindow();
// Saves what the window shows as a PNG file (the gallery and end-to-end screenshots).
bool SaveWindowImage(WindowImplBase& window, std::u16string_view pngPath);
// Installs the delivery of posted messages (done by the first window; the application may
// call it at start-up).
void InstallPostDelivery();

// Opens `dialog` as a dialog over `owner` with `title`, centred, and runs it modally; returns
// its close code, or 0 when its layout cannot be loaded.
UINT RunDialog(WindowImplBase& dialog, HWND owner, std::u16string_view title);

}  // namespace ludora
