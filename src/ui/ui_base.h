// Plain types, constants and window-level functions of the UI layer (handles, messages,
// timers, styles) in the shapes the window code expects from the desktop platform.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/post.h"

namespace ludora {

using UINT = unsigned int;
using DWORD = std::uint32_t;
using BYTE = std::uint8_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LPCTSTR = const char16_t*;

struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
struct SIZE {
    int cx = 0;
    int cy = 0;
};
struct POINT {
    int x = 0;
    int y = 0;
};

inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool IsRectEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
inline bool PtInRect(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
// Returns false (and an empty `out`) when the rectangles do not overlap.
bool IntersectRect(RECT& out, const RECT& a, const RECT& b);

// A window handle names a window by its post id (never reused), so a stale handle is simply a
// window that is gone: posts to it are dropped, IsWindow says false.
struct HWND__;
using HWND = HWND__*;
inline HWND HwndFromId(WindowId id) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id));
}
inline WindowId IdFromHwnd(HWND h) {
    return static_cast<WindowId>(reinterpret_cast<std::uintptr_t>(h));
}

// The painting surface handed to DoPaint and CRenderEngine.
struct UIPaintDC;
using HDC = UIPaintDC*;

// Messages.
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_DPICHANGED = 0x02E0;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

inline constexpr unsigned LOWORD(std::uintptr_t v) {
    return static_cast<unsigned>(v & 0xFFFF);
}
inline constexpr unsigned HIWORD(std::uintptr_t v) {
    return static_cast<unsigned>((v >> 16) & 0xFFFF);
}
inline constexpr WPARAM MAKEWPARAM(unsigned lo, unsigned hi) {
    return static_cast<WPARAM>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16));
}

// Window styles accepted by WindowImplBase::Create. WS_VISIBLE shows the window once the
// event loop runs; WS_CAPTION gives it the desktop's title bar.
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000u;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000u;
constexpr DWORD WS_CAPTION = 0x00C00000u;
constexpr DWORD WS_SYSMENU = 0x00080000u;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100u;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);
constexpr DWORD UI_WNDSTYLE_DIALOG =
    WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;

// Close and message-box results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Message-box types: one button set plus one icon.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONMASK = 0xF0;

// Text drawing flags of CRenderEngine::DrawText and the controls' `align` / `valign`.
constexpr UINT DT_TOP = 0x0;
constexpr UINT DT_LEFT = 0x0;
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_WORDBREAK = 0x10;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_NOPREFIX = 0x800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

// Posts a message without payload to a window; false when the window is gone. Any thread.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// True while `hwnd` names a window that has not been closed.
bool IsWindow(HWND hwnd);
// A window is disabled while a modal window or message box it owns is open.
bool IsWindowEnabled(HWND hwnd);
void EnableWindow(HWND hwnd, bool enable);
// Window timers: WM_TIMER with `id` as wParam every `elapse` ms until KillTimer. Setting an
// existing id restarts it. UI thread only.
bool SetTimer(HWND hwnd, UINT_PTR id, UINT elapse);
bool KillTimer(HWND hwnd, UINT_PTR id);

// Clamps a monitor DPI to the steps the skin is drawn for: anything below 120 gives 96,
// otherwise the largest of 120, 144, 168, 192 that does not exceed it.
int SnapDpi(int dpi);

}  // namespace ludora
