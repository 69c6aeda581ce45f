/*
 * Implements the stock skin controls on top of CControlUI: a label that paints padded, optionally
 * HTML text, and the text, button, option, check box, progress bar and scrolling banner built on
 * it. Each class answers its own interface name in GetInterface and passes other names down to its
 * base; classes with their own skin attributes handle them in SetAttribute and hand the rest to
 * the base. Buttons do not store hot or pushed state but ask the paint manager for it at paint
 * time, then swap colours or images around the base painter. Options of one group find their peers
 * by walking the manager's whole control tree, and the banner moves one pixel per timer tick from
 * the manager.
 */
#include "ui/controls.h"

#include <algorithm>

#include "ui/paint_manager.h"
#include "ui/render_engine.h"
#include "ui/ui_private.h"

namespace ludora {

namespace {
// Fallback text colours: kBodyText when a label has no text colour, kGreyText when it is disabled
// and has no disabled text colour.
constexpr DWORD kBodyText = 0xFF1F2933;
constexpr DWORD kGreyText = 0xFF9AA5B1;

// Depth-first walk from c that appends every option whose group equals `group`, in tree order.
// Options nested at any depth are found, but only through containers that override GetChildCount
// and GetChildAt.
void CollectOptions(CControlUI* c, const std::u16string& group, std::vector<COptionUI*>& out) {
    if (c == nullptr) {
        return;
    }
    // Check boxes also answer "Option", so they join groups the same way plain options do.
    if (auto* o = static_cast<COptionUI*>(c->GetInterface(u"Option"))) {
        if (o->GetGroup() == group) {
            out.push_back(o);
        }
    }
    for (int i = 0; i < c->GetChildCount(); ++i) {
        CollectOptions(c->GetChildAt(i), group, out);
    }
}
}  // namespace

// ---- label ----

CLabelUI::CLabelUI() = default;

LPCTSTR CLabelUI::GetClass() const {
    return u"LabelUI";
}

void* CLabelUI::GetInterface(std::u16string_view name) {
    if (name == u"Label") {
        return this;
    }
    return CControlUI::GetInterface(name);
}

void CLabelUI::SetTextStyle(UINT style) {
    m_uTextStyle = style;
    Invalidate();
}
void CLabelUI::SetTextColor(DWORD c) {
    m_dwTextColor = c;
    Invalidate();
}
void CLabelUI::SetFont(int index) {
    m_iFont = index;
    Invalidate();
}
void CLabelUI::SetTextPadding(RECT rc) {
    m_rcTextPadding = rc;
    Invalidate();
}
void CLabelUI::SetShowHtml(bool show) {
    m_bShowHtml = show;
    Invalidate();
}

// Height and any fixed width come from the base. With autocalcwidth on and a manager attached, the
// width becomes the measured single-line text width plus the scaled left and right text padding.
// Example: text 80 px wide and textpadding "4,0,6,0" at scale 1 give cx 90.
SIZE CLabelUI::EstimateSize(SIZE available) {
    SIZE sz = CControlUI::EstimateSize(available);
    if (m_bAutoCalcWidth && m_pManager != nullptr) {
        SIZE t = CRenderEngine::GetTextSize(m_pManager, m_sText, m_iFont, 0, m_bShowHtml);
        RECT pad = ScaleRect(m_rcTextPadding);
        sz.cx = t.cx + pad.left + pad.right;
    }
    return sz;
}

void CLabelUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    // The horizontal bits are cleared first, so "left" or an unknown word gives left alignment,
    // and "center" wins when both "center" and "right" appear. Vertical bits change only when
    // "top" or "bottom" appears. Example: "right bottom" yields DT_RIGHT | DT_BOTTOM.
    if (name == u"align") {
        m_uTextStyle &= ~(DT_CENTER | DT_RIGHT);
        if (value.find(u"center") != std::u16string_view::npos) {
            m_uTextStyle |= DT_CENTER;
        } else if (value.find(u"right") != std::u16string_view::npos) {
            m_uTextStyle |= DT_RIGHT;
        }
        if (value.find(u"top") != std::u16string_view::npos) {
            m_uTextStyle &= ~(DT_VCENTER | DT_BOTTOM);
        } else if (value.find(u"bottom") != std::u16string_view::npos) {
            m_uTextStyle = (m_uTextStyle & ~DT_VCENTER) | DT_BOTTOM;
        }
    } else if (name == u"valign") {
        // Both vertical bits are cleared first, so "top" or any other value leaves the text
        // top-aligned.
        m_uTextStyle &= ~(DT_VCENTER | DT_BOTTOM);
        if (value == u"center" || value == u"vcenter") {
            m_uTextStyle |= DT_VCENTER;
        } else if (value == u"bottom") {
            m_uTextStyle |= DT_BOTTOM;
        }
    } else if (name == u"endellipsis") {
        m_uTextStyle =
            ParseBool(value) ? (m_uTextStyle | DT_END_ELLIPSIS) : (m_uTextStyle & ~DT_END_ELLIPSIS);
    } else if (name == u"multiline" || name == u"wordbreak") {
        // The two names are synonyms: true switches from a single line to word breaking, false
        // switches back.
        m_uTextStyle = ParseBool(value) ? ((m_uTextStyle & ~DT_SINGLELINE) | DT_WORDBREAK)
                                        : ((m_uTextStyle | DT_SINGLELINE) & ~DT_WORDBREAK);
    } else if (name == u"font") {
        // Only the first number of the value is used as the font index.
        SetFont(ParseSize(value).cx);
    } else if (name == u"textcolor") {
        SetTextColor(ParseColor(value));
    } else if (name == u"disabledtextcolor") {
        SetDisabledTextColor(ParseColor(value));
    } else if (name == u"textpadding") {
        SetTextPadding(ParseRect(value));
    } else if (name == u"showhtml") {
        SetShowHtml(ParseBool(value));
    } else if (name == u"autocalcwidth") {
        // This changes the size the label asks for, so the parent has to lay out again; a repaint
        // alone would not be enough.
        m_bAutoCalcWidth = ParseBool(value);
        NeedParentUpdate();
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

void CLabelUI::PaintText(HDC hDC) {
    // The text colour falls back to kBodyText. When disabled, the disabled colour, or kGreyText,
    // replaces it whatever the enabled colour is.
    DWORD color = m_dwTextColor != 0 ? m_dwTextColor : kBodyText;
    if (!IsEnabled()) {
        color = m_dwDisabledTextColor != 0 ? m_dwDisabledTextColor : kGreyText;
    }
    PaintTextColored(hDC, color);
}

// Shared by subclasses that paint in a state colour. The text is drawn in the item rectangle
// shrunk by the scaled text padding. Empty text draws nothing.
void CLabelUI::PaintTextColored(HDC hDC, DWORD color) {
    if (m_sText.empty()) {
        return;
    }
    RECT pad = ScaleRect(m_rcTextPadding);
    RECT rc{m_rcItem.left + pad.left, m_rcItem.top + pad.top, m_rcItem.right - pad.right,
            m_rcItem.bottom - pad.bottom};
    if (m_bShowHtml) {
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, m_sText, color, m_iFont, m_uTextStyle);
    } else {
        CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, color, m_iFont, m_uTextStyle);
    }
}

// ---- text ----

CTextUI::CTextUI() {
    // Word breaking with no single-line, centring or right bits, so a text control wraps from the
    // top left.
    m_uTextStyle = DT_WORDBREAK;
}

LPCTSTR CTextUI::GetClass() const {
    return u"TextUI";
}

void* CTextUI::GetInterface(std::u16string_view name) {
    if (name == u"Text") {
        return this;
    }
    return CLabelUI::GetInterface(name);
}

// ---- button ----

CButtonUI::CButtonUI() {
    // Buttons default to one line of text centred both ways.
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
}

LPCTSTR CButtonUI::GetClass() const {
    return u"ButtonUI";
}

void* CButtonUI::GetInterface(std::u16string_view name) {
    if (name == u"Button") {
        return this;
    }
    return CLabelUI::GetInterface(name);
}

// The base refuses disabled or hidden controls. Handlers of "click" may delete this button, so
// callers that go on using members must check a CControlGuard, as COptionUI::Activate does.
bool CButtonUI::Activate() {
    if (!CControlUI::Activate()) {
        return false;
    }
    if (m_pManager != nullptr) {
        m_pManager->SendNotify(this, u"click");
    }
    return true;
}

// Hot and pushed state live in the manager, so state changes only need a repaint here. On release
// the button activates only while the pointer is still inside and it is enabled, so dragging off
// before release cancels the click.
void CButtonUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
        case UIEVENT_MOUSEENTER:
        case UIEVENT_MOUSELEAVE:
            Invalidate();
            return;
        case UIEVENT_BUTTONUP:
            Invalidate();
            if (PtInRect(m_rcItem, event.ptMouse) && IsEnabled()) {
                Activate();  // may delete this button: nothing after it
            }
            return;
        // Moves are swallowed: hover changes arrive as enter and leave events instead.
        case UIEVENT_MOUSEMOVE:
            return;
        default:
            CLabelUI::DoEvent(event);
    }
}

// The image set is allocated on first write, so buttons without images carry only an empty
// pointer. ImgOrEmpty never allocates; it returns a shared empty set instead.
CButtonUI::Images& CButtonUI::Img() {
    if (!m_pImages) {
        m_pImages = std::make_unique<Images>();
    }
    return *m_pImages;
}

const CButtonUI::Images& CButtonUI::ImgOrEmpty() const {
    static const Images none;
    return m_pImages ? *m_pImages : none;
}

// Disabled overrides everything else. Pushed is reported only while the button is also hot, so a
// press dragged off the button shows neither state. Without a manager the state is 0. Selection is
// not part of it; options test m_bSelected themselves.
UINT CButtonUI::CurrentState() const {
    if (!IsEnabled()) {
        return UISTATE_DISABLED;
    }
    if (m_pManager == nullptr) {
        return 0;
    }
    UINT state = 0;
    if (m_pManager->GetHotControl() == this) {
        state |= UISTATE_HOT;
        if (m_pManager->GetPushedControl() == this) {
            state |= UISTATE_PUSHED;
        }
    }
    return state;
}

// The Invalidate below runs for every attribute, including those the label handles.
void CButtonUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"normalimage") {
        Img().normal = value;
    } else if (name == u"hotimage") {
        Img().hot = value;
    } else if (name == u"pushedimage") {
        Img().pushed = value;
    } else if (name == u"focusedimage") {
        Img().focused = value;
    } else if (name == u"disabledimage") {
        Img().disabled = value;
    } else if (name == u"foreimage") {
        Img().fore = value;
    } else if (name == u"hotbkcolor") {
        m_dwHotBkColor = ParseColor(value);
    } else if (name == u"pushedbkcolor") {
        m_dwPushedBkColor = ParseColor(value);
    } else if (name == u"hotbordercolor") {
        m_dwHotBorderColor = ParseColor(value);
    } else if (name == u"hottextcolor") {
        m_dwHotTextColor = ParseColor(value);
    } else if (name == u"pushedtextcolor") {
        m_dwPushedTextColor = ParseColor(value);
    } else {
        CLabelUI::SetAttribute(name, value);
    }
    Invalidate();
}

// The stored background colour is swapped only for the base painter's call and then restored, so
// state colours never overwrite it. Priority is pushed, then hot, then disabled. A disabled button
// gets the fixed disabled colour only when it has a background whose RGB part is not white.
// Example: 0xFF2B7DE9 paints as 0xFFC9D2DC, while 0xFFFFFFFF stays white.
void CButtonUI::PaintBkColor(HDC hDC) {
    UINT state = CurrentState();
    DWORD saved = m_dwBackColor;
    if ((state & UISTATE_PUSHED) != 0 && m_dwPushedBkColor != 0) {
        m_dwBackColor = m_dwPushedBkColor;
    } else if ((state & UISTATE_HOT) != 0 && m_dwHotBkColor != 0) {
        m_dwBackColor = m_dwHotBkColor;
    } else if ((state & UISTATE_DISABLED) != 0 && m_dwBackColor != 0 &&
               (m_dwBackColor & 0xFFFFFF) != 0xFFFFFF) {
        m_dwBackColor = 0xFFC9D2DC;
    }
    CLabelUI::PaintBkColor(hDC);
    m_dwBackColor = saved;
}

// Pushed implies hot, so the hot border also shows while pressed.
void CButtonUI::PaintBorder(HDC hDC) {
    UINT state = CurrentState();
    DWORD saved = m_dwBorderColor;
    if ((state & UISTATE_HOT) != 0 && m_dwHotBorderColor != 0) {
        m_dwBorderColor = m_dwHotBorderColor;
    }
    CLabelUI::PaintBorder(hDC);
    m_dwBorderColor = saved;
}

// Image priority is disabled, then pushed, then hot, then normal, each falling back to the next
// when empty. The fore image is drawn over whichever state image was chosen, in every state.
void CButtonUI::PaintStatusImage(HDC hDC) {
    UINT state = CurrentState();
    const std::u16string* img = &ImgOrEmpty().normal;
    if ((state & UISTATE_DISABLED) != 0 && !ImgOrEmpty().disabled.empty()) {
        img = &ImgOrEmpty().disabled;
    } else if ((state & UISTATE_PUSHED) != 0 && !ImgOrEmpty().pushed.empty()) {
        img = &ImgOrEmpty().pushed;
    } else if ((state & UISTATE_HOT) != 0 && !ImgOrEmpty().hot.empty()) {
        img = &ImgOrEmpty().hot;
    }
    if (!img->empty()) {
        CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcItem, *img);
    }
    if (!ImgOrEmpty().fore.empty()) {
        CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcItem, ImgOrEmpty().fore);
    }
}

// A disabled button reports only UISTATE_DISABLED, so it falls through to the label, which picks
// the disabled colour.
void CButtonUI::PaintText(HDC hDC) {
    UINT state = CurrentState();
    if ((state & UISTATE_PUSHED) != 0 && m_dwPushedTextColor != 0) {
        PaintTextColored(hDC, m_dwPushedTextColor);
    } else if ((state & UISTATE_HOT) != 0 && m_dwHotTextColor != 0) {
        PaintTextColored(hDC, m_dwHotTextColor);
    } else {
        CLabelUI::PaintText(hDC);
    }
}

// ---- option ----

COptionUI::~COptionUI() = default;

LPCTSTR COptionUI::GetClass() const {
    return u"OptionUI";
}

void* COptionUI::GetInterface(std::u16string_view name) {
    if (name == u"Option") {
        return this;
    }
    return CButtonUI::GetInterface(name);
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    CButtonUI::SetManager(manager, parent, init);
}

// "click" is sent before the selection changes, so click handlers still see the old state. The
// guard stops the method touching members when a handler deleted this option. A grouped option
// only selects, so clicking an already selected one changes nothing; an ungrouped option toggles.
bool COptionUI::Activate() {
    CControlGuard guard(this);
    if (!CButtonUI::Activate() || !guard.IsAlive()) {
        return false;
    }
    if (!m_sGroupName.empty()) {
        Selected(true);
    } else {
        Selected(!m_bSelected);
    }
    return true;
}

// Unchanged selection returns at once, so no duplicate notification is sent. The new state is set
// before peers are cleared. Each peer's Selected(false) may notify, and a handler may delete this
// option, so the guard is checked after every peer. Peers clear without walking the group again,
// so recursion is one level deep. Peers are notified before this option is.
void COptionUI::Selected(bool selected, bool triggerEvent) {
    if (m_bSelected == selected) {
        return;
    }
    m_bSelected = selected;
    Invalidate();
    CControlGuard guard(this);
    // Without a manager or a group name no peers are cleared.
    if (selected && !m_sGroupName.empty() && m_pManager != nullptr) {
        std::vector<COptionUI*> group;
        CollectOptions(m_pManager->GetRoot(), m_sGroupName, group);
        for (COptionUI* o : group) {
            if (o != this && o->IsSelected()) {
                o->Selected(false, triggerEvent);
            }
            if (!guard.IsAlive()) {
                return;
            }
        }
    }
    if (triggerEvent && m_pManager != nullptr) {
        m_pManager->SendNotify(this, u"selectchanged", selected ? 1 : 0);
    }
}

void COptionUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"group") {
        m_sGroupName = value;
    } else if (name == u"selected") {
        // Sets the state without a notification. Peers are cleared only if "group" was applied
        // earlier and a manager is attached, so attribute order matters.
        Selected(ParseBool(value), false);
    } else if (name == u"selectedimage") {
        Img().selected = value;
    } else if (name == u"selectedhotimage") {
        Img().selectedHot = value;
    } else if (name == u"selectedbkcolor") {
        m_dwSelectedBkColor = ParseColor(value);
    } else if (name == u"selectedtextcolor") {
        m_dwSelectedTextColor = ParseColor(value);
    } else {
        CButtonUI::SetAttribute(name, value);
    }
}

// A selected background overrides the hot and pushed colours of the button.
void COptionUI::PaintBkColor(HDC hDC) {
    if (m_bSelected && m_dwSelectedBkColor != 0) {
        CRenderEngine::DrawColor(hDC, m_rcItem, m_dwSelectedBkColor);
        return;
    }
    CButtonUI::PaintBkColor(hDC);
}

// A selected option uses selectedhotimage while hot, else selectedimage. When the chosen image is
// empty it falls back to the button's state images, so it then looks unselected.
void COptionUI::PaintStatusImage(HDC hDC) {
    if (m_bSelected) {
        const std::u16string& img =
            (CurrentState() & UISTATE_HOT) != 0 && !ImgOrEmpty().selectedHot.empty()
                ? ImgOrEmpty().selectedHot
                : ImgOrEmpty().selected;
        if (!img.empty()) {
            CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcItem, img);
            if (!ImgOrEmpty().fore.empty()) {
                CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcItem,
                                               ImgOrEmpty().fore);
            }
            return;
        }
    }
    CButtonUI::PaintStatusImage(hDC);
}

void COptionUI::PaintText(HDC hDC) {
    if (m_bSelected && m_dwSelectedTextColor != 0) {
        PaintTextColored(hDC, m_dwSelectedTextColor);
        return;
    }
    CButtonUI::PaintText(hDC);
}

// ---- check box ----

CCheckBoxUI::CCheckBoxUI() {
    // Text is left-aligned after 20 units of padding, clear of the drawn box, which spans 2 to 16
    // units from the left edge.
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
    m_rcTextPadding = RECT{20, 0, 0, 0};
}

LPCTSTR CCheckBoxUI::GetClass() const {
    return u"CheckBoxUI";
}

void* CCheckBoxUI::GetInterface(std::u16string_view name) {
    if (name == u"CheckBox") {
        return this;
    }
    return COptionUI::GetInterface(name);
}

// Skips COptionUI, so selectedbkcolor has no effect on a check box; the button's state colours
// still apply.
void CCheckBoxUI::PaintBkColor(HDC hDC) {
    CButtonUI::PaintBkColor(hDC);
}

// Either a normal or a selected image selects the skin path. Otherwise a 14-unit box is drawn,
// centred vertically and 2 units from the left. Example: a 30 px item at scale 1 puts the box 8 px
// below its top.
void CCheckBoxUI::PaintStatusImage(HDC hDC) {
    if (!ImgOrEmpty().normal.empty() || !ImgOrEmpty().selected.empty()) {
        COptionUI::PaintStatusImage(hDC);
        return;
    }
    // No skin images: a drawn box in the palette's colours.
    int s = Scale(14);
    int top = m_rcItem.top + (m_rcItem.bottom - m_rcItem.top - s) / 2;
    RECT box{m_rcItem.left + Scale(2), top, m_rcItem.left + Scale(2) + s, top + s};
    bool hot = (CurrentState() & UISTATE_HOT) != 0;
    if (m_bSelected) {
        CRenderEngine::FillRoundRect(hDC, box, Scale(3), Scale(3),
                                     IsEnabled() ? 0xFFF08C00 : 0xFFC9D2DC);
        CRenderEngine::SetAntiAlias(hDC, true);
        int w = Scale(2);
        // Each RECT gives the line's two end points (left, top) and (right, bottom), set in
        // fourteenths of the box so the tick scales with it. At s = 14 the strokes run (3,7) to
        // (6,10) to (11,4) within the box.
        CRenderEngine::DrawLine(hDC,
                                RECT{box.left + s * 3 / 14, box.top + s * 7 / 14,
                                     box.left + s * 6 / 14, box.top + s * 10 / 14},
                                w, 0xFFFFFFFF);
        CRenderEngine::DrawLine(hDC,
                                RECT{box.left + s * 6 / 14, box.top + s * 10 / 14,
                                     box.left + s * 11 / 14, box.top + s * 4 / 14},
                                w, 0xFFFFFFFF);
        CRenderEngine::SetAntiAlias(hDC, false);
    } else {
        // Unchecked: a white box with a 1 px outline that takes the accent colour while hot. A
        // disabled box is never hot.
        CRenderEngine::FillRoundRect(hDC, box, Scale(3), Scale(3), 0xFFFFFFFF);
        CRenderEngine::DrawRoundRect(hDC, box, 1, Scale(3), Scale(3),
                                     hot ? 0xFFF08C00 : 0xFF9FB1C6);
    }
}

// ---- progress ----

LPCTSTR CProgressUI::GetClass() const {
    return u"ProgressUI";
}

void* CProgressUI::GetInterface(std::u16string_view name) {
    if (name == u"Progress") {
        return this;
    }
    return CLabelUI::GetInterface(name);
}

void CProgressUI::SetMinValue(int v) {
    m_nMin = v;
    Invalidate();
}
void CProgressUI::SetMaxValue(int v) {
    m_nMax = v;
    Invalidate();
}
void CProgressUI::SetValue(int v) {
    m_nValue = v;
    Invalidate();
}

void CProgressUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"min") {
        SetMinValue(ParseSize(value).cx);
    } else if (name == u"max") {
        SetMaxValue(ParseSize(value).cx);
    } else if (name == u"value") {
        SetValue(ParseSize(value).cx);
    } else if (name == u"forecolor") {
        m_dwForeColor = ParseColor(value);
    } else if (name == u"foreimage") {
        m_sForeImage = value;
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

// Nothing is drawn when max is not above min. The value is clamped, and the fill width is
// proportional, with the product taken in 64 bits so large ranges do not overflow int. Example:
// min 0, max 200, value 50 and a 300 px item give a 75 px fill. The fore image takes priority over
// the fore colour.
void CProgressUI::PaintStatusImage(HDC hDC) {
    if (m_nMax <= m_nMin) {
        return;
    }
    int v = std::clamp(m_nValue, m_nMin, m_nMax);
    RECT rc = m_rcItem;
    rc.right = rc.left + static_cast<int>(static_cast<long long>(v - m_nMin) *
                                          (rc.right - rc.left) / (m_nMax - m_nMin));
    if (!m_sForeImage.empty()) {
        CRenderEngine::DrawImageString(hDC, m_pManager, rc, rc, m_sForeImage);
    } else if (m_dwForeColor != 0) {
        CRenderEngine::DrawColor(hDC, rc, m_dwForeColor);
    }
}

// ---- scrolling banner ----

CRollTextUI::CRollTextUI() = default;

// Asks the manager to drop this control's timers before it goes away.
CRollTextUI::~CRollTextUI() {
    if (m_pManager != nullptr) {
        m_pManager->KillTimer(this);
    }
}

LPCTSTR CRollTextUI::GetClass() const {
    return u"RollTextUI";
}

void* CRollTextUI::GetInterface(std::u16string_view name) {
    if (name == u"RollText") {
        return this;
    }
    return CLabelUI::GetInterface(name);
}

// Restarts from offset 0. `speed` is the tick interval given to the manager, raised to at least 1.
// `timeLimit` is multiplied by 1000 for the end timer, and 0 or less sets no end timer. Without a
// manager the banner is marked rolling but never moves.
void CRollTextUI::BeginRoll(int direction, long speed, long timeLimit) {
    EndRoll();
    m_nDirection = direction;
    m_nOffset = 0;
    m_bRolling = true;
    if (m_pManager != nullptr) {
        m_pManager->SetTimer(this, kRollTimer, static_cast<UINT>(std::max(speed, 1L)));
        if (timeLimit > 0) {
            m_pManager->SetTimer(this, kRollEndTimer, static_cast<UINT>(timeLimit * 1000));
        }
    }
    Invalidate();
}

// Clearing the offset and the rolling flag makes the text paint in place again.
void CRollTextUI::EndRoll() {
    if (m_pManager != nullptr) {
        m_pManager->KillTimer(this, kRollTimer);
        m_pManager->KillTimer(this, kRollEndTimer);
    }
    m_bRolling = false;
    m_nOffset = 0;
    Invalidate();
}

// New text starts again from the entry edge.
void CRollTextUI::SetText(std::u16string_view text) {
    CLabelUI::SetText(text);
    m_nOffset = 0;
}

// Length of the text along the roll direction. Vertical rolls wrap it to the padded width and
// return its height; horizontal rolls measure one unwrapped line. Returns 0 without a manager.
int CRollTextUI::TextExtent() const {
    if (m_pManager == nullptr) {
        return 0;
    }
    bool vertical = m_nDirection == ROLLTEXT_UP || m_nDirection == ROLLTEXT_DOWN;
    RECT pad = ScaleRect(m_rcTextPadding);
    int width = m_rcItem.right - m_rcItem.left - pad.left - pad.right;
    SIZE sz =
        CRenderEngine::GetTextSize(m_pManager, m_sText, m_iFont, vertical ? width : 0, m_bShowHtml);
    return vertical ? sz.cy : sz.cx;
}

// Each tick adds one pixel. The offset wraps only once it passes the view length plus the text
// length, so the text has fully entered and fully left. Example: a 200 px view and 150 px of text
// cycle the offset through 0 to 350.
void CRollTextUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_TIMER && event.wParam == kRollTimer) {
        bool vertical = m_nDirection == ROLLTEXT_UP || m_nDirection == ROLLTEXT_DOWN;
        int view = vertical ? m_rcItem.bottom - m_rcItem.top : m_rcItem.right - m_rcItem.left;
        ++m_nOffset;
        if (m_nOffset > view + TextExtent()) {
            m_nOffset = 0;  // the text has left: it comes in again
        }
        Invalidate();
        return;
    }
    // The end timer is killed so it fires once, but rolling goes on: a "textrollend" handler must
    // call EndRoll to stop it.
    if (event.Type == UIEVENT_TIMER && event.wParam == kRollEndTimer) {
        if (m_pManager != nullptr) {
            m_pManager->KillTimer(this, kRollEndTimer);
            m_pManager->SendNotify(this, u"textrollend");
        }
        return;
    }
    CLabelUI::DoEvent(event);
}

void CRollTextUI::PaintText(HDC hDC) {
    if (m_sText.empty()) {
        return;
    }
    RECT pad = ScaleRect(m_rcTextPadding);
    RECT view{m_rcItem.left + pad.left, m_rcItem.top + pad.top, m_rcItem.right - pad.right,
              m_rcItem.bottom - pad.bottom};
    if (IsRectEmpty(view)) {
        return;
    }
    DWORD color = m_dwTextColor != 0 ? m_dwTextColor : kBodyText;
    RECT rc = view;
    // Position comes from rc, so the centring and right bits are dropped.
    UINT style = m_uTextStyle & ~(DT_CENTER | DT_RIGHT);
    if (m_bRolling) {
        int extent = TextExtent();
        switch (m_nDirection) {
            case ROLLTEXT_LEFT:
                // Leftward text starts at the view's right edge and moves left as the offset
                // grows, in a rectangle 4 px wider than measured. Example: view.right 300, offset
                // 50, extent 120 give rc from 250 to 374.
                rc.left = view.right - m_nOffset;
                rc.right = rc.left + extent + 4;
                break;
            case ROLLTEXT_RIGHT:
                rc.right = view.left + m_nOffset;
                rc.left = rc.right - extent - 4;
                break;
            case ROLLTEXT_UP:
                rc.top = view.bottom - m_nOffset;
                rc.bottom = rc.top + extent;
                // Vertical rolls force word breaking so the drawn height matches what TextExtent
                // measured.
                style = (style & ~DT_SINGLELINE) | DT_WORDBREAK;
                break;
            // Covers ROLLTEXT_DOWN and any other direction value.
            default:
                rc.bottom = view.top + m_nOffset;
                rc.top = rc.bottom - extent;
                style = (style & ~DT_SINGLELINE) | DT_WORDBREAK;
                break;
        }
    }
    // The clip keeps text that has moved outside the padded view from showing; it is restored
    // right after drawing.
    CRenderEngine::SaveClip(hDC, view);
    if (m_bShowHtml) {
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, m_sText, color, m_iFont, style);
    } else {
        CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, color, m_iFont, style);
    }
    CRenderEngine::RestoreClip(hDC);
}

// The banner has no attributes of its own; everything goes to the label.
void CRollTextUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    CLabelUI::SetAttribute(name, value);
}

}  // namespace ludora
