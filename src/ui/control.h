// The base of every control: name, text, state, skin attributes, geometry and painting.
//
// The UI layer follows DuiLib's model. A window is one native surface; its controls are light
// objects in a tree that the paint manager lays out (fixed sizes, `padding`, `inset`,
// `childpadding`, `float` + `pos`) and paints from their skin attributes. Only the controls
// that need real text input or a real browser (edits, date pickers, the browser) carry a
// native widget, kept in step with the control's rectangle. Window code never sees Qt.
//
//     auto* login = static_cast<CButtonUI*>(m_PaintManager.FindControl(u"btnLogin"));
//     void Notify(TNotifyUI& msg) override {
//         if (msg.sType == u"click" && msg.pSender->GetName() == u"btnLogin") ...
//         WindowImplBase::Notify(msg);
//     }
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui_base.h"

namespace ludora {

class CPaintManagerUI;
class CControlUI;
struct UINameEntry;  // the paint manager's list of the controls that carry one name
struct NativeHost;   // the native widget of a control that has one (private to the UI layer)

// One notification: "click", "selectchanged", "itemselect", "itemclick", "headerclick",
// "return", "windowinit", "textchanged", "timer", ...
struct TNotifyUI {
    std::u16string sType;
    std::u16string sVirtualWnd;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class INotifyUI {
public:
    virtual void Notify(TNotifyUI& msg) = 0;

protected:
    ~INotifyUI() = default;
};

// Input routed to a control by its paint manager.
enum UIEventType {
    UIEVENT_MOUSEMOVE = 1,
    UIEVENT_MOUSELEAVE,
    UIEVENT_MOUSEENTER,
    UIEVENT_BUTTONDOWN,
    UIEVENT_BUTTONUP,
    UIEVENT_DBLCLICK,
    UIEVENT_RBUTTONDOWN,
    UIEVENT_SCROLLWHEEL,
    UIEVENT_KEYDOWN,
    UIEVENT_TIMER,
};

struct TEventUI {
    int Type = 0;
    CControlUI* pSender = nullptr;
    POINT ptMouse;
    WPARAM wParam = 0;  // timer id; wheel: 1 up, 0 down
    LPARAM lParam = 0;
    unsigned chKey = 0;
};

// Button states used by painting.
constexpr UINT UISTATE_HOT = 0x1;
constexpr UINT UISTATE_PUSHED = 0x2;
constexpr UINT UISTATE_SELECTED = 0x4;
constexpr UINT UISTATE_DISABLED = 0x8;
constexpr UINT UISTATE_CAPTURED = 0x10;

class CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    // Identity.
    virtual std::u16string GetName() const { return m_sName; }
    virtual void SetName(std::u16string_view name);
    virtual LPCTSTR GetClass() const;
    // Returns this object when it answers to `name` ("Control", "Label", "ListTextElement",
    // ...), nullptr otherwise.
    virtual void* GetInterface(std::u16string_view name);
    virtual bool IsContainer() const { return false; }

    // Tree.
    CPaintManagerUI* GetManager() const { return m_pManager; }
    virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);
    CControlUI* GetParent() const { return m_pParent; }
    // Children for tree walks; containers override.
    virtual int GetChildCount() const { return 0; }
    virtual CControlUI* GetChildAt(int) const { return nullptr; }

    // Text.
    virtual std::u16string GetText() const { return m_sText; }
    virtual void SetText(std::u16string_view text);
    std::u16string GetToolTip() const { return Ext().sToolTip; }
    void SetToolTip(std::u16string_view tip);

    // State.
    virtual bool IsVisible() const { return m_bVisible && m_bInternVisible; }
    virtual void SetVisible(bool visible = true);
    // Visibility imposed by an ancestor (a hidden tab page, a collapsed parent).
    virtual void SetInternVisible(bool visible = true);
    virtual bool IsEnabled() const { return m_bEnabled; }
    virtual void SetEnabled(bool enable = true);
    bool IsMouseEnabled() const { return m_bMouseEnabled; }
    void SetMouseEnabled(bool enable) { m_bMouseEnabled = enable; }
    bool IsFloat() const { return m_bFloat; }
    void SetFloat(bool f);
    UINT_PTR GetTag() const { return m_pTag; }
    void SetTag(UINT_PTR tag) { m_pTag = tag; }
    std::u16string GetUserData() const { return m_sUserData; }
    void SetUserData(std::u16string_view data) { m_sUserData = data; }

    // Appearance (colours are 0xAARRGGBB; 0 means none).
    DWORD GetBkColor() const { return m_dwBackColor; }
    void SetBkColor(DWORD c);
    DWORD GetBorderColor() const { return m_dwBorderColor; }
    void SetBorderColor(DWORD c);
    int GetBorderSize() const { return m_nBorderSize; }
    void SetBorderSize(int n);
    void SetBorderRound(SIZE round);
    std::u16string GetBkImage() const { return Ext().sBkImage; }
    void SetBkImage(std::u16string_view image);

    // Geometry, in pixels at 96 DPI (the paint manager scales).
    const RECT& GetPos() const { return m_rcItem; }
    virtual void SetPos(RECT rc, bool needInvalidate = true);
    // Moves this control and its children by (dx, dy) without laying them out again.
    virtual void Move(SIZE offset, bool needInvalidate = true);
    RECT GetPadding() const { return m_rcPadding; }
    void SetPadding(RECT rc);
    RECT GetFixedXY() const { return Ext().rcXY; }  // `pos` of a floating control
    int GetFixedWidth() const;                      // scaled; 0 when the layout decides
    int GetFixedHeight() const;
    void SetFixedWidth(int cx);
    void SetFixedHeight(int cy);
    int GetMinWidth() const;
    int GetMaxWidth() const;
    int GetMinHeight() const;
    int GetMaxHeight() const;
    void SetMinWidth(int cx);
    void SetMaxWidth(int cx);
    void SetMinHeight(int cy);
    void SetMaxHeight(int cy);
    // The size this control asks of its layout; 0 in a dimension means "whatever is left".
    virtual SIZE EstimateSize(SIZE available);

    // Attributes of the skin format, by their layout names.
    virtual void SetAttribute(std::u16string_view name, std::u16string_view value);
    // Applies `name="value" name2='value'` pairs, as in `<Default>` and `itemattr`.
    void ApplyAttributeList(std::u16string_view list);

    // Input and painting, driven by the paint manager.
    virtual void DoInit() {}
    virtual void DoEvent(TEventUI& event);
    virtual bool Activate();  // a click: "click" for buttons; false when disabled or hidden
    virtual void DoPaint(HDC hDC, const RECT& rcPaint);
    virtual void PaintBkColor(HDC hDC);
    virtual void PaintBkImage(HDC hDC);
    virtual void PaintStatusImage(HDC hDC);
    virtual void PaintText(HDC hDC);
    virtual void PaintBorder(HDC hDC);
    void Invalidate();
    void NeedUpdate();        // this control's layout changed
    void NeedParentUpdate();  // its size changed: the parent lays out again

    // The rectangle of the parent chain that is visible on the surface (scrolled lists clip).
    RECT GetClipRect() const;

    // Native widget support (edits, date pickers, browser).
    NativeHost* GetNative() const { return m_pNative.get(); }
    virtual void SyncNative() {}

protected:
    void SetNative(std::unique_ptr<NativeHost> host);
    int Scale(int v) const;
    RECT ScaleRect(RECT r) const;

    CPaintManagerUI* m_pManager = nullptr;
    CControlUI* m_pParent = nullptr;
    std::u16string m_sName;
    std::u16string m_sText;
    std::u16string m_sUserData;
    UINT_PTR m_pTag = 0;
    bool m_bVisible = true;
    bool m_bInternVisible = true;
    bool m_bEnabled = true;
    bool m_bMouseEnabled = true;
    bool m_bFloat = false;
    bool m_bUpdateNeeded = true;
    RECT m_rcItem;
    RECT m_rcPadding;
    SIZE m_cxyFixed;
    SIZE m_cxyMin;
    SIZE m_cxyMax{9999, 9999};
    DWORD m_dwBackColor = 0;
    DWORD m_dwBorderColor = 0;
    int m_nBorderSize = 0;

    // What few controls use lives out of line, so that a row of labels stays small.
    struct Extra {
        std::u16string sToolTip;
        std::u16string sBkImage;
        RECT rcXY;
        RECT rcBorderSize;  // per-side border widths when given as four numbers
        SIZE cxyBorderRound;
        DWORD dwBackColor2 = 0;
        DWORD dwFocusBorderColor = 0;
    };
    const Extra& Ext() const;
    Extra& MutableExt();

private:
    friend class CPaintManagerUI;
    std::unique_ptr<NativeHost> m_pNative;
    std::unique_ptr<Extra> m_pExtra;
    // Where the manager's name index lists this control (nullptr: not listed).
    UINameEntry* m_pNameEntry = nullptr;
    size_t m_iNameSlot = 0;
};

// Tells whether a control outlived a notification: a handler may delete the row that sent it.
class CControlGuard {
public:
    explicit CControlGuard(const CControlUI* control);
    ~CControlGuard();
    CControlGuard(const CControlGuard&) = delete;
    CControlGuard& operator=(const CControlGuard&) = delete;
    bool IsAlive() const { return m_control != nullptr; }
    // Called by every control's destructor.
    static void ControlGone(const CControlUI* control);

private:
    const CControlUI* m_control;
    CControlGuard* m_next;
};

// Parses "#AARRGGBB", "#RRGGBB", "0xAARRGGBB" into a colour (RRGGBB gets full alpha).
DWORD ParseColor(std::u16string_view value);
// Parses "l,t,r,b" (missing numbers are 0).
RECT ParseRect(std::u16string_view value);
SIZE ParseSize(std::u16string_view value);
bool ParseBool(std::u16string_view value);

}  // namespace ludora
