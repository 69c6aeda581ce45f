/*
 * Implements the base control: parsers for attribute text, property setters, default painting,
 * mouse-event bubbling and lifetime bookkeeping. Setters that change only appearance call
 * Invalidate, which repaints the item rectangle clipped to every ancestor. Setters that change
 * size or placement call NeedParentUpdate, which flags the parent chain and the manager for a
 * layout pass. Attribute lists are split into name/value pairs and sent through the virtual
 * SetAttribute, so subclasses extend the same path. Rarely used properties live in a lazily
 * allocated Extra block, and destruction clears guards and the manager's registrations for the
 * control.
 */
#include "ui/control.h"

#include <algorithm>
#include <utility>

#include "ui/paint_manager.h"
#include "ui/render_engine.h"
#include "ui/ui_private.h"

namespace ludora {

namespace {

// Reads one signed decimal starting at pos, skipping spaces and commas first, and leaves pos after
// the digits, so repeated calls walk a list such as "1, -2,3". A field with no digits yields 0,
// and a character that is not a digit, space or comma stops every later call at the same place.
int ParseInt(std::u16string_view s, size_t& pos) {
    while (pos < s.size() && (s[pos] == u' ' || s[pos] == u',')) {
        ++pos;
    }
    bool neg = false;
    if (pos < s.size() && (s[pos] == u'-' || s[pos] == u'+')) {
        neg = s[pos] == u'-';
        ++pos;
    }
    long v = 0;
    while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9') {
        // Clamping at each step keeps the long from overflowing: "999999999999" yields 100000000.
        v = std::min(v * 10 + (s[pos] - u'0'), 100000000L);
        ++pos;
    }
    return static_cast<int>(neg ? -v : v);
}

}  // namespace

// Touching or disjoint rectangles count as empty; out is then zeroed, so callers may use it
// whatever the result.
bool IntersectRect(RECT& out, const RECT& a, const RECT& b) {
    out = RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    if (IsRectEmpty(out)) {
        out = RECT{};
        return false;
    }
    return true;
}

// Accepts "#", "0x" or bare hex and reads at most eight digits, stopping at the first non-hex
// character. With six or fewer digits the alpha byte is forced to 0xFF: "#FF0000" gives
// 0xFFFF0000, while "#80FF0000" keeps 0x80 as alpha.
DWORD ParseColor(std::u16string_view v) {
    while (!v.empty() && v.front() == u' ') {
        v.remove_prefix(1);
    }
    if (!v.empty() && v.front() == u'#') {
        v.remove_prefix(1);
    } else if (v.size() > 1 && v[0] == u'0' && (v[1] == u'x' || v[1] == u'X')) {
        v.remove_prefix(2);
    }
    DWORD c = 0;
    size_t digits = 0;
    for (char16_t ch : v) {
        int d;
        if (ch >= u'0' && ch <= u'9') {
            d = ch - u'0';
        } else if (ch >= u'a' && ch <= u'f') {
            d = ch - u'a' + 10;
        } else if (ch >= u'A' && ch <= u'F') {
            d = ch - u'A' + 10;
        } else {
            break;
        }
        c = (c << 4) | static_cast<DWORD>(d);
        if (++digits == 8) {
            break;
        }
    }
    if (digits <= 6) {
        c |= 0xFF000000u;
    }
    return c;
}

// Four ParseInt calls share one position; missing fields become 0, so "10,20" gives {10,20,0,0}.
RECT ParseRect(std::u16string_view value) {
    size_t pos = 0;
    RECT r;
    r.left = ParseInt(value, pos);
    r.top = ParseInt(value, pos);
    r.right = ParseInt(value, pos);
    r.bottom = ParseInt(value, pos);
    return r;
}

SIZE ParseSize(std::u16string_view value) {
    size_t pos = 0;
    SIZE s;
    s.cx = ParseInt(value, pos);
    s.cy = ParseInt(value, pos);
    return s;
}

// Only the exact strings "true" and "1" are true; "True" or "yes" give false.
bool ParseBool(std::u16string_view value) {
    return value == u"true" || value == u"1";
}

CControlUI::CControlUI() = default;

namespace {
// Head of an intrusive singly linked list of live guards, newest first.
CControlGuard* g_guards = nullptr;  // UI thread only
}

// Pushes the new guard at the head of the list.
CControlGuard::CControlGuard(const CControlUI* control) : m_control(control), m_next(g_guards) {
    g_guards = this;
}

// Searches the whole list rather than popping the head, so guards may be destroyed in any order.
CControlGuard::~CControlGuard() {
    for (CControlGuard** p = &g_guards; *p != nullptr; p = &(*p)->m_next) {
        if (*p == this) {
            *p = m_next;
            break;
        }
    }
}

// Nulls the pointer in every guard watching this control, so a guard's holder sees null once the
// control is destroyed.
void CControlGuard::ControlGone(const CControlUI* control) {
    for (CControlGuard* g = g_guards; g != nullptr; g = g->m_next) {
        if (g->m_control == control) {
            g->m_control = nullptr;
        }
    }
}

CControlUI::~CControlUI() {
    // Guards are cleared before anything else, so they already read null while the manager
    // deregisters the control.
    CControlGuard::ControlGone(this);
    if (m_pManager != nullptr) {
        m_pManager->UnlistName(this, m_sName);
        m_pManager->ReapControl(this);
    }
}

LPCTSTR CControlUI::GetClass() const {
    return u"ControlUI";
}

void* CControlUI::GetInterface(std::u16string_view name) {
    if (name == u"Control") {
        return this;
    }
    return nullptr;
}

// Unchanged names return early; otherwise the manager is told both the old and new name so its
// lookup follows the rename.
void CControlUI::SetName(std::u16string_view name) {
    if (m_sName == name) {
        return;
    }
    std::u16string old = std::exchange(m_sName, std::u16string(name));
    if (m_pManager != nullptr) {
        m_pManager->RenameControl(this, old, m_sName);
    }
}

// Name registration moves only when the manager changes: the old manager unlists and reaps the
// control, the new one lists it. The parent is always replaced, and DoInit runs only when init is
// set and a parent is given.
void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    if (m_pManager != manager) {
        if (m_pManager != nullptr) {
            m_pManager->UnlistName(this, m_sName);
            m_pManager->ReapControl(this);
        }
        if (manager != nullptr) {
            manager->ListName(this, m_sName);
        }
    }
    m_pManager = manager;
    m_pParent = parent;
    if (init && parent != nullptr) {
        DoInit();
    }
}

void CControlUI::SetText(std::u16string_view text) {
    if (m_sText == text) {
        return;
    }
    m_sText = text;
    Invalidate();
}

// Compares IsVisible before and after, so a relayout is requested only when the visibility
// IsVisible reports actually changes; SyncNative runs on every change of the flag.
void CControlUI::SetVisible(bool visible) {
    if (m_bVisible == visible) {
        return;
    }
    bool was = IsVisible();
    m_bVisible = visible;
    if (was != IsVisible()) {
        NeedParentUpdate();
    }
    SyncNative();
}

// Requests no relayout and has no early return, so SyncNative runs even when the flag is
// unchanged.
void CControlUI::SetInternVisible(bool visible) {
    m_bInternVisible = visible;
    SyncNative();
}

void CControlUI::SetEnabled(bool enable) {
    if (m_bEnabled == enable) {
        return;
    }
    m_bEnabled = enable;
    Invalidate();
}

void CControlUI::SetFloat(bool f) {
    m_bFloat = f;
    NeedParentUpdate();
}

void CControlUI::SetBkColor(DWORD c) {
    m_dwBackColor = c;
    Invalidate();
}
void CControlUI::SetBorderColor(DWORD c) {
    m_dwBorderColor = c;
    Invalidate();
}
// Clearing the per-side widths makes PaintBorder use the uniform size, and after a size of 0 keeps
// it from falling back to old per-side widths.
void CControlUI::SetBorderSize(int n) {
    m_nBorderSize = n;
    if (m_pExtra) {
        m_pExtra->rcBorderSize = RECT{};
    }
    Invalidate();
}
// Reads fall back to a shared default Extra, so querying a property never allocates.
const CControlUI::Extra& CControlUI::Ext() const {
    static const Extra none;
    return m_pExtra ? *m_pExtra : none;
}

CControlUI::Extra& CControlUI::MutableExt() {
    if (!m_pExtra) {
        m_pExtra = std::make_unique<Extra>();
    }
    return *m_pExtra;
}

// An empty tooltip allocates no Extra when none exists yet.
void CControlUI::SetToolTip(std::u16string_view tip) {
    if (!tip.empty() || m_pExtra) {
        MutableExt().sToolTip = tip;
    }
}

void CControlUI::SetBorderRound(SIZE round) {
    MutableExt().cxyBorderRound = round;
    Invalidate();
}

void CControlUI::SetBkImage(std::u16string_view image) {
    MutableExt().sBkImage = image;
    Invalidate();
}

// A reversed rectangle collapses to zero width or height. The first Invalidate repaints the old
// rectangle and the second the new one, so both areas are redrawn when the control moves.
void CControlUI::SetPos(RECT rc, bool needInvalidate) {
    if (rc.right < rc.left) {
        rc.right = rc.left;
    }
    if (rc.bottom < rc.top) {
        rc.bottom = rc.top;
    }
    if (needInvalidate && !(rc == m_rcItem)) {
        Invalidate();
    }
    m_rcItem = rc;
    m_bUpdateNeeded = false;
    if (needInvalidate) {
        Invalidate();
    }
}

// Shifts the rectangle only: nothing is invalidated and the flag is ignored.
void CControlUI::Move(SIZE offset, bool) {
    m_rcItem.left += offset.cx;
    m_rcItem.right += offset.cx;
    m_rcItem.top += offset.cy;
    m_rcItem.bottom += offset.cy;
}

void CControlUI::SetPadding(RECT rc) {
    m_rcPadding = rc;
    NeedParentUpdate();
}

// Sizes are stored unscaled and scaled on every read; without a manager they are returned as
// stored.
int CControlUI::Scale(int v) const {
    return m_pManager != nullptr ? m_pManager->Scale(v) : v;
}

RECT CControlUI::ScaleRect(RECT r) const {
    return RECT{Scale(r.left), Scale(r.top), Scale(r.right), Scale(r.bottom)};
}

int CControlUI::GetFixedWidth() const {
    return Scale(m_cxyFixed.cx);
}
int CControlUI::GetFixedHeight() const {
    return Scale(m_cxyFixed.cy);
}
// A negative width is ignored, unlike the minimum and maximum setters, which clamp to 0.
void CControlUI::SetFixedWidth(int cx) {
    if (cx < 0) {
        return;
    }
    m_cxyFixed.cx = cx;
    NeedParentUpdate();
}
void CControlUI::SetFixedHeight(int cy) {
    if (cy < 0) {
        return;
    }
    m_cxyFixed.cy = cy;
    NeedParentUpdate();
}
int CControlUI::GetMinWidth() const {
    return Scale(m_cxyMin.cx);
}
int CControlUI::GetMaxWidth() const {
    return Scale(m_cxyMax.cx);
}
int CControlUI::GetMinHeight() const {
    return Scale(m_cxyMin.cy);
}
int CControlUI::GetMaxHeight() const {
    return Scale(m_cxyMax.cy);
}
void CControlUI::SetMinWidth(int cx) {
    m_cxyMin.cx = std::max(cx, 0);
    NeedParentUpdate();
}
void CControlUI::SetMaxWidth(int cx) {
    m_cxyMax.cx = std::max(cx, 0);
    NeedParentUpdate();
}
void CControlUI::SetMinHeight(int cy) {
    m_cxyMin.cy = std::max(cy, 0);
    NeedParentUpdate();
}
void CControlUI::SetMaxHeight(int cy) {
    m_cxyMax.cy = std::max(cy, 0);
    NeedParentUpdate();
}

// The base control ignores the available space and reports its fixed size, where zero means no
// fixed size was given.
SIZE CControlUI::EstimateSize(SIZE) {
    return SIZE{GetFixedWidth(), GetFixedHeight()};
}

// Parses name="value" pairs separated by whitespace, with either quote character. Entities are
// decoded only when an ampersand appears, and &amp; is replaced last, so "&amp;quot;" becomes the
// text &quot; rather than a quote.
void CControlUI::ApplyAttributeList(std::u16string_view listIn) {
    // Lists are often copied from layout files, where quotes inside a value are written as
    // entities: accept that form too.
    std::u16string decoded;
    if (listIn.find(u'&') != std::u16string_view::npos) {
        decoded = listIn;
        for (auto [from, to] : {std::pair<std::u16string_view, char16_t>{u"&quot;", u'"'},
                                {u"&apos;", u'\''},
                                {u"&lt;", u'<'},
                                {u"&gt;", u'>'},
                                {u"&amp;", u'&'}}) {
            for (size_t at = decoded.find(from); at != std::u16string::npos;
                 at = decoded.find(from, at + 1)) {
                decoded.replace(at, from.size(), 1, to);
            }
        }
        listIn = decoded;
    }
    std::u16string_view list = listIn;
    size_t i = 0;
    // A name ends at '=' or a space, after which spaces and '=' are skipped. A pair without a
    // quoted value stops parsing, keeping earlier pairs: width="10" height=20 applies width only.
    while (i < list.size()) {
        while (i < list.size() &&
               (list[i] == u' ' || list[i] == u'\t' || list[i] == u'\n' || list[i] == u'\r')) {
            ++i;
        }
        size_t nameStart = i;
        while (i < list.size() && list[i] != u'=' && list[i] != u' ') {
            ++i;
        }
        std::u16string_view name = list.substr(nameStart, i - nameStart);
        while (i < list.size() && (list[i] == u' ' || list[i] == u'=')) {
            ++i;
        }
        if (i >= list.size() || (list[i] != u'"' && list[i] != u'\'')) {
            return;  // malformed: stop rather than guess
        }
        char16_t quote = list[i++];
        size_t valueStart = i;
        while (i < list.size() && list[i] != quote) {
            ++i;
        }
        std::u16string_view value = list.substr(valueStart, i - valueStart);
        // An unterminated quote makes the value run to the end of the list.
        if (i < list.size()) {
            ++i;
        }
        // Pairs with an empty name, such as ="x", are skipped.
        if (!name.empty()) {
            SetAttribute(name, value);
        }
    }
}

// Unknown names are ignored here, so subclasses handle their own names and forward the rest.
void CControlUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"name") {
        SetName(value);
    } else if (name == u"text") {
        SetText(value);
    } else if (name == u"tooltip") {
        SetToolTip(value);
    } else if (name == u"userdata") {
        SetUserData(value);
    } else if (name == u"tag") {
        size_t p = 0;
        SetTag(static_cast<UINT_PTR>(ParseInt(value, p)));
    } else if (name == u"visible") {
        SetVisible(ParseBool(value));
    } else if (name == u"enabled") {
        SetEnabled(ParseBool(value));
    } else if (name == u"mouse") {
        SetMouseEnabled(ParseBool(value));
    } else if (name == u"float") {
        SetFloat(ParseBool(value));
    } else if (name == u"pos") {
        // "10,10,110,40" stores the rectangle and gives a fixed size of 100 by 30; the fields are
        // written directly, bypassing SetFixedWidth's check for negatives.
        RECT r = ParseRect(value);
        MutableExt().rcXY = r;
        m_cxyFixed.cx = std::max(r.right - r.left, 0);
        m_cxyFixed.cy = std::max(r.bottom - r.top, 0);
        NeedParentUpdate();
    } else if (name == u"padding") {
        SetPadding(ParseRect(value));
    } else if (name == u"width") {
        size_t p = 0;
        SetFixedWidth(ParseInt(value, p));
    } else if (name == u"height") {
        size_t p = 0;
        SetFixedHeight(ParseInt(value, p));
    } else if (name == u"minwidth") {
        size_t p = 0;
        SetMinWidth(ParseInt(value, p));
    } else if (name == u"minheight") {
        size_t p = 0;
        SetMinHeight(ParseInt(value, p));
    } else if (name == u"maxwidth") {
        size_t p = 0;
        SetMaxWidth(ParseInt(value, p));
    } else if (name == u"maxheight") {
        size_t p = 0;
        SetMaxHeight(ParseInt(value, p));
    } else if (name == u"bkcolor" || name == u"bkcolor1") {
        SetBkColor(ParseColor(value));
    } else if (name == u"bkcolor2") {
        MutableExt().dwBackColor2 = ParseColor(value);
    } else if (name == u"bordercolor") {
        SetBorderColor(ParseColor(value));
    } else if (name == u"focusbordercolor") {
        MutableExt().dwFocusBorderColor = ParseColor(value);
    } else if (name == u"bordersize") {
        // A comma means per-side widths such as "1,0,1,2"; the uniform size is zeroed so
        // PaintBorder draws the sides instead.
        if (value.find(u',') != std::u16string_view::npos) {
            MutableExt().rcBorderSize = ParseRect(value);
            m_nBorderSize = 0;
        } else {
            size_t p = 0;
            SetBorderSize(ParseInt(value, p));
        }
    } else if (name == u"borderround") {
        MutableExt().cxyBorderRound = ParseSize(value);
    } else if (name == u"bkimage") {
        SetBkImage(value);
    } else if (name == u"style" || name == u"Style") {
        // A style is looked up on the manager and its list applied recursively, so a style set
        // before the control has a manager is ignored.
        if (m_pManager != nullptr) {
            std::u16string list = m_pManager->GetStyle(value);
            if (!list.empty()) {
                ApplyAttributeList(list);
            }
        }
    }
}

void CControlUI::DoEvent(TEventUI& event) {
    // Mouse input a control does not use goes to its parent: a click on a label in a row
    // selects the row, the wheel over a row scrolls the list.
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_BUTTONUP:
        case UIEVENT_DBLCLICK:
        case UIEVENT_RBUTTONDOWN:
        case UIEVENT_SCROLLWHEEL:
            if (m_pParent != nullptr) {
                // The parent's DoEvent may forward the event again, so unused mouse input climbs
                // until a control handles it; all other event types stop here.
                m_pParent->DoEvent(event);
            }
            break;
        default:
            break;
    }
}

bool CControlUI::Activate() {
    return IsVisible() && IsEnabled();
}

void CControlUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    RECT tmp;
    // Nothing is painted unless the item overlaps the dirty area; the later layers draw over the
    // earlier ones, so the border lies on top.
    if (!IntersectRect(tmp, rcPaint, m_rcItem)) {
        return;
    }
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintStatusImage(hDC);
    PaintText(hDC);
    PaintBorder(hDC);
}

void CControlUI::PaintBkColor(HDC hDC) {
    // A zero colour means no background. Rounded corners take precedence over a gradient, so
    // bkcolor2 is unused when borderround is set.
    if (m_dwBackColor == 0) {
        return;
    }
    if (Ext().cxyBorderRound.cx > 0 || Ext().cxyBorderRound.cy > 0) {
        CRenderEngine::FillRoundRect(hDC, m_rcItem, Scale(Ext().cxyBorderRound.cx),
                                     Scale(Ext().cxyBorderRound.cy), m_dwBackColor);
    } else if (Ext().dwBackColor2 != 0) {
        CRenderEngine::DrawGradient(hDC, m_rcItem, m_dwBackColor, Ext().dwBackColor2, true);
    } else {
        CRenderEngine::DrawColor(hDC, m_rcItem, m_dwBackColor);
    }
}

void CControlUI::PaintBkImage(HDC hDC) {
    if (Ext().sBkImage.empty()) {
        return;
    }
    CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcItem, Ext().sBkImage);
}

void CControlUI::PaintStatusImage(HDC) {}
void CControlUI::PaintText(HDC) {}

void CControlUI::PaintBorder(HDC hDC) {
    if (m_dwBorderColor == 0) {
        return;
    }
    // A uniform size wins over per-side widths; the sides are drawn as strips inside the item
    // rectangle and overlap at the corners.
    if (m_nBorderSize > 0) {
        if (Ext().cxyBorderRound.cx > 0 || Ext().cxyBorderRound.cy > 0) {
            CRenderEngine::DrawRoundRect(hDC, m_rcItem, Scale(m_nBorderSize),
                                         Scale(Ext().cxyBorderRound.cx),
                                         Scale(Ext().cxyBorderRound.cy), m_dwBorderColor);
        } else {
            CRenderEngine::DrawRect(hDC, m_rcItem, Scale(m_nBorderSize), m_dwBorderColor);
        }
        return;
    }
    const RECT& b = Ext().rcBorderSize;
    const RECT& r = m_rcItem;
    if (b.left > 0) {
        CRenderEngine::DrawColor(hDC, RECT{r.left, r.top, r.left + Scale(b.left), r.bottom},
                                 m_dwBorderColor);
    }
    if (b.top > 0) {
        CRenderEngine::DrawColor(hDC, RECT{r.left, r.top, r.right, r.top + Scale(b.top)},
                                 m_dwBorderColor);
    }
    if (b.right > 0) {
        CRenderEngine::DrawColor(hDC, RECT{r.right - Scale(b.right), r.top, r.right, r.bottom},
                                 m_dwBorderColor);
    }
    if (b.bottom > 0) {
        CRenderEngine::DrawColor(hDC, RECT{r.left, r.bottom - Scale(b.bottom), r.right, r.bottom},
                                 m_dwBorderColor);
    }
}

void CControlUI::Invalidate() {
    // Without a manager or when hidden nothing is invalidated; otherwise only the part inside
    // every ancestor is repainted.
    if (m_pManager == nullptr || !IsVisible()) {
        return;
    }
    RECT clip = GetClipRect();
    RECT r;
    if (IntersectRect(r, clip, m_rcItem)) {
        m_pManager->Invalidate(r);
    }
}

void CControlUI::NeedUpdate() {
    // Flags this control and every ancestor, so the layout pass can find the path down to the
    // change.
    for (CControlUI* c = this; c != nullptr; c = c->m_pParent) {
        c->m_bUpdateNeeded = true;
    }
    if (m_pManager != nullptr) {
        m_pManager->NeedUpdate();
    }
}

// A size or placement change affects the parent's layout, so the parent is flagged; a control
// without a parent flags itself.
void CControlUI::NeedParentUpdate() {
    if (m_pParent != nullptr) {
        m_pParent->NeedUpdate();
    } else {
        NeedUpdate();
    }
}

// Starts from a very large rectangle and intersects it with each ancestor's rectangle, not the
// control's own; an empty overlap at any level returns a zeroed rectangle at once.
RECT CControlUI::GetClipRect() const {
    RECT clip{-1000000, -1000000, 1000000, 1000000};
    for (const CControlUI* p = m_pParent; p != nullptr; p = p->m_pParent) {
        RECT r;
        if (!IntersectRect(r, clip, p->m_rcItem)) {
            return RECT{};
        }
        clip = r;
    }
    return clip;
}

void CControlUI::SetNative(std::unique_ptr<NativeHost> host) {
    // Registration with the manager happens only if one is set; replacing the host destroys the
    // previous one through the unique_ptr.
    if (m_pManager != nullptr) {
        if (host) {
            m_pManager->RegisterNative(this);
        } else {
            m_pManager->UnregisterNative(this);
        }
    }
    m_pNative = std::move(host);
}

NativeHost::~NativeHost() {
    if (widget) {
        // The control is gone: no signal of its widget may reach it any more.
        QObject::disconnect(widget, nullptr, nullptr, nullptr);
        // Removes each child of the widget from the widget's event filters, alongside dropping
        // every signal connection above, before hiding it.
        for (QObject* child : widget->children()) {
            widget->removeEventFilter(child);
        }
        widget->hide();
        // deleteLater defers the deletion to the Qt event loop, so the widget is not deleted while
        // one of its own handlers may still be running.
        widget->deleteLater();
    }
}

}  // namespace ludora
