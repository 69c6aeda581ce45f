/*
 * Implements the list (a header plus a scrolling body of rows), its row classes, a combo box and a
 * tree view built on the list. A row finds its owner through the "IListOwner" interface. The owner
 * holds the selected index and the shared TListInfoUI that rows paint with. Selecting a row calls
 * back into the owner's SelectItem, and the owner sets its index before selecting, which ends the
 * recursion. A virtual list asks a provider for rows and fills slot controls on demand. A combo
 * keeps its items as children but shows them in a QMenu. Tree nodes are flat rows of a
 * CTreeViewUI, and each subtree sits directly below its node.
 */
#include "ui/list.h"

#include <QMenu>
#include <algorithm>

#include "ui/paint_manager.h"
#include "ui/render_engine.h"
#include "ui/ui_private.h"

namespace ludora {

namespace {

// Accepts null. Gives nullptr for any control that is not a list row.
IListItemUI* AsListItem(CControlUI* c) {
    return c != nullptr ? static_cast<IListItemUI*>(c->GetInterface(u"ListItem")) : nullptr;
}

// Walks up from the hot control, so hovering over any child of a template row also counts as
// hovering the row.
bool IsHotWithin(CPaintManagerUI* manager, const CControlUI* row) {
    if (manager == nullptr) {
        return false;
    }
    for (const CControlUI* c = manager->GetHotControl(); c != nullptr; c = c->GetParent()) {
        if (c == row) {
            return true;
        }
    }
    return false;
}

// Row background shared by text rows and template rows.
void PaintRowBk(HDC hDC, CControlUI* row, IListOwnerUI* owner, int index, bool selected,
                DWORD ownColor, CPaintManagerUI* manager) {
    // Without an owner, only the row's own colour is drawn. With an owner, the selection colour
    // always wins. Next comes a non-zero own colour, then the hot colour for enabled rows, then
    // the alternate colour for odd indexes (for example, index 3 when bAlternateBk is set), and
    // finally the plain background.
    const RECT& rc = row->GetPos();
    if (owner == nullptr) {
        if (ownColor != 0) {
            CRenderEngine::DrawColor(hDC, rc, ownColor);
        }
        return;
    }
    TListInfoUI* info = owner->GetListInfo();
    DWORD color = ownColor;
    if (selected) {
        color = info->dwSelectedBkColor;
    } else if (ownColor == 0) {
        if (row->IsEnabled() && IsHotWithin(manager, row)) {
            color = info->dwHotBkColor;
        } else {
            color = info->bAlternateBk && index % 2 == 1 ? info->dwAltBkColor : info->dwBkColor;
        }
    }
    if (color != 0) {
        CRenderEngine::DrawColor(hDC, rc, color);
    }
    if (info->dwLineColor != 0) {
        // A one-pixel separator line along the bottom edge of the row.
        CRenderEngine::DrawColor(hDC, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom},
                                 info->dwLineColor);
    }
}

// Row input shared by text rows and template rows: "itemclick" then the selection.
bool RowEvent(CControlUI* row, IListItemUI* item, TEventUI& event) {
    // Press, release and double-click return true, so the row's base class never sees them. Every
    // other event goes on to the base class.
    CPaintManagerUI* manager = row->GetManager();
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_RBUTTONDOWN:
            if (row->IsEnabled() && manager != nullptr) {
                // The itemclick handler may destroy the row, for example by rebuilding the list.
                // The guard skips Select when the row is gone. A right-button press also selects
                // the row.
                CControlGuard guard(row);
                manager->SendNotify(row, u"itemclick");
                if (guard.IsAlive()) {
                    item->Select(true);
                }
            }
            return true;
        case UIEVENT_DBLCLICK:
            if (row->IsEnabled() && manager != nullptr) {
                manager->SendNotify(row, u"itemactivate");
            }
            return true;
        case UIEVENT_BUTTONUP:
            return true;
        default:
            return false;
    }
}

// The column a text in a row falls into: the header item's horizontal alignment.
UINT ColumnAlign(CControlUI* owner, int column) {
    // Only the centre and right bits of the header item's text style are taken. Any missing link
    // (no list, no header, no item at that column) gives DT_LEFT.
    auto* list = owner != nullptr ? static_cast<CListUI*>(owner->GetInterface(u"List")) : nullptr;
    if (list == nullptr || list->GetHeader() == nullptr) {
        return DT_LEFT;
    }
    auto* item =
        static_cast<CLabelUI*>(list->GetHeader()->GetItemAt(column) != nullptr
                                   ? list->GetHeader()->GetItemAt(column)->GetInterface(u"Label")
                                   : nullptr);
    return item != nullptr ? (item->GetTextStyle() & (DT_CENTER | DT_RIGHT)) : DT_LEFT;
}

}  // namespace

// ---- header ----

CListHeaderItemUI::CListHeaderItemUI() {
    // Left-aligned unless the layout says otherwise; text rows take each column's alignment
    // from its header item (numbers right, times centred).
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
    // Six pixels of text padding on the left and right of each column title.
    m_rcTextPadding = RECT{6, 0, 6, 0};
    m_dwBackColor = 0;
    m_dwTextColor = 0xFF12355B;
    m_dwHotBkColor = 0xFFCCDAEA;
    m_iFont = 1;
}

LPCTSTR CListHeaderItemUI::GetClass() const {
    return u"ListHeaderItemUI";
}

void* CListHeaderItemUI::GetInterface(std::u16string_view name) {
    if (name == u"ListHeaderItem") {
        return this;
    }
    return CButtonUI::GetInterface(name);
}

// The base Activate decides whether the click counts, for example on a disabled item. Only then is
// "headerclick" sent, the event that SortListByHeader handles.
bool CListHeaderItemUI::Activate() {
    if (!CControlUI::Activate()) {
        return false;
    }
    if (m_pManager != nullptr) {
        m_pManager->SendNotify(this, u"headerclick");
    }
    return true;
}

// The separator is one pixel wide at the right edge, inset 5 pixels from the top and the bottom.
void CListHeaderItemUI::PaintBorder(HDC hDC) {
    CButtonUI::PaintBorder(hDC);
    // The separator between columns.
    CRenderEngine::DrawColor(
        hDC, RECT{m_rcItem.right - 1, m_rcItem.top + 5, m_rcItem.right, m_rcItem.bottom - 5},
        0xFFB9C7D8);
}

CListHeaderUI::CListHeaderUI() {
    m_dwBackColor = 0xFFDCE6F1;
    m_cxyFixed.cy = 26;
}

LPCTSTR CListHeaderUI::GetClass() const {
    return u"ListHeaderUI";
}

void* CListHeaderUI::GetInterface(std::u16string_view name) {
    if (name == u"ListHeader") {
        return this;
    }
    return CHorizontalLayoutUI::GetInterface(name);
}

// Forwards to the horizontal layout, so the header's height comes from its fixed height of 26.
SIZE CListHeaderUI::EstimateSize(SIZE available) {
    return CHorizontalLayoutUI::EstimateSize(available);
}

// ---- body ----

CListBodyUI::CListBodyUI(CListUI* owner) : m_pOwner(owner) {
    m_bScroll = true;
}

LPCTSTR CListBodyUI::GetClass() const {
    return u"ListBodyUI";
}

// In virtual mode the owner positions its row slots inside rc, and the vertical layout is
// bypassed.
void CListBodyUI::SetPos(RECT rc, bool needInvalidate) {
    if (m_pOwner->IsVirtual()) {
        m_pOwner->LayoutRows(rc);
        return;
    }
    CVerticalLayoutUI::SetPos(rc, needInvalidate);
}

// Virtual rows scroll through the owner, which can refill the slots for the new position.
void CListBodyUI::SetScrollPos(int pos) {
    if (m_pOwner->IsVirtual()) {
        m_pOwner->ScrollRowsTo(pos);
        return;
    }
    CVerticalLayoutUI::SetScrollPos(pos);
}

void CListBodyUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    CVerticalLayoutUI::DoPaint(hDC, rcPaint);
}

// ---- list ----

CListUI::~CListUI() {
    // The rows go before the provider could be asked anything more.
    m_pProvider = nullptr;
    m_slots.clear();
}

// The header and the body are added through CContainerUI::AddAt because CListUI::AddAt would route
// them into the body as rows. This fixes the header at index 0 and the body at index 1.
CListUI::CListUI() {
    m_pHeader = new CListHeaderUI;
    m_pList = new CListBodyUI(this);
    CContainerUI::AddAt(m_pHeader, 0);
    CContainerUI::AddAt(m_pList, 1);
    m_dwBackColor = 0xFFFFFFFF;
}

LPCTSTR CListUI::GetClass() const {
    return u"ListUI";
}

void* CListUI::GetInterface(std::u16string_view name) {
    if (name == u"List") {
        return this;
    }
    if (name == u"IListOwner") {
        return static_cast<IListOwnerUI*>(this);
    }
    return CVerticalLayoutUI::GetInterface(name);
}

// A row that is on screen returns its live slot control. Otherwise a spare control for the row's
// layout is filled from the provider and given the row's index, selection state and visibility, so
// callers such as Renumber still get the row's data.
CControlUI* CListUI::GetItemAt(int index) const {
    if (IsVirtual()) {
        if (index < 0 || index >= GetCount()) {
            return nullptr;
        }
        if (CControlUI* live = GetRowControl(index)) {
            return live;
        }
        CControlUI* spare = Spare(LayoutOf(index), 0);
        if (spare != nullptr) {
            m_pProvider->FillRow(DataRow(index), spare);
            if (IListItemUI* item = AsListItem(spare)) {
                item->SetIndex(index);
                item->Select(index == m_iCurSel, false);
            }
            spare->SetVisible(IsRowShown(index));
        }
        return spare;
    }
    return m_pList->GetItemAt(index);
}
// In virtual mode only controls that currently sit in a slot have an index. Any other control
// gives -1.
int CListUI::GetItemIndex(CControlUI* control) const {
    if (IsVirtual()) {
        for (const RowSlot& slot : m_slots) {
            if (slot.control == control) {
                return slot.row;
            }
        }
        return -1;
    }
    return m_pList->GetItemIndex(control);
}

// Virtual lists refuse. After a move, rows are renumbered from the lower of the two positions. For
// example, moving row 5 to 2 renumbers from 2.
bool CListUI::SetItemIndex(CControlUI* control, int index) {
    if (IsVirtual()) {
        return false;
    }
    int from = m_pList->GetItemIndex(control);
    if (!m_pList->SetItemIndex(control, index)) {
        return false;
    }
    Renumber(std::min(from, index));
    return true;
}

int CListUI::GetCount() const {
    // A negative count from the provider reads as an empty list.
    return IsVirtual() ? std::max(0, m_pProvider->GetRowCount()) : m_pList->GetCount();
}

bool CListUI::Add(CControlUI* control) {
    if (control == nullptr) {
        return false;
    }
    if (control->GetInterface(u"ListHeader") != nullptr) {
        // A header from the layout replaces the empty default one.
        int at = CContainerUI::GetItemIndex(m_pHeader);
        // The old header is taken out and the new one goes in at the same index, so the header
        // stays above the body.
        CContainerUI::RemoveAt(at);
        m_pHeader = static_cast<CListHeaderUI*>(control);
        return CContainerUI::AddAt(control, at);
    }
    // Header items from the layout join the header, not the rows.
    if (control->GetInterface(u"ListHeaderItem") != nullptr) {
        return m_pHeader->Add(control);
    }
    if (IsVirtual()) {
        return false;
    }
    return AddAt(control, GetCount());
}

bool CListUI::AddAt(CControlUI* control, int index) {
    // Headers, header items and null are sent to Add whatever the index, so they never land among
    // the rows.
    if (control == nullptr || control->GetInterface(u"ListHeader") != nullptr ||
        control->GetInterface(u"ListHeaderItem") != nullptr) {
        return Add(control);
    }
    if (IsVirtual()) {
        return false;
    }
    // The list's "itemattr" is applied before insertion, so the row already carries those
    // attributes when it joins the body.
    if (!m_sItemAttr.empty()) {
        control->ApplyAttributeList(m_sItemAttr);
    }
    if (!m_pList->AddAt(control, index)) {
        return false;
    }
    if (IListItemUI* item = AsListItem(control)) {
        item->SetOwner(this);
    }
    // Inserting at or above the selection moves it down. For example, with selection 3, inserting
    // at 2 or at 3 makes it 4. With no selection (-1), nothing changes.
    if (m_iCurSel >= index) {
        ++m_iCurSel;
    }
    Renumber(index);
    OnRowAdded(control);
    return true;
}

bool CListUI::Remove(CControlUI* control) {
    return RemoveAt(GetItemIndex(control));
}

bool CListUI::RemoveAt(int index) {
    // GetItemIndex gives -1 for a control that is not in the list, so Remove of a stranger ends
    // here with false.
    if (IsVirtual() || index < 0 || index >= GetCount()) {
        return false;
    }
    // Removing the selected row clears the selection. Removing a row above it shifts the selection
    // up by one.
    if (index == m_iCurSel) {
        m_iCurSel = -1;
    } else if (index < m_iCurSel) {
        --m_iCurSel;
    }
    m_pList->RemoveAt(index);
    Renumber(index);
    return true;
}

void CListUI::RemoveAll() {
    m_iCurSel = -1;
    // The provider's slot rows are dropped before the provider is detached, and the body's own
    // rows go last.
    DropRows();
    m_pProvider = nullptr;
    m_pList->RemoveAll();
}

void CListUI::Renumber(int from) {
    // from may be -1, for example from SetItemIndex on an unknown control, so it is clamped to 0.
    // Every row's index must equal its position, because rows use it for alternate colours and
    // when they report a selection to the owner.
    for (int i = std::max(from, 0); i < GetCount(); ++i) {
        if (IListItemUI* item = AsListItem(GetItemAt(i))) {
            item->SetIndex(i);
        }
    }
}

// The second argument is ignored. Choosing the current index again returns true without a
// notification. A negative index clears the selection, and an index past the end fails.
bool CListUI::SelectItem(int index, bool, bool triggerEvent) {
    if (index == m_iCurSel) {
        return true;
    }
    if (index >= GetCount()) {
        return false;
    }
    int old = m_iCurSel;
    if (IsVirtual()) {
        // In virtual mode m_iCurSel is the source of truth. Only rows on screen are updated here,
        // and GetItemAt marks spares from m_iCurSel.
        if (IListItemUI* item = AsListItem(GetRowControl(old))) {
            item->Select(false, false);
        }
        // m_iCurSel is set before the row's Select(true), so the row's call back into SelectItem
        // returns early.
        m_iCurSel = index < 0 ? -1 : index;
        if (index >= 0) {
            if (IListItemUI* item = AsListItem(GetRowControl(index))) {
                item->Select(true, false);
            }
            EnsureVisible(index);
        }
        if (triggerEvent && m_pManager != nullptr) {
            // wParam carries the new index and lParam the old one. Either may be -1.
            m_pManager->SendNotify(this, u"itemselect", static_cast<WPARAM>(m_iCurSel),
                                   static_cast<LPARAM>(old));
        }
        return true;
    }
    if (IListItemUI* item = AsListItem(GetItemAt(old))) {
        item->Select(false, false);
    }
    if (index < 0) {
        m_iCurSel = -1;
    } else {
        IListItemUI* item = AsListItem(GetItemAt(index));
        if (item == nullptr) {
            return false;
        }
        // The index is stored before Select(true) for the same reason as in the virtual branch:
        // the row calls back here and finds nothing to do.
        m_iCurSel = index;
        item->Select(true, false);
        EnsureVisible(index);
    }
    if (triggerEvent && m_pManager != nullptr) {
        m_pManager->SendNotify(this, u"itemselect", static_cast<WPARAM>(m_iCurSel),
                               static_cast<LPARAM>(old));
    }
    return true;
}

TListInfoUI* CListUI::GetListInfo() {
    return &m_ListInfo;
}

void CListUI::EnsureVisible(int index) {
    if (IsVirtual()) {
        if (index < 0 || index >= GetCount() || m_pManager == nullptr) {
            return;
        }
        // The layout is brought up to date first so that row heights and the body's size are
        // current. m_rowTop at index and at index + 1 gives the row's top and bottom in content
        // coordinates. For example, with rows 28 pixels high, a 100-pixel view at position 0 and
        // index 4, the row spans 112 to 140, so the scroll position becomes 40.
        m_pManager->UpdateLayout();
        MeasureRows();
        const RECT client = m_pList->ClientRect();
        const int view = client.bottom - client.top;
        const int top = m_rowTop[static_cast<size_t>(index)];
        const int bottom = m_rowTop[static_cast<size_t>(index) + 1];
        const int pos = m_pList->GetScrollPos();
        if (top < pos) {
            m_pList->SetScrollPos(top);
        } else if (bottom > pos + view) {
            m_pList->SetScrollPos(bottom - view);
        }
        return;
    }
    CControlUI* row = GetItemAt(index);
    if (row == nullptr || m_pManager == nullptr) {
        return;
    }
    // Actual positions are used. For example, if the body's top is 50 and the row's top is 30, the
    // list scrolls back by 20.
    m_pManager->UpdateLayout();
    RECT body = m_pList->GetPos();
    RECT r = row->GetPos();
    if (r.top < body.top) {
        m_pList->SetScrollPos(m_pList->GetScrollPos() - (body.top - r.top));
    } else if (r.bottom > body.bottom) {
        m_pList->SetScrollPos(m_pList->GetScrollPos() + (r.bottom - body.bottom));
    }
}

void CListUI::Scroll(int dy) {
    m_pList->SetScrollPos(m_pList->GetScrollPos() + dy);
}

bool CListUI::SortItems(PULVCompareFunc compare, UINT_PTR param) {
    if (compare == nullptr) {
        return false;
    }
    if (IsVirtual()) {
        return SortRows(compare, param);
    }
    int n = GetCount();
    // The rows are collected first, because moving them while reading by index would change what
    // each index means.
    std::vector<CControlUI*> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        order[static_cast<size_t>(i)] = GetItemAt(i);
    }
    // Bottom-up merge sort: stable, and it only ever compares and moves within bounds, so a
    // comparison that is not a strict order (rows of other kinds compare equal) is harmless.
    std::vector<CControlUI*> tmp(order.size());
    // Each pass merges neighbouring runs of width rows. For example, with [C,A,B], width 1 gives
    // [A,C,B] and width 2 gives [A,B,C].
    for (size_t width = 1; width < order.size(); width *= 2) {
        for (size_t lo = 0; lo < order.size(); lo += 2 * width) {
            size_t mid = std::min(lo + width, order.size());
            size_t hi = std::min(lo + 2 * width, order.size());
            size_t a = lo;
            size_t b = mid;
            size_t out = lo;
            while (a < mid && b < hi) {
                // The right element is taken only when it is strictly smaller, so equal rows keep
                // their left-first order, which makes the sort stable.
                if (compare(reinterpret_cast<UINT_PTR>(order[b]),
                            reinterpret_cast<UINT_PTR>(order[a]), param) < 0) {
                    tmp[out++] = order[b++];
                } else {
                    tmp[out++] = order[a++];
                }
            }
            while (a < mid) {
                tmp[out++] = order[a++];
            }
            while (b < hi) {
                tmp[out++] = order[b++];
            }
        }
        // Every slot of tmp is written on each pass, so swapping back in the old buffer as the
        // next target loses nothing.
        order.swap(tmp);
    }
    for (int i = 0; i < n; ++i) {
        // Placing each row at position i in turn works because the earlier positions are already
        // final.
        m_pList->SetItemIndex(order[static_cast<size_t>(i)], i);
    }
    Renumber(0);
    // The selected row has moved, so the selection is found again from whichever row still reports
    // IsSelected.
    m_iCurSel = -1;
    for (int i = 0; i < n; ++i) {
        IListItemUI* item = AsListItem(GetItemAt(i));
        if (item != nullptr && item->IsSelected()) {
            m_iCurSel = i;
            break;
        }
    }
    NeedUpdate();
    Invalidate();
    return true;
}

void CListUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    TListInfoUI& info = m_ListInfo;
    if (name == u"header") {
        m_pHeader->SetVisible(value != u"hidden");
    } else if (name == u"headerbkcolor") {
        m_pHeader->SetBkColor(ParseColor(value));
    } else if (name == u"itemfont") {
        // Sizes read only the first number of the value.
        info.nFont = ParseSize(value).cx;
    } else if (name == u"itemalign") {
        // The old centre and right bits are cleared first. Any value other than "center" or
        // "right" leaves the text left-aligned.
        info.uTextStyle &= ~(DT_CENTER | DT_RIGHT);
        if (value == u"center") {
            info.uTextStyle |= DT_CENTER;
        } else if (value == u"right") {
            info.uTextStyle |= DT_RIGHT;
        }
    } else if (name == u"itemtextpadding") {
        info.rcTextPadding = ParseRect(value);
    } else if (name == u"itemtextcolor") {
        info.dwTextColor = ParseColor(value);
    } else if (name == u"itembkcolor") {
        info.dwBkColor = ParseColor(value);
    } else if (name == u"itemaltbk") {
        info.bAlternateBk = ParseBool(value);
    } else if (name == u"itemaltbkcolor") {
        info.dwAltBkColor = ParseColor(value);
    } else if (name == u"itemselectedtextcolor") {
        info.dwSelectedTextColor = ParseColor(value);
    } else if (name == u"itemselectedbkcolor") {
        info.dwSelectedBkColor = ParseColor(value);
    } else if (name == u"itemhottextcolor") {
        info.dwHotTextColor = ParseColor(value);
    } else if (name == u"itemhotbkcolor") {
        info.dwHotBkColor = ParseColor(value);
    } else if (name == u"itemdisabledtextcolor") {
        info.dwDisabledTextColor = ParseColor(value);
    } else if (name == u"itemlinecolor") {
        info.dwLineColor = ParseColor(value);
    } else if (name == u"itemshowhtml") {
        info.bShowHtml = ParseBool(value);
    } else if (name == u"itemheight") {
        info.nItemHeight = ParseSize(value).cx;
    } else if (name == u"itemattr") {
        m_sItemAttr = value;
    } else if (name == u"vscrollbar") {
        m_pList->EnableScrollBar(ParseBool(value));
    } else if (name == u"inset") {
        m_pList->SetInset(ParseRect(value));
    } else if (name == u"childpadding") {
        m_pList->SetChildPadding(ParseSize(value).cx);
    } else {
        CVerticalLayoutUI::SetAttribute(name, value);
    }
}

void CListUI::SetPos(RECT rc, bool needInvalidate) {
    bool wantHeader = m_pHeader->GetCount() > 0;
    // On every layout the header's visibility follows whether it has items, as long as its fixed
    // height is positive. m_bUpdateNeeded then makes the new height count.
    if (m_pHeader->IsVisible() != wantHeader && m_pHeader->GetFixedHeight() > 0) {
        m_pHeader->SetVisible(wantHeader);
        m_bUpdateNeeded = true;
    }
    CVerticalLayoutUI::SetPos(rc, needInvalidate);
    TListInfoUI& info = m_ListInfo;
    // Copied after the base layout has positioned the header items. Text rows draw each column
    // within the horizontal span of its header item.
    info.nColumns = m_pHeader->GetCount();
    info.rcColumn.resize(static_cast<size_t>(info.nColumns));
    for (int i = 0; i < info.nColumns; ++i) {
        info.rcColumn[static_cast<size_t>(i)] = m_pHeader->GetItemAt(i)->GetPos();
    }
}

void CListUI::DoEvent(TEventUI& event) {
    // A wheel turned over the header also scrolls the rows.
    if (event.Type == UIEVENT_SCROLLWHEEL) {
        m_pList->DoEvent(event);
        return;
    }
    CVerticalLayoutUI::DoEvent(event);
}

// ---- rows ----

template <class Base>
void* CListRowUI<Base>::GetInterface(std::u16string_view name) {
    if (name == u"ListItem") {
        // Answers with the IListItemUI base, which is what owners and AsListItem use.
        return static_cast<IListItemUI*>(this);
    }
    return Base::GetInterface(name);
}

template <class Base>
void CListRowUI<Base>::SetOwner(CControlUI* owner) {
    m_pOwnerCtl = owner;
    // Both are kept: the control for ColumnAlign and GetTreeView, and the interface for selection
    // and list info. An owner without "IListOwner" leaves m_pOwner null, and the row then paints
    // only its own colour.
    m_pOwner =
        owner != nullptr ? static_cast<IListOwnerUI*>(owner->GetInterface(u"IListOwner")) : nullptr;
}

template <class Base>
bool CListRowUI<Base>::Select(bool select, bool triggerEvent) {
    // A disabled row can be deselected but not selected. Only selecting is reported to the owner,
    // which deselects the previous row. Deselecting leaves the owner's index as it is.
    if (!this->IsEnabled() && select) {
        return false;
    }
    if (select == m_bSelected) {
        return true;
    }
    m_bSelected = select;
    if (select && m_pOwner != nullptr) {
        m_pOwner->SelectItem(m_iIndex, false, triggerEvent);
    }
    this->Invalidate();
    return true;
}

template <class Base>
void CListRowUI<Base>::DoEvent(TEventUI& event) {
    if (!RowEvent(this, this, event)) {
        Base::DoEvent(event);
    }
}

template <class Base>
void CListRowUI<Base>::PaintBkColor(HDC hDC) {
    PaintRowBk(hDC, this, m_pOwner, m_iIndex, m_bSelected, this->m_dwBackColor, this->m_pManager);
}

template <class Base>
SIZE CListRowUI<Base>::EstimateSize(SIZE available) {
    SIZE sz = Base::EstimateSize(available);
    // When the base class gives a height of 0, the owner's item height is used, scaled, or 28 when
    // the row has no owner.
    if (sz.cy == 0) {
        sz.cy = this->Scale(m_pOwner != nullptr ? m_pOwner->GetListInfo()->nItemHeight : 28);
    }
    return sz;
}

// The member templates are defined only in this file, so these two bases are the only ones other
// files can link against.
template class CListRowUI<CControlUI>;
template class CListRowUI<CHorizontalLayoutUI>;

LPCTSTR CListElementUI::GetClass() const {
    return u"ListElementUI";
}

void* CListElementUI::GetInterface(std::u16string_view name) {
    if (name == u"ListElement") {
        return this;
    }
    return CListRowUI::GetInterface(name);
}

void CListElementUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"selected") {
        // Sets the flag without telling any owner. CComboUI::AddAt reads it afterwards to pick its
        // initial selection. Other names go to CControlUI's handler.
        m_bSelected = ParseBool(value);
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

LPCTSTR CListLabelElementUI::GetClass() const {
    return u"ListLabelElementUI";
}

void* CListLabelElementUI::GetInterface(std::u16string_view name) {
    if (name == u"ListLabelElement") {
        return this;
    }
    return CListElementUI::GetInterface(name);
}

void CListLabelElementUI::PaintText(HDC hDC) {
    if (m_sText.empty()) {
        return;
    }
    TListInfoUI fallback;
    // Without an owner, default list settings are used.
    TListInfoUI* info = m_pOwner != nullptr ? m_pOwner->GetListInfo() : &fallback;
    // Disabled wins over selected, and selected wins over normal.
    DWORD color = !IsEnabled()  ? info->dwDisabledTextColor
                  : m_bSelected ? info->dwSelectedTextColor
                                : info->dwTextColor;
    RECT pad = ScaleRect(info->rcTextPadding);
    RECT rc{m_rcItem.left + pad.left, m_rcItem.top + pad.top, m_rcItem.right - pad.right,
            m_rcItem.bottom - pad.bottom};
    if (info->bShowHtml) {
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, m_sText, color, info->nFont,
                                    info->uTextStyle);
    } else {
        // The ellipsis is added only to plain text. HTML text is drawn with the list's style as it
        // is.
        CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, color, info->nFont,
                                info->uTextStyle | DT_END_ELLIPSIS);
    }
}

LPCTSTR CListTextElementUI::GetClass() const {
    return u"ListTextElementUI";
}

void* CListTextElementUI::GetInterface(std::u16string_view name) {
    if (name == u"ListTextElement") {
        return this;
    }
    return CListLabelElementUI::GetInterface(name);
}

const char16_t* CListTextElementUI::GetText(int column) const {
    // Gives nullptr for a column out of range or never set. This is not the same as an empty text,
    // and CompareListRows treats it as equal.
    if (column < 0 || column >= static_cast<int>(m_aTexts.size()) ||
        !m_aHasText[static_cast<size_t>(column)]) {
        return nullptr;
    }
    return m_aTexts[static_cast<size_t>(column)].c_str();
}

void CListTextElementUI::SetText(int column, std::u16string_view text) {
    // Negative columns and columns above 4096 are ignored. Both vectors grow together. For
    // example, SetText(3, ...) on an empty row makes four entries, with columns 0 to 2 marked
    // unset.
    if (column < 0 || column > 4096) {
        return;
    }
    auto c = static_cast<size_t>(column);
    if (m_aTexts.size() <= c) {
        m_aTexts.resize(c + 1);
        m_aHasText.resize(c + 1, false);
    }
    m_aTexts[c] = text;
    m_aHasText[c] = true;
    Invalidate();
}

void CListTextElementUI::SetTextColor(int column, DWORD color) {
    // A colour of 0 means the column has no colour of its own, and PaintText falls back to the
    // list's colour.
    if (column < 0 || column > 4096) {
        return;
    }
    auto c = static_cast<size_t>(column);
    if (m_aColors.size() <= c) {
        m_aColors.resize(c + 1, 0);
    }
    m_aColors[c] = color;
    Invalidate();
}

void CListTextElementUI::ClearTexts() {
    m_aTexts.clear();
    m_aHasText.clear();
    m_aColors.clear();
    Invalidate();
}

DWORD CListTextElementUI::GetTextColor(int column) const {
    if (column < 0 || static_cast<size_t>(column) >= m_aColors.size()) {
        return 0;
    }
    return m_aColors[static_cast<size_t>(column)];
}

void CListTextElementUI::PaintText(HDC hDC) {
    // Without an owner there are no column rectangles, so nothing is drawn.
    if (m_pOwner == nullptr) {
        return;
    }
    TListInfoUI* info = m_pOwner->GetListInfo();
    const DWORD listColor = !IsEnabled()  ? info->dwDisabledTextColor
                            : m_bSelected ? info->dwSelectedTextColor
                                          : info->dwTextColor;
    RECT pad = ScaleRect(info->rcTextPadding);
    // Only columns that exist in both the header and this row are drawn, min(nColumns,
    // m_aTexts.size()) in all.
    for (int i = 0; i < info->nColumns && i < static_cast<int>(m_aTexts.size()); ++i) {
        const RECT& col = info->rcColumn[static_cast<size_t>(i)];
        RECT rc{col.left + pad.left, m_rcItem.top + pad.top, col.right - pad.right,
                m_rcItem.bottom - pad.bottom};
        // The list's style is kept, but its horizontal alignment is replaced with the header
        // item's.
        UINT style = (info->uTextStyle & ~(DT_CENTER | DT_RIGHT)) | ColumnAlign(m_pOwnerCtl, i);
        const std::u16string& text = m_aTexts[static_cast<size_t>(i)];
        // A column's own colour applies only to enabled, unselected rows, so the selection colour
        // stays readable.
        const DWORD own = static_cast<size_t>(i) < m_aColors.size() && IsEnabled() && !m_bSelected
                              ? m_aColors[static_cast<size_t>(i)]
                              : 0;
        const DWORD color = own != 0 ? own : listColor;
        if (info->bShowHtml) {
            CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, text, color, info->nFont, style);
        } else {
            CRenderEngine::DrawText(hDC, m_pManager, rc, text, color, info->nFont,
                                    style | DT_END_ELLIPSIS);
        }
    }
}

LPCTSTR CListContainerElementUI::GetClass() const {
    return u"ListContainerElementUI";
}

void* CListContainerElementUI::GetInterface(std::u16string_view name) {
    if (name == u"ListContainerElement") {
        return this;
    }
    return CListRowUI::GetInterface(name);
}

// ---- combo ----

CComboUI::CComboUI() {
    m_dwBackColor = 0xFFFFFFFF;
    m_dwBorderColor = 0xFFB9C7D8;
    m_nBorderSize = 1;
    m_ListInfo.bAlternateBk = false;
    m_ListInfo.dwLineColor = 0;
}

LPCTSTR CComboUI::GetClass() const {
    return u"ComboUI";
}

void* CComboUI::GetInterface(std::u16string_view name) {
    if (name == u"Combo") {
        return this;
    }
    // With this interface, items added to the combo get it as their owner, and their Select
    // reaches CComboUI::SelectItem.
    if (name == u"IListOwner") {
        return static_cast<IListOwnerUI*>(this);
    }
    return CContainerUI::GetInterface(name);
}

std::u16string CComboUI::GetText() const {
    // The box shows the text of the selected item, or an empty string when there is no item at
    // m_iCurSel.
    CControlUI* item = GetItemAt(m_iCurSel);
    return item != nullptr ? item->GetText() : std::u16string();
}

bool CComboUI::SelectItem(int index, bool, bool triggerEvent) {
    if (index == m_iCurSel) {
        return true;
    }
    if (index >= GetCount()) {
        return false;
    }
    int old = m_iCurSel;
    if (IListItemUI* item = AsListItem(GetItemAt(old))) {
        item->Select(false, false);
    }
    // Stored before the item's Select(true), so its call back into SelectItem returns early. The
    // box is redrawn even without a notification, because its text changes.
    m_iCurSel = index < 0 ? -1 : index;
    if (IListItemUI* item = AsListItem(GetItemAt(m_iCurSel))) {
        item->Select(true, false);
    }
    Invalidate();
    if (triggerEvent && m_pManager != nullptr) {
        m_pManager->SendNotify(this, u"itemselect", static_cast<WPARAM>(m_iCurSel),
                               static_cast<LPARAM>(old));
    }
    return true;
}

bool CComboUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

bool CComboUI::AddAt(CControlUI* control, int index) {
    if (control == nullptr) {
        return false;
    }
    // The combo's "itemattr" is applied to each item before insertion.
    if (!m_sItemAttr.empty()) {
        control->ApplyAttributeList(m_sItemAttr);
    }
    if (!CContainerUI::AddAt(control, index)) {
        return false;
    }
    if (IListItemUI* item = AsListItem(control)) {
        item->SetOwner(this);
        // An item that is already selected, for example from the layout's selected attribute,
        // becomes the current one.
        if (item->IsSelected()) {
            m_iCurSel = index;
        }
    }
    // The selection moves down when the insert lands at or above it, unless the selection is the
    // new item itself. For example, with selection 2, inserting an unselected item at 1 makes it
    // 3.
    if (m_iCurSel >= index && GetItemAt(m_iCurSel) != control) {
        ++m_iCurSel;
    }
    // Only the items from index onwards change position, so only those are renumbered.
    for (int i = index; i < GetCount(); ++i) {
        if (IListItemUI* item = AsListItem(GetItemAt(i))) {
            item->SetIndex(i);
        }
    }
    return true;
}

bool CComboUI::Remove(CControlUI* control) {
    return RemoveAt(GetItemIndex(control));
}

bool CComboUI::RemoveAt(int index) {
    if (!CContainerUI::RemoveAt(index)) {
        return false;
    }
    // Same adjustment as CListUI::RemoveAt: the removed selection clears, and a selection below
    // the removed item moves up one.
    if (index == m_iCurSel) {
        m_iCurSel = -1;
    } else if (index < m_iCurSel) {
        --m_iCurSel;
    }
    for (int i = index; i < GetCount(); ++i) {
        if (IListItemUI* item = AsListItem(GetItemAt(i))) {
            item->SetIndex(i);
        }
    }
    return true;
}

void CComboUI::RemoveAll() {
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
}

void CComboUI::SetPos(RECT rc, bool needInvalidate) {
    // The items live in the drop-down, not in the control.
    CControlUI::SetPos(rc, needInvalidate);
    m_bLaidOut = true;
}

void CComboUI::ShowDropDown() {
    // Nothing opens without a window surface or without items.
    QWidget* surface = ManagerSurface(m_pManager);
    if (surface == nullptr || GetCount() == 0) {
        return;
    }
    QMenu menu(surface);
    menu.setFont(ManagerFont(m_pManager, m_iFont));
    menu.setMinimumWidth(m_rcItem.right - m_rcItem.left);
    // One checkable action per item. The current item is checked, the action's data holds the
    // item's index, and enabled follows the item.
    for (int i = 0; i < GetCount(); ++i) {
        QAction* a = menu.addAction(Qs(GetItemAt(i)->GetText()));
        a->setCheckable(true);
        a->setChecked(i == m_iCurSel);
        a->setData(i);
        a->setEnabled(GetItemAt(i)->IsEnabled());
    }
    // exec blocks below the box's bottom-left corner. The combo may be destroyed while the menu is
    // open, so the pick applies only if it still exists.
    CControlGuard guard(this);
    QAction* chosen = menu.exec(surface->mapToGlobal(QPoint(m_rcItem.left, m_rcItem.bottom)));
    if (chosen != nullptr && guard.IsAlive()) {
        SelectItem(chosen->data().toInt());
    }
}

void CComboUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        // These only repaint, so the hover border appears and disappears.
        case UIEVENT_MOUSEENTER:
        case UIEVENT_MOUSELEAVE:
        case UIEVENT_BUTTONDOWN:
            Invalidate();
            return;
        case UIEVENT_BUTTONUP:
            // A release inside an enabled box opens the drop-down through Activate.
            if (PtInRect(m_rcItem, event.ptMouse) && IsEnabled()) {
                Activate();
            }
            return;
        case UIEVENT_SCROLLWHEEL:
            if (IsEnabled()) {
                // wParam 1 steps to the previous item and any other value to the next. The steps
                // stop at the ends: from item 0, a step up gives -1 and is ignored.
                int next = m_iCurSel + (event.wParam == 1 ? -1 : 1);
                if (next >= 0 && next < GetCount()) {
                    SelectItem(next);
                }
            }
            return;
        default:
            CControlUI::DoEvent(event);
    }
}

bool CComboUI::Activate() {
    if (!CControlUI::Activate()) {
        return false;
    }
    ShowDropDown();
    return true;
}

void CComboUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    // Only the closed box; items are drawn by the drop-down.
    CControlUI::DoPaint(hDC, rcPaint);
    // An orange border is drawn only while the box is hot and enabled.
    bool hot = m_pManager != nullptr && m_pManager->GetHotControl() == this && IsEnabled();
    if (hot) {
        CRenderEngine::DrawRect(hDC, m_rcItem, 1, 0xFFF08C00);
    }
    // The arrow.
    int cx = m_rcItem.right - Scale(12);
    int cy = (m_rcItem.top + m_rcItem.bottom) / 2;
    int s = Scale(4);
    CRenderEngine::SetAntiAlias(hDC, true);
    DWORD arrow = IsEnabled() ? 0xFF6B7785 : 0xFFB9C7D8;
    CRenderEngine::DrawLine(hDC, RECT{cx - s, cy - s / 2, cx, cy + s / 2}, Scale(2), arrow);
    CRenderEngine::DrawLine(hDC, RECT{cx, cy + s / 2, cx + s, cy - s / 2}, Scale(2), arrow);
    CRenderEngine::SetAntiAlias(hDC, false);
}

void CComboUI::PaintText(HDC hDC) {
    std::u16string text = GetText();
    if (text.empty()) {
        return;
    }
    // The box itself shows the selected item's text. A disabled box draws it grey.
    RECT pad = ScaleRect(m_rcTextPadding);
    RECT rc{m_rcItem.left + pad.left, m_rcItem.top + pad.top, m_rcItem.right - pad.right,
            m_rcItem.bottom - pad.bottom};
    CRenderEngine::DrawText(hDC, m_pManager, rc, text, IsEnabled() ? m_dwTextColor : 0xFF9AA5B1,
                            m_iFont, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
}

void CComboUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"textpadding") {
        m_rcTextPadding = ParseRect(value);
    } else if (name == u"textcolor") {
        m_dwTextColor = ParseColor(value);
    } else if (name == u"font") {
        // "font" sets both the box's font and the items' font. "itemfont" sets only the items'
        // font.
        m_iFont = ParseSize(value).cx;
        m_ListInfo.nFont = m_iFont;
    } else if (name == u"itemattr") {
        m_sItemAttr = value;
    } else if (name == u"itemfont") {
        m_ListInfo.nFont = ParseSize(value).cx;
    } else if (name == u"itemtextcolor") {
        m_ListInfo.dwTextColor = ParseColor(value);
    } else if (name == u"dropboxsize" || name == u"dropbox") {
        // the drop-down sizes itself to its items
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

// ---- tree ----

namespace {

// A check box whose checked state is its node's expanded state.
class CTreeFolderButtonUI : public CCheckBoxUI {
public:
    explicit CTreeFolderButtonUI(CTreeNodeUI* node) : m_node(node) {}
    bool Activate() override {
        // The base Activate can run handlers that remove the node, so the guard is checked before
        // the node is expanded or collapsed.
        CControlGuard guard(this);
        if (!CCheckBoxUI::Activate() || !guard.IsAlive()) {
            return false;
        }
        m_node->Expand(IsSelected());
        return true;
    }
    void PaintStatusImage(HDC hDC) override {
        // Images from the layout take over. Otherwise a triangle is drawn: when checked (open),
        // the lines form a V pointing down; when unchecked, they point right.
        if (!ImgOrEmpty().normal.empty()) {
            CCheckBoxUI::PaintStatusImage(hDC);
            return;
        }
        // A triangle: right when closed, down when open.
        const RECT& r = m_rcItem;
        int cx = (r.left + r.right) / 2;
        int cy = (r.top + r.bottom) / 2;
        int s = Scale(4);
        CRenderEngine::SetAntiAlias(hDC, true);
        DWORD c = 0xFF2E5A88;
        if (m_bSelected) {
            CRenderEngine::DrawLine(hDC, RECT{cx - s, cy - s / 2, cx, cy + s / 2}, Scale(2), c);
            CRenderEngine::DrawLine(hDC, RECT{cx, cy + s / 2, cx + s, cy - s / 2}, Scale(2), c);
        } else {
            CRenderEngine::DrawLine(hDC, RECT{cx - s / 2, cy - s, cx + s / 2, cy}, Scale(2), c);
            CRenderEngine::DrawLine(hDC, RECT{cx + s / 2, cy, cx - s / 2, cy + s}, Scale(2), c);
        }
        CRenderEngine::SetAntiAlias(hDC, false);
    }

private:
    CTreeNodeUI* m_node;
};

}  // namespace

// Each node row has three fixed children: indent, folder button and text.
CTreeNodeUI::CTreeNodeUI(CTreeNodeUI* parentNode) : m_pParentNode(parentNode) {
    m_cxyFixed.cy = 28;
    m_uChildVAlign = DT_VCENTER;
    m_pIndent = new CControlUI;
    m_pIndent->SetFixedWidth(4);
    // The indent and the text button ignore the mouse, so a click on them reaches the row and
    // RowEvent selects it.
    m_pIndent->SetMouseEnabled(false);
    m_pFolderButton = new CTreeFolderButtonUI(this);
    m_pFolderButton->SetFixedWidth(16);
    m_pFolderButton->SetFixedHeight(16);
    m_pFolderButton->SetTextPadding(RECT{});
    m_pItemButton = new COptionUI;
    m_pItemButton->SetMouseEnabled(false);
    m_pItemButton->SetTextStyle(DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
    m_pItemButton->SetTextPadding(RECT{4, 0, 4, 0});
    CContainerUI::AddAt(m_pIndent, 0);
    CContainerUI::AddAt(m_pFolderButton, 1);
    CContainerUI::AddAt(m_pItemButton, 2);
}

LPCTSTR CTreeNodeUI::GetClass() const {
    return u"TreeNodeUI";
}

void* CTreeNodeUI::GetInterface(std::u16string_view name) {
    if (name == u"TreeNode") {
        return this;
    }
    return CListContainerElementUI::GetInterface(name);
}

void CTreeNodeUI::SetItemText(std::u16string_view text) {
    m_pItemButton->SetText(text);
}
std::u16string CTreeNodeUI::GetItemText() const {
    return m_pItemButton->GetText();
}

CTreeNodeUI* CTreeNodeUI::GetChildNode(int index) const {
    if (index < 0 || index >= GetCountChild()) {
        return nullptr;
    }
    return m_aChildren[static_cast<size_t>(index)];
}

int CTreeNodeUI::GetTreeLevel() const {
    int level = 0;
    // Counts the parent links, so a root node is level 0.
    for (CTreeNodeUI* p = m_pParentNode; p != nullptr; p = p->m_pParentNode) {
        ++level;
    }
    return level;
}

CTreeViewUI* CTreeNodeUI::GetTreeView() const {
    // Works through the owner control, which CListUI::AddAt sets when the node joins a view. It is
    // null before that.
    return m_pOwnerCtl != nullptr
               ? static_cast<CTreeViewUI*>(m_pOwnerCtl->GetInterface(u"TreeView"))
               : nullptr;
}

CTreeNodeUI* CTreeNodeUI::LastDescendant() {
    // Follows the last child down to the bottom. The view keeps each subtree in one block directly
    // below its node, so a new subtree goes after this row.
    CTreeNodeUI* n = this;
    while (!n->m_aChildren.empty()) {
        n = n->m_aChildren.back();
    }
    return n;
}

void CTreeNodeUI::UpdateIndent() {
    // The indent is 4 pixels plus 18 per level, so level 2 gives 40. The folder button shows for
    // nodes with children, and always for root nodes.
    m_pIndent->SetFixedWidth(4 + 18 * GetTreeLevel());
    m_pFolderButton->SetVisible(!m_aChildren.empty() || m_pParentNode == nullptr);
}

bool CTreeNodeUI::Add(CControlUI* control) {
    auto* node = control != nullptr ? static_cast<CTreeNodeUI*>(control->GetInterface(u"TreeNode"))
                                    : nullptr;
    if (node == nullptr) {
        return false;
    }
    node->m_pParentNode = this;
    node->UpdateIndent();
    CTreeViewUI* view = GetTreeView();
    // A node not yet in a view keeps the child in m_aPending, and InsertNode brings it in later.
    if (view == nullptr) {
        m_aPending.emplace_back(node);
        m_aChildren.push_back(node);
        UpdateIndent();
        return true;
    }
    // The position is taken before the new child is appended, so the child goes after the whole
    // existing subtree.
    int at = view->GetItemIndex(LastDescendant()) + 1;
    m_aChildren.push_back(node);
    UpdateIndent();
    view->InsertNode(node, at);
    // The child is shown only if this node is both expanded and visible.
    node->SetVisibleByTree(m_bExpanded && IsVisible());
    return true;
}

bool CTreeNodeUI::RemoveChildNode(CTreeNodeUI* node) {
    auto it = std::find(m_aChildren.begin(), m_aChildren.end(), node);
    if (it == m_aChildren.end()) {
        return false;
    }
    // Grandchildren go first, depth first, so none of their rows is left behind in the view.
    node->RemoveAllChildNode();
    m_aChildren.erase(it);
    CTreeViewUI* view = GetTreeView();
    auto pending = std::find_if(m_aPending.begin(), m_aPending.end(),
                                [node](const auto& p) { return p.get() == node; });
    // A child still pending never joined the view, so it is only taken out of m_aPending.
    if (pending != m_aPending.end()) {
        m_aPending.erase(pending);
    } else if (view != nullptr) {
        view->RemoveNode(node);
    }
    // Hides the folder button once the last child is gone, unless this is a root node.
    UpdateIndent();
    return true;
}

void CTreeNodeUI::RemoveAllChildNode() {
    while (!m_aChildren.empty()) {
        RemoveChildNode(m_aChildren.back());
    }
}

void CTreeNodeUI::Expand(bool expand) {
    // Each child is shown only if this node is expanded and visible. The child then passes the
    // rule down using its own expanded flag.
    m_bExpanded = expand;
    m_pFolderButton->Selected(expand, false);
    for (CTreeNodeUI* c : m_aChildren) {
        c->SetVisibleByTree(expand && IsVisible());
    }
    // Tells the parent that the layout must be redone, because rows were hidden or shown.
    NeedParentUpdate();
}

void CTreeNodeUI::SetVisibleByTree(bool visible) {
    // Collapsing hides every descendant but keeps each descendant's own expanded flag, so
    // expanding again restores the same shape.
    SetVisible(visible);
    for (CTreeNodeUI* c : m_aChildren) {
        c->SetVisibleByTree(visible && m_bExpanded);
    }
}

void CTreeNodeUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"itemattr") {
        // Text attributes go to the text button, not to the row.
        m_pItemButton->ApplyAttributeList(value);
    } else if (name == u"folderattr") {
        m_pFolderButton->ApplyAttributeList(value);
    } else if (name == u"text") {
        SetItemText(value);
    } else if (name == u"expand") {
        Expand(ParseBool(value));
    } else if (name == u"style" || name == u"Style") {
        // A "style" attribute needs the manager. Before the node has one, the attribute is
        // ignored.
        if (m_pManager != nullptr) {
            m_pItemButton->ApplyAttributeList(m_pManager->GetStyle(value));
        }
    } else if (name == u"textcolor" || name == u"font" || name == u"align" || name == u"valign" ||
               name == u"textpadding") {
        m_pItemButton->SetAttribute(name, value);
    } else {
        CListContainerElementUI::SetAttribute(name, value);
    }
}

CTreeViewUI::CTreeViewUI() {
    m_ListInfo.bAlternateBk = false;
    m_ListInfo.dwLineColor = 0;
}

LPCTSTR CTreeViewUI::GetClass() const {
    return u"TreeViewUI";
}

void* CTreeViewUI::GetInterface(std::u16string_view name) {
    if (name == u"TreeView") {
        return this;
    }
    return CListUI::GetInterface(name);
}

CTreeNodeUI* CTreeViewUI::GetNodeAt(int i) const {
    // Counts only root nodes, not every row.
    return i >= 0 && i < GetNodeCount() ? m_aRoots[static_cast<size_t>(i)] : nullptr;
}

bool CTreeViewUI::Add(CControlUI* control) {
    auto* node = control != nullptr ? static_cast<CTreeNodeUI*>(control->GetInterface(u"TreeNode"))
                                    : nullptr;
    if (node == nullptr) {
        // Controls that are not nodes, such as headers, take the plain list path.
        return CListUI::Add(control);
    }
    m_aRoots.push_back(node);
    node->m_pParentNode = nullptr;
    node->UpdateIndent();
    // A root node goes at the end of the rows.
    InsertNode(node, GetCount());
    return true;
}

void CTreeViewUI::InsertNode(CTreeNodeUI* node, int index) {
    // AddAt sets the owner, so GetTreeView works for children added later.
    CListUI::AddAt(node, index);
    // Children added before the node joined the view follow it now.
    auto pending = std::move(node->m_aPending);
    // A moved-from vector is valid but unspecified, so it is cleared to make it known to be empty.
    node->m_aPending.clear();
    int at = index + 1;
    for (auto& child : pending) {
        // release() ends m_aPending's hold as the child becomes a row. Each child goes after the
        // previous child's whole subtree. For example, with the node at 5, a pending child A that
        // has its own pending child A1, and a pending child B: A goes to 6, A1 to 7, and B to 8.
        CTreeNodeUI* c = child.release();
        InsertNode(c, at);
        at = GetItemIndex(c->LastDescendant()) + 1;
        c->SetVisibleByTree(node->m_bExpanded && node->IsVisible());
    }
}

void CTreeViewUI::RemoveNode(CTreeNodeUI* node) {
    CListUI::Remove(node);
}

bool CTreeViewUI::Remove(CControlUI* control) {
    auto* node = control != nullptr ? static_cast<CTreeNodeUI*>(control->GetInterface(u"TreeNode"))
                                    : nullptr;
    if (node == nullptr) {
        return CListUI::Remove(control);
    }
    // A child node is removed through its parent, so the parent's list of children stays in step
    // with the rows.
    if (CTreeNodeUI* parent = node->GetParentNode()) {
        return parent->RemoveChildNode(node);
    }
    auto it = std::find(m_aRoots.begin(), m_aRoots.end(), node);
    if (it == m_aRoots.end()) {
        return false;
    }
    // The descendants are removed first, then the root's own row.
    node->RemoveAllChildNode();
    m_aRoots.erase(it);
    return CListUI::Remove(node);
}

void CTreeViewUI::RemoveAll() {
    // The roots are forgotten before the list drops its rows.
    m_aRoots.clear();
    CListUI::RemoveAll();
}

}  // namespace ludora
