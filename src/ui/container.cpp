/*
 * Containers own their child controls and lay them out inside their own rectangle. The base
 * container stacks every child over its client area. The vertical and horizontal layouts first
 * total what the visible children need along their axis (MeasureAxis), then share what is left
 * among the children without a size. The tile layout fills a grid, and the tab layout shows one
 * child at a time. A vertical scroll position and range shift the children with Move and drive the
 * bar that DoEvent and PaintScrollBar share; m_bLaidOut and m_bUpdateNeeded let KeepLayout skip a
 * layout that would change nothing.
 */
#include "ui/container.h"

#include <algorithm>

#include "ui/paint_manager.h"
#include "ui/render_engine.h"
#include "ui/ui_private.h"

namespace ludora {

namespace {
// The bar's width at 96 DPI; every use passes it through Scale.
constexpr int kScrollBarWidth = 8;
// Pixels per LineUp or LineDown at 96 DPI; each wheel event uses one step.
constexpr int kWheelStep = 56;

// When hi is below lo, lo wins.
int Clamp(int v, int lo, int hi) {
    return std::max(lo, std::min(v, hi));
}
}  // namespace

CContainerUI::CContainerUI() = default;
CContainerUI::~CContainerUI() {
    // Children go first, while this container is still whole for their destructors.
    m_items.clear();
}

LPCTSTR CContainerUI::GetClass() const {
    return u"ContainerUI";
}

void* CContainerUI::GetInterface(std::u16string_view name) {
    if (name == u"Container" || name == u"IContainer") {
        return this;
    }
    return CControlUI::GetInterface(name);
}

// An index out of range gives null rather than failing.
CControlUI* CContainerUI::GetItemAt(int index) const {
    if (index < 0 || index >= static_cast<int>(m_items.size())) {
        return nullptr;
    }
    return m_items[static_cast<size_t>(index)].get();
}

// A linear search by pointer; -1 for null or for a control that is not a direct child.
int CContainerUI::GetItemIndex(CControlUI* control) const {
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == control) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The control is taken out before it is put back, so `index` is its final position: with three
// children, moving index 0 to 2 makes it the last.
bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
    int from = GetItemIndex(control);
    if (from < 0 || index < 0 || index >= static_cast<int>(m_items.size())) {
        return false;
    }
    auto item = std::move(m_items[static_cast<size_t>(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + index, std::move(item));
    if (m_pManager != nullptr) {
        m_pManager->TreeRearranged();
    }
    NeedUpdate();
    return true;
}

int CContainerUI::GetCount() const {
    return static_cast<int>(m_items.size());
}

bool CContainerUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

// The container takes ownership of `control` only on success; on false (null, or an index outside
// 0..count) the caller still owns it. An index equal to the count appends.
bool CContainerUI::AddAt(CControlUI* control, int index) {
    if (control == nullptr || index < 0 || index > static_cast<int>(m_items.size())) {
        return false;
    }
    m_items.insert(m_items.begin() + index, std::unique_ptr<CControlUI>(control));
    control->SetManager(m_pManager, this, true);
    if (m_pManager != nullptr) {
        m_pManager->SubtreeAttached(control);
    }
    // A child added to a hidden container must not show on its own.
    if (!IsVisible()) {
        control->SetInternVisible(false);
    }
    NeedUpdate();
    return true;
}

bool CContainerUI::Remove(CControlUI* control) {
    return RemoveAt(GetItemIndex(control));
}

// The child leaves the list first and is destroyed last, so its destructor runs after the
// container has stopped listing it and has asked for layout and repaint.
bool CContainerUI::RemoveAt(int index) {
    if (index < 0 || index >= static_cast<int>(m_items.size())) {
        return false;
    }
    auto item = std::move(m_items[static_cast<size_t>(index)]);
    m_items.erase(m_items.begin() + index);
    NeedUpdate();
    Invalidate();
    item.reset();
    return true;
}

void CContainerUI::RemoveAll() {
    auto items = std::move(m_items);
    m_items.clear();
    // With no content left there is nothing to scroll.
    m_nScrollPos = 0;
    NeedUpdate();
    Invalidate();
    items.clear();
}

// Ownership passes to the caller, who must delete the control or add it somewhere again; null when
// it is not a child.
CControlUI* CContainerUI::Detach(CControlUI* control) {
    int index = GetItemIndex(control);
    if (index < 0) {
        return nullptr;
    }
    CControlUI* c = m_items[static_cast<size_t>(index)].release();
    m_items.erase(m_items.begin() + index);
    // Out of the tree: no parent, and the name index forgets where it was.
    c->SetManager(m_pManager, nullptr, false);
    if (m_pManager != nullptr) {
        m_pManager->TreeRearranged();
    }
    NeedUpdate();
    return c;
}

// Depth first in child order, a child's own name before its descendants; containers are searched
// all the way down, other controls only through their direct children. The first match wins.
CControlUI* CContainerUI::FindSubControl(std::u16string_view name) const {
    for (const auto& c : m_items) {
        if (c->GetName() == name) {
            return c.get();
        }
        if (c->IsContainer()) {
            if (CControlUI* f = static_cast<CContainerUI*>(c.get())->FindSubControl(name)) {
                return f;
            }
        } else {
            for (int i = 0; i < c->GetChildCount(); ++i) {
                if (c->GetChildAt(i)->GetName() == name) {
                    return c->GetChildAt(i);
                }
            }
        }
    }
    return nullptr;
}

void CContainerUI::SetInset(RECT rc) {
    m_rcInset = rc;
    NeedUpdate();
}

void CContainerUI::SetChildPadding(int padding) {
    m_iChildPadding = padding;
    NeedUpdate();
}

// Only vertical scrolling exists; false turns the bar off.
void CContainerUI::EnableScrollBar(bool vertical) {
    m_bScroll = vertical;
    NeedUpdate();
}

// Children get this container as their parent before the container takes the manager itself.
void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    for (auto& c : m_items) {
        c->SetManager(manager, this, init);
    }
    CControlUI::SetManager(manager, parent, init);
}

// Children learn the container's resulting visibility through SetInternVisible, so their own
// visible flags are left as they were.
void CContainerUI::SetVisible(bool visible) {
    if (m_bVisible == visible) {
        return;
    }
    CControlUI::SetVisible(visible);
    for (auto& c : m_items) {
        c->SetInternVisible(IsVisible());
    }
}

void CContainerUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
    for (auto& c : m_items) {
        c->SetInternVisible(IsVisible());
    }
}

// The same flag goes to every child and overrides what each had.
void CContainerUI::SetEnabled(bool enable) {
    CControlUI::SetEnabled(enable);
    for (auto& c : m_items) {
        c->SetEnabled(enable);
    }
}

// The item rectangle less the scaled inset, and less the bar while one shows. It never has a
// negative size, so a tiny container gives an empty client area rather than an inverted one.
RECT CContainerUI::ClientRect() const {
    RECT rc = m_rcItem;
    RECT inset = ScaleRect(m_rcInset);
    rc.left += inset.left;
    rc.top += inset.top;
    rc.right -= inset.right;
    rc.bottom -= inset.bottom;
    if (m_bScroll && m_nScrollRange > 0) {
        rc.right -= Scale(kScrollBarWidth);
    }
    if (rc.right < rc.left) {
        rc.right = rc.left;
    }
    if (rc.bottom < rc.top) {
        rc.bottom = rc.top;
    }
    return rc;
}

// An empty rectangle while no bar shows; otherwise a strip at the right, inside the inset.
RECT CContainerUI::GetScrollBarRect() const {
    if (!m_bScroll || m_nScrollRange <= 0) {
        return RECT{};
    }
    RECT inset = ScaleRect(m_rcInset);
    return RECT{m_rcItem.right - inset.right - Scale(kScrollBarWidth), m_rcItem.top + inset.top,
                m_rcItem.right - inset.right, m_rcItem.bottom - inset.bottom};
}

void CContainerUI::SetPos(RECT rc, bool needInvalidate) {
    // The base container stacks its children over its whole client area.
    RECT old = m_rcItem;
    CControlUI::SetPos(rc, needInvalidate);
    (void)old;
    RECT client = ClientRect();
    for (size_t i = 0; i < m_items.size(); ++i) {
        CControlUI* c = m_items[i].get();
        if (!c->IsVisible()) {
            continue;
        }
        // Floating children are placed by their fixed position, not stretched.
        if (c->IsFloat()) {
            SetFloatPos(static_cast<int>(i));
        } else {
            RECT pad = c->GetPadding();
            c->SetPos(RECT{client.left + Scale(pad.left), client.top + Scale(pad.top),
                           client.right - Scale(pad.right), client.bottom - Scale(pad.bottom)},
                      false);
        }
    }
    // Lets KeepLayout skip a later layout of the same size.
    m_bLaidOut = true;
}

// Shifts the whole subtree by the same offset with no new layout, so every position stays relative
// to this one.
void CContainerUI::Move(SIZE offset, bool needInvalidate) {
    CControlUI::Move(offset, needInvalidate);
    for (auto& c : m_items) {
        c->Move(offset, false);
    }
}

// The fixed position is scaled and counted from the item rectangle, not the client area, so the
// inset does not move floating children. A left of 10 at 150% lands 15 pixels in.
void CContainerUI::SetFloatPos(int index) {
    CControlUI* c = GetItemAt(index);
    if (c == nullptr) {
        return;
    }
    RECT xy = c->GetFixedXY();
    int w = c->GetFixedWidth();
    int h = c->GetFixedHeight();
    int left = m_rcItem.left + Scale(xy.left);
    int top = m_rcItem.top + Scale(xy.top);
    c->SetPos(RECT{left, top, left + w, top + h}, false);
}

// Takes the height of all the content and sets the range: content 500 in a view of 300 gives 200,
// and content that fits gives 0, which hides the bar.
void CContainerUI::ProcessScroll(int contentHeight) {
    RECT client = ClientRect();
    int view = client.bottom - client.top;
    int range = std::max(0, contentHeight - view);
    bool hadBar = m_nScrollRange > 0;
    m_nScrollRange = range;
    // The flag is set so that the nested SetPos does not stop at KeepLayout for an unchanged size.
    if (hadBar != (range > 0)) {
        // The bar appeared or went: the width changed, lay out again.
        m_bUpdateNeeded = true;
        SetPos(m_rcItem, false);
        return;
    }
    // Content that shrank under the current position: at position 250 with a new range of 200, the
    // children move down 50.
    if (m_nScrollPos > range) {
        int delta = m_nScrollPos - range;
        m_nScrollPos = range;
        for (auto& c : m_items) {
            if (!c->IsFloat()) {
                c->Move(SIZE{0, delta}, false);
            }
        }
    }
}

// The position is held to 0..range. Children move by the old minus the new position, so scrolling
// from 0 to 56 moves them up 56; floating children stay put.
void CContainerUI::SetScrollPos(int pos) {
    pos = Clamp(pos, 0, m_nScrollRange);
    if (pos == m_nScrollPos) {
        return;
    }
    int delta = m_nScrollPos - pos;
    m_nScrollPos = pos;
    for (auto& c : m_items) {
        if (!c->IsFloat()) {
            c->Move(SIZE{0, delta}, false);
        }
    }
    if (m_pManager != nullptr) {
        SyncNatives(m_pManager);
    }
    Invalidate();
}

void CContainerUI::LineUp() {
    SetScrollPos(m_nScrollPos - Scale(kWheelStep));
}
void CContainerUI::LineDown() {
    SetScrollPos(m_nScrollPos + Scale(kWheelStep));
}
// One page is the height of the client area.
void CContainerUI::PageUp() {
    RECT c = ClientRect();
    SetScrollPos(m_nScrollPos - (c.bottom - c.top));
}
void CContainerUI::PageDown() {
    RECT c = ClientRect();
    SetScrollPos(m_nScrollPos + (c.bottom - c.top));
}
// Scrolls to the end of the content.
void CContainerUI::EndDown() {
    SetScrollPos(m_nScrollRange);
}

// Events are taken for scrolling only while a bar shows. The thumb is as tall as the track is of
// the whole content, never below 24 pixels scaled: a track of 300 with a range of 200 gives
// 300*300/500 = 180. This geometry must match PaintScrollBar.
void CContainerUI::DoEvent(TEventUI& event) {
    if (m_bScroll && m_nScrollRange > 0) {
        RECT bar = GetScrollBarRect();
        int trackH = bar.bottom - bar.top;
        int total = trackH + m_nScrollRange;
        int thumbH = std::max(Scale(24), trackH * trackH / std::max(total, 1));
        int thumbTop = bar.top + (trackH - thumbH) * m_nScrollPos / std::max(m_nScrollRange, 1);
        switch (event.Type) {
            case UIEVENT_SCROLLWHEEL:
                // A wParam of 1 scrolls up; any other value scrolls down.
                if (event.wParam == 1) {
                    LineUp();
                } else {
                    LineDown();
                }
                return;
            // A press on the track above or below the thumb pages; a press on the thumb starts a
            // drag and records where it began.
            case UIEVENT_BUTTONDOWN:
                if (event.pSender == this && PtInRect(bar, event.ptMouse)) {
                    if (event.ptMouse.y < thumbTop) {
                        PageUp();
                    } else if (event.ptMouse.y >= thumbTop + thumbH) {
                        PageDown();
                    } else {
                        m_nScrollDragStart = event.ptMouse.y;
                        m_nScrollPosAtDrag = m_nScrollPos;
                    }
                    return;
                }
                break;
            case UIEVENT_MOUSEMOVE:
                // A drag start of -1 means no drag. Requiring a track taller than the thumb also
                // keeps the division below from using zero.
                if (m_nScrollDragStart >= 0 && trackH > thumbH) {
                    int dy = event.ptMouse.y - m_nScrollDragStart;
                    // Mouse travel scales to scroll travel as the range over the free track: 60
                    // pixels with a range of 200 and 120 free gives 100.
                    SetScrollPos(m_nScrollPosAtDrag + dy * m_nScrollRange / (trackH - thumbH));
                    return;
                }
                break;
            case UIEVENT_BUTTONUP:
                if (m_nScrollDragStart >= 0) {
                    m_nScrollDragStart = -1;
                    return;
                }
                break;
            default:
                break;
        }
    }
    CControlUI::DoEvent(event);
}

// The thumb's geometry must stay the same as in DoEvent, or clicks miss what is drawn.
void CContainerUI::PaintScrollBar(HDC hDC) {
    if (!m_bScroll || m_nScrollRange <= 0) {
        return;
    }
    RECT bar = GetScrollBarRect();
    int trackH = bar.bottom - bar.top;
    int total = trackH + m_nScrollRange;
    int thumbH = std::max(Scale(24), trackH * trackH / std::max(total, 1));
    int thumbTop = bar.top + (trackH - thumbH) * m_nScrollPos / std::max(m_nScrollRange, 1);
    CRenderEngine::DrawColor(hDC, bar, 0xFFF0F3F7);
    RECT thumb{bar.left + 1, thumbTop + 1, bar.right - 1, thumbTop + thumbH - 1};
    CRenderEngine::FillRoundRect(hDC, thumb, Scale(6), Scale(6), 0xFFB9C7D8);
}

void CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    RECT paint;
    if (!IntersectRect(paint, rcPaint, m_rcItem)) {
        return;
    }
    CControlUI::DoPaint(hDC, rcPaint);
    if (!m_items.empty()) {
        RECT client = ClientRect();
        RECT clip;
        // With scrolling, children are clipped to the client area so that scrolled content never
        // covers the bar or the inset.
        if (IntersectRect(clip, paint, m_bScroll ? client : m_rcItem)) {
            CRenderEngine::SaveClip(hDC, clip);
            for (auto& c : m_items) {
                if (!c->IsVisible()) {
                    continue;
                }
                const RECT& r = c->GetPos();
                // Children wholly outside the clip are not painted.
                if (r.bottom <= clip.top || r.top >= clip.bottom || r.right <= clip.left ||
                    r.left >= clip.right) {
                    continue;
                }
                c->DoPaint(hDC, clip);
            }
            CRenderEngine::RestoreClip(hDC);
        }
    }
    // Drawn after the children, so it lies on top of them.
    PaintScrollBar(hDC);
}

void CContainerUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"inset") {
        SetInset(ParseRect(value));
    } else if (name == u"childpadding") {
        // Only the first number of the value counts.
        SetChildPadding(ParseSize(value).cx);
    } else if (name == u"vscrollbar") {
        EnableScrollBar(ParseBool(value));
    } else if (name == u"childalign") {
        // Any other value aligns to the left; for childvalign, "center" means the same as
        // "vcenter" and anything unknown aligns to the top.
        m_uChildAlign = value == u"center" ? DT_CENTER : value == u"right" ? DT_RIGHT : DT_LEFT;
    } else if (name == u"childvalign") {
        m_uChildVAlign = value == u"vcenter" || value == u"center" ? DT_VCENTER
                         : value == u"bottom"                      ? DT_BOTTOM
                                                                   : DT_TOP;
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

SIZE CContainerUI::EstimateSize(SIZE available) {
    return CControlUI::EstimateSize(available);
}

// True when a layout would change nothing: already laid out, no update pending and the same size.
// A move alone shifts the subtree instead, so a container moved 10 pixels right with the same size
// is shifted by {10, 0}.
bool CContainerUI::KeepLayout(RECT rc) {
    RECT old = m_rcItem;
    if (!m_bLaidOut || m_bUpdateNeeded || old.right - old.left != rc.right - rc.left ||
        old.bottom - old.top != rc.bottom - rc.top) {
        return false;
    }
    if (old.left != rc.left || old.top != rc.top) {
        Move(SIZE{rc.left - old.left, rc.top - old.top}, false);
    }
    return true;
}

// Sums along one axis what the visible, non-floating children need: scaled padding, plus either a
// size held to min..max or, for a child whose estimate is 0 (an auto child), its minimum. Child
// padding is added between visible children. Fixed 40 plus auto with minimum 10 and a padding of 4
// gives 54, with one auto child.
CContainerUI::AxisNeed CContainerUI::MeasureAxis(SIZE avail, bool vertical) {
    AxisNeed need;
    for (auto& c : m_items) {
        if (!c->IsVisible() || c->IsFloat()) {
            continue;
        }
        ++need.visible;
        SIZE sz = c->EstimateSize(avail);
        RECT pad = c->GetPadding();
        int extent = vertical ? sz.cy : sz.cx;
        int least = vertical ? c->GetMinHeight() : c->GetMinWidth();
        int most = vertical ? c->GetMaxHeight() : c->GetMaxWidth();
        need.fixed +=
            vertical ? Scale(pad.top) + Scale(pad.bottom) : Scale(pad.left) + Scale(pad.right);
        if (extent == 0) {
            ++need.autoCount;
            need.fixed += least;
        } else {
            // The max with least keeps clamp valid when a maximum is below the minimum.
            need.fixed += std::clamp(extent, least, std::max(least, most));
        }
    }
    if (need.visible > 1) {
        need.fixed += Scale(m_iChildPadding) * (need.visible - 1);
    }
    return need;
}

// ---- vertical ----

LPCTSTR CVerticalLayoutUI::GetClass() const {
    return u"VerticalLayoutUI";
}

void* CVerticalLayoutUI::GetInterface(std::u16string_view name) {
    if (name == u"VerticalLayout") {
        return this;
    }
    return CContainerUI::GetInterface(name);
}

SIZE CVerticalLayoutUI::EstimateSize(SIZE available) {
    return CControlUI::EstimateSize(available);
}

void CVerticalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
    // An unchanged size needs no new layout.
    if (KeepLayout(rc)) {
        return;
    }
    CControlUI::SetPos(rc, needInvalidate);
    RECT client = ClientRect();
    SIZE avail{client.right - client.left, client.bottom - client.top};

    auto [fixed, autoCount, visible] = MeasureAxis(avail, true);
    // With scrolling the content may be taller than the view, so auto children get only their
    // minimum.
    int remain = m_bScroll ? 0 : std::max(0, avail.cy - fixed);
    int autoEach = autoCount > 0 ? remain / autoCount : 0;
    // The last auto child takes what integer division left: 100 shared by three gives 33, 33 and
    // 34.
    int autoLast = autoCount > 0 ? remain - autoEach * (autoCount - 1) : 0;

    // Children start above the top by the scroll position.
    int y = client.top - m_nScrollPos;
    int autoSeen = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        CControlUI* c = m_items[i].get();
        if (!c->IsVisible()) {
            continue;
        }
        if (c->IsFloat()) {
            SetFloatPos(static_cast<int>(i));
            continue;
        }
        SIZE sz = c->EstimateSize(avail);
        RECT pad = ScaleRect(c->GetPadding());
        int h = sz.cy;
        if (h == 0) {
            ++autoSeen;
            h = c->GetMinHeight() + (autoSeen == autoCount ? autoLast : autoEach);
        }
        h = std::clamp(h, c->GetMinHeight(), std::max(c->GetMinHeight(), c->GetMaxHeight()));
        int w = sz.cx;
        int room = avail.cx - pad.left - pad.right;
        // A width of 0 fills the room beside the padding; the alignment then places what the width
        // clamp left of it.
        if (w == 0) {
            w = room;
        }
        w = std::clamp(w, c->GetMinWidth(), std::max(c->GetMinWidth(), c->GetMaxWidth()));
        int x = client.left + pad.left;
        if (m_uChildAlign == DT_CENTER) {
            x += (room - w) / 2;
        } else if (m_uChildAlign == DT_RIGHT) {
            x += room - w;
        }
        y += pad.top;
        c->SetPos(RECT{x, y, x + w, y + h}, false);
        y += h + pad.bottom + Scale(m_iChildPadding);
    }
    m_bLaidOut = true;
    m_bUpdateNeeded = false;
    if (m_bScroll) {
        // Content height with the scroll offset added back and the padding after the last child
        // taken off.
        int content = y + m_nScrollPos - client.top - (visible > 0 ? Scale(m_iChildPadding) : 0);
        ProcessScroll(content);
    }
}

// ---- horizontal ----

LPCTSTR CHorizontalLayoutUI::GetClass() const {
    return u"HorizontalLayoutUI";
}

void* CHorizontalLayoutUI::GetInterface(std::u16string_view name) {
    if (name == u"HorizontalLayout") {
        return this;
    }
    return CContainerUI::GetInterface(name);
}

SIZE CHorizontalLayoutUI::EstimateSize(SIZE available) {
    return CControlUI::EstimateSize(available);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
    if (KeepLayout(rc)) {
        return;
    }
    CControlUI::SetPos(rc, needInvalidate);
    RECT client = ClientRect();
    SIZE avail{client.right - client.left, client.bottom - client.top};

    auto [fixed, autoCount, visible] = MeasureAxis(avail, false);
    // Horizontal layouts do not scroll; what fixed children leave goes to auto children.
    int remain = std::max(0, avail.cx - fixed);
    int autoEach = autoCount > 0 ? remain / autoCount : 0;
    int autoLast = autoCount > 0 ? remain - autoEach * (autoCount - 1) : 0;

    int x = client.left;
    // Alignment applies only without auto children, since those take up all the room left.
    if (autoCount == 0 && m_uChildAlign == DT_CENTER) {
        x += remain / 2;
    } else if (autoCount == 0 && m_uChildAlign == DT_RIGHT) {
        x += remain;
    }
    int autoSeen = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        CControlUI* c = m_items[i].get();
        if (!c->IsVisible()) {
            continue;
        }
        if (c->IsFloat()) {
            SetFloatPos(static_cast<int>(i));
            continue;
        }
        SIZE sz = c->EstimateSize(avail);
        RECT pad = ScaleRect(c->GetPadding());
        int w = sz.cx;
        if (w == 0) {
            ++autoSeen;
            w = c->GetMinWidth() + (autoSeen == autoCount ? autoLast : autoEach);
        }
        w = std::clamp(w, c->GetMinWidth(), std::max(c->GetMinWidth(), c->GetMaxWidth()));
        int h = sz.cy;
        int room = avail.cy - pad.top - pad.bottom;
        // A height of 0 fills the height left by the padding; the vertical alignment then places
        // it.
        if (h == 0) {
            h = room;
        }
        h = std::clamp(h, c->GetMinHeight(), std::max(c->GetMinHeight(), c->GetMaxHeight()));
        int y = client.top + pad.top;
        if (m_uChildVAlign == DT_VCENTER) {
            y += (room - h) / 2;
        } else if (m_uChildVAlign == DT_BOTTOM) {
            y += room - h;
        }
        x += pad.left;
        c->SetPos(RECT{x, y, x + w, y + h}, false);
        x += w + pad.right + Scale(m_iChildPadding);
    }
    m_bLaidOut = true;
    m_bUpdateNeeded = false;
}

// ---- tile ----

LPCTSTR CTileLayoutUI::GetClass() const {
    return u"TileLayoutUI";
}

void* CTileLayoutUI::GetInterface(std::u16string_view name) {
    if (name == u"TileLayout") {
        return this;
    }
    return CContainerUI::GetInterface(name);
}

void CTileLayoutUI::SetColumns(int cols) {
    m_nColumns = std::max(cols, 1);
    NeedUpdate();
}

void CTileLayoutUI::SetItemSize(SIZE sz) {
    m_szItem = sz;
    NeedUpdate();
}

void CTileLayoutUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"columns") {
        SetColumns(ParseSize(value).cx);
    } else if (name == u"itemsize") {
        SetItemSize(ParseSize(value));
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

// The grid is rebuilt each time; there is no KeepLayout shortcut.
void CTileLayoutUI::SetPos(RECT rc, bool needInvalidate) {
    CControlUI::SetPos(rc, needInvalidate);
    RECT client = ClientRect();
    int width = client.right - client.left;
    int gap = Scale(m_iChildPadding);
    int cols = m_nColumns;
    int cellW = Scale(m_szItem.cx);
    // With an item width, the columns follow the room: 500 wide with a gap of 10 and cells of 100
    // gives 510/110 = 4. Without one, the cells share the room: 3 columns in 500 give (500-20)/3 =
    // 160.
    if (cellW > 0) {
        cols = std::max(1, (width + gap) / (cellW + gap));
    } else {
        cellW = (width - gap * (cols - 1)) / cols;
    }
    int col = 0;
    int x = client.left;
    int y = client.top - m_nScrollPos;
    int rowH = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        CControlUI* c = m_items[i].get();
        if (!c->IsVisible()) {
            continue;
        }
        if (c->IsFloat()) {
            SetFloatPos(static_cast<int>(i));
            continue;
        }
        SIZE sz = c->EstimateSize(SIZE{cellW, 0});
        // The set item height, else the child's own estimate, else a square cell.
        int h = Scale(m_szItem.cy) > 0 ? Scale(m_szItem.cy) : (sz.cy > 0 ? sz.cy : cellW);
        RECT pad = ScaleRect(c->GetPadding());
        c->SetPos(RECT{x + pad.left, y + pad.top, x + cellW - pad.right, y + h - pad.bottom},
                  false);
        rowH = std::max(rowH, h);
        // A row is as tall as its tallest cell; the next row starts below it.
        if (++col == cols) {
            col = 0;
            x = client.left;
            y += rowH + gap;
            rowH = 0;
        } else {
            x += cellW + gap;
        }
    }
    m_bLaidOut = true;
    m_bUpdateNeeded = false;
    if (m_bScroll) {
        // The last row's height is counted even when that row is only partly filled.
        ProcessScroll(y + rowH + m_nScrollPos - client.top);
    }
}

// ---- tab ----

LPCTSTR CTabLayoutUI::GetClass() const {
    return u"TabLayoutUI";
}

void* CTabLayoutUI::GetInterface(std::u16string_view name) {
    if (name == u"TabLayout") {
        return this;
    }
    return CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

// The first visible child added becomes the selection; every other one is hidden. Inserting at or
// before the selection moves its index up by one.
bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index)) {
        return false;
    }
    if (m_iCurSel < 0 && control->IsVisible()) {
        m_iCurSel = index;
    } else if (index <= m_iCurSel) {
        ++m_iCurSel;
        control->SetVisible(false);
    } else {
        control->SetVisible(false);
    }
    // A selection asked for by "selectedid" before enough children existed is made once its index
    // exists.
    if (m_iPendingSel >= 0 && m_iPendingSel < GetCount()) {
        int pending = m_iPendingSel;
        m_iPendingSel = -1;
        SelectItem(pending);
    }
    return true;
}

// When the selected child goes, the one before it is selected (the first when it was index 0). The
// selection is reset to -1 first so SelectItem does not stop early on an unchanged index.
bool CTabLayoutUI::Remove(CControlUI* control) {
    int index = GetItemIndex(control);
    if (!CContainerUI::Remove(control)) {
        return false;
    }
    if (index == m_iCurSel) {
        m_iCurSel = -1;
        SelectItem(std::max(0, index - 1));
    } else if (index < m_iCurSel) {
        --m_iCurSel;
    }
    return true;
}

void CTabLayoutUI::RemoveAll() {
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
}

// False for an index out of range; true with no notification when it is already selected. Only the
// chosen child stays visible, and "tabselect" carries the new index in wParam and the old one
// (possibly -1) in lParam.
bool CTabLayoutUI::SelectItem(int index) {
    if (index < 0 || index >= GetCount()) {
        return false;
    }
    if (index == m_iCurSel) {
        return true;
    }
    int old = m_iCurSel;
    m_iCurSel = index;
    for (int i = 0; i < GetCount(); ++i) {
        GetItemAt(i)->SetVisible(i == index);
    }
    NeedUpdate();
    if (m_pManager != nullptr) {
        m_pManager->SendNotify(this, u"tabselect", static_cast<WPARAM>(index),
                               static_cast<LPARAM>(old));
    }
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* control) {
    return SelectItem(GetItemIndex(control));
}

// Only the visible child, normally the selection, fills the client area.
void CTabLayoutUI::SetPos(RECT rc, bool needInvalidate) {
    CControlUI::SetPos(rc, needInvalidate);
    RECT client = ClientRect();
    for (size_t i = 0; i < m_items.size(); ++i) {
        CControlUI* c = m_items[i].get();
        if (!c->IsVisible()) {
            continue;
        }
        RECT pad = ScaleRect(c->GetPadding());
        c->SetPos(RECT{client.left + pad.left, client.top + pad.top, client.right - pad.right,
                       client.bottom - pad.bottom},
                  false);
    }
    m_bLaidOut = true;
    m_bUpdateNeeded = false;
}

void CTabLayoutUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"selectedid") {
        int index = ParseSize(value).cx;
        // An index past the children is kept pending until AddAt reaches it; a negative one is
        // refused by SelectItem.
        if (index < GetCount()) {
            SelectItem(index);
        } else {
            m_iPendingSel = index;
        }
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

}  // namespace ludora
