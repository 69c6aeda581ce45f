// Virtual rows of a list: the owner hands the list a data provider, and the list keeps
// controls only for the rows in view and a few on either side. Rows of one layout have the
// layout's height, so where each row lies follows from the heights alone; scrolling binds the
// controls that left the view to the rows that entered it.
#include <algorithm>

#include "ui/dialog_builder.h"
#include "ui/key_map.h"
#include "ui/list.h"
#include "ui/paint_manager.h"
#include "ui/ui_private.h"

namespace ludora {

namespace {

// Rows bound beyond either edge of the view, so that a wheel step finds them ready.
constexpr int kMarginRows = 4;

IListItemUI* ItemOf(CControlUI* c) {
    return c != nullptr ? static_cast<IListItemUI*>(c->GetInterface(u"ListItem")) : nullptr;
}

}  // namespace

// Maps a displayed position to the provider's row number. This is the identity until SortRows
// stores an order; after that, m_order[i] is the data row shown at position i.
int CListUI::DataRow(int index) const {
    return m_order.empty() ? index : m_order[static_cast<size_t>(index)];
}

std::u16string_view CListUI::LayoutOf(int index) const {
    return m_pProvider->GetRowLayout(DataRow(index));
}

bool CListUI::IsRowShown(int index) const {
    if (!IsVirtual()) {
        CControlUI* row = m_pList->GetItemAt(index);
        return row != nullptr && row->IsVisible();
    }
    // The provider hides virtual rows per data row. A hidden row keeps its index but gets zero
    // height in MeasureRows.
    return index >= 0 && index < GetCount() && m_pProvider->IsRowShown(DataRow(index));
}

// An empty layout makes a plain text row attached to the manager with no parent. Either kind of
// row gets the list's item attributes, and its owner is set to this list.
CControlUI* CListUI::MakeRow(std::u16string_view layout) const {
    CControlUI* row = nullptr;
    if (layout.empty()) {
        row = new CListTextElementUI;
        row->SetManager(m_pManager, nullptr, false);
    } else {
        CDialogBuilder builder;
        row = builder.Create(layout, {}, nullptr, m_pManager, nullptr);
    }
    if (row == nullptr) {
        return nullptr;
    }
    if (!m_sItemAttr.empty()) {
        row->ApplyAttributeList(m_sItemAttr);
    }
    if (IListItemUI* item = ItemOf(row)) {
        item->SetOwner(const_cast<CListUI*>(this));
    }
    return row;
}

// Spares live outside the body, one per layout in each numbered set, and are built on first use
// and owned by the set. MeasureRows samples heights with set 2, and SortRows fills sets 1 and 2
// with the two rows being compared.
CControlUI* CListUI::Spare(std::u16string_view layout, int which) const {
    auto& spares = m_spares[which];
    auto it = spares.find(std::u16string(layout));
    if (it == spares.end()) {
        CControlUI* row = MakeRow(layout);
        if (row == nullptr) {
            return nullptr;
        }
        it = spares.emplace(std::u16string(layout), std::unique_ptr<CControlUI>(row)).first;
    }
    return it->second.get();
}

void CListUI::DropRows() {
    m_slots.clear();
    for (auto& spares : m_spares) {
        spares.clear();
    }
    m_order.clear();
    m_rowTop.clear();
    m_layoutHeight.clear();
    m_bRowsDirty = true;
}

void CListUI::SetDataProvider(IListDataProvider* provider) {
    RemoveAll();
    m_pProvider = provider;
    m_bRowsDirty = true;
    m_pList->NeedUpdate();
    Invalidate();
}

// Any sort order is dropped because its row numbers may no longer exist, and a selection past the
// new end is cleared. Every bound control is marked stale, so PlaceRows refills it instead of
// keeping what it shows.
void CListUI::ReloadRows() {
    if (!IsVirtual()) {
        return;
    }
    m_order.clear();
    if (m_iCurSel >= GetCount()) {
        m_iCurSel = -1;
    }
    for (RowSlot& slot : m_slots) {
        slot.stale = true;
    }
    m_bRowsDirty = true;
    ReplaceRows();
}

void CListUI::ReplaceRows() {
    CListBodyUI& body = *m_pList;
    // Before the first layout there is nothing to place; NeedUpdate leaves the work to LayoutRows.
    if (body.m_bLaidOut) {
        MeasureRows();
        UpdateRange();
        PlaceRows();
        if (m_pManager != nullptr) {
            SyncNatives(m_pManager);
        }
    }
    body.NeedUpdate();
    Invalidate();
}

void CListUI::UpdateRange() {
    CListBodyUI& body = *m_pList;
    body.m_nScrollRange = 0;
    const RECT client = body.ClientRect();
    const int view = client.bottom - client.top;
    body.m_nScrollRange =
        body.m_bScroll && !m_rowTop.empty() ? std::max(0, m_rowTop.back() - view) : 0;
    body.m_nScrollPos = std::clamp(body.m_nScrollPos, 0, body.m_nScrollRange);
}

void CListUI::RefreshRows() {
    if (!IsVirtual()) {
        return;
    }
    for (RowSlot& slot : m_slots) {
        if (slot.row >= 0) {
            FillSlot(slot, slot.row);
        }
    }
    Invalidate();
}

bool CListUI::MeasureRows() {
    const int n = GetCount();
    // The tops are reused only when nothing marked them dirty and their count is still one more
    // than the rows.
    if (!m_bRowsDirty && m_rowTop.size() == static_cast<size_t>(n) + 1) {
        return false;
    }
    m_rowTop.assign(static_cast<size_t>(n) + 1, 0);
    const int pad = Scale(m_pList->GetChildPadding());
    int y = 0;
    std::u16string_view lastLayout;
    int lastHeight = -1;
    for (int i = 0; i < n; ++i) {
        // A hidden row gets the current y as its top and adds nothing, so its top equals the next
        // row's and it takes no space.
        m_rowTop[static_cast<size_t>(i)] = y;
        if (!IsRowShown(i)) {
            continue;
        }
        const std::u16string_view layout = LayoutOf(i);
        // Consecutive rows of one layout reuse the last height without a map lookup. Heights per
        // layout stay cached until LayoutRows sees the scale change.
        if (lastHeight < 0 || layout != lastLayout) {
            auto known = m_layoutHeight.find(std::u16string(layout));
            if (known == m_layoutHeight.end()) {
                // The layout's own height, or the list's item height for a row that sets none.
                int height = Scale(m_ListInfo.nItemHeight);
                if (CControlUI* sample = Spare(layout, 2)) {
                    const SIZE sz = sample->EstimateSize(SIZE{0, 0});
                    if (sz.cy > 0) {
                        height = sz.cy;
                    }
                }
                known = m_layoutHeight.emplace(std::u16string(layout), height).first;
            }
            lastLayout = layout;
            lastHeight = known->second;
        }
        // The padding is added after every row, including the last, so the final entry is the
        // total scroll height. PlaceRows subtracts the padding from each row's bottom again.
        y += lastHeight + pad;
    }
    m_rowTop[static_cast<size_t>(n)] = y;
    m_bRowsDirty = false;
    return true;
}

void CListUI::LayoutRows(RECT rc) {
    CListBodyUI& body = *m_pList;
    body.CControlUI::SetPos(rc, false);
    // A different scaled value means the scale changed since the rows were last measured.
    if (m_iMeasuredScale != Scale(96)) {
        // Another DPI: the layouts' heights change with it.
        m_iMeasuredScale = Scale(96);
        m_layoutHeight.clear();
        m_bRowsDirty = true;
    }
    MeasureRows();
    UpdateRange();
    PlaceRows();
    body.m_bLaidOut = true;
    body.m_bUpdateNeeded = false;
}

void CListUI::ScrollRowsTo(int pos) {
    CListBodyUI& body = *m_pList;
    MeasureRows();
    UpdateRange();
    pos = std::clamp(pos, 0, body.m_nScrollRange);
    if (pos == body.m_nScrollPos) {
        return;
    }
    body.m_nScrollPos = pos;
    PlaceRows();
    if (m_pManager != nullptr) {
        SyncNatives(m_pManager);
    }
    body.Invalidate();
}

void CListUI::FillSlot(RowSlot& slot, int index) {
    slot.row = index;
    slot.stale = false;
    // The provider receives the data row, while the item receives the displayed index, which is
    // the index selection compares against.
    m_pProvider->FillRow(DataRow(index), slot.control);
    if (IListItemUI* item = ItemOf(slot.control)) {
        item->SetIndex(index);
        item->Select(index == m_iCurSel, false);
    }
}

void CListUI::PlaceRows() {
    CListBodyUI& body = *m_pList;
    MeasureRows();
    const int n = GetCount();
    const RECT client = body.ClientRect();
    const int view = client.bottom - client.top;
    const int pos = body.m_nScrollPos;
    // The margin is counted in item heights, not in rows of each layout, so taller layouts get
    // fewer extra rows bound.
    const int margin = kMarginRows * Scale(m_ListInfo.nItemHeight);
    int first = n;
    int last = n;
    if (view > 0 && client.right > client.left && n > 0) {
        // The first row that ends below the top margin, up to the first that starts below the
        // bottom margin.
        auto it = std::upper_bound(m_rowTop.begin() + 1, m_rowTop.end(), pos - margin);
        // Take tops {0,20,40,60,80}, position 30, view 20 and no margin. upper_bound finds 40 at
        // index 2, so first is row 1 (20 to 40). lower_bound for 50 finds 60 at index 3, so last
        // is 3 and rows 1 and 2 are placed.
        first = static_cast<int>(it - m_rowTop.begin()) - 1;
        auto end =
            std::lower_bound(m_rowTop.begin() + first, m_rowTop.end() - 1, pos + view + margin);
        last = static_cast<int>(end - m_rowTop.begin());
    }
    // Controls of rows that left the range, or whose row now wants another layout, are free.
    for (RowSlot& slot : m_slots) {
        // A slot is freed when its row left the range, became hidden or now wants another layout.
        // Its control stays in the body for reuse.
        if (slot.row >= 0 && !(slot.row >= first && slot.row < last && slot.row < n &&
                               IsRowShown(slot.row) && LayoutOf(slot.row) == slot.layout)) {
            slot.row = -1;
        }
    }
    const int pad = Scale(body.GetChildPadding());
    for (int r = first; r < last; ++r) {
        if (!IsRowShown(r)) {
            continue;
        }
        RowSlot* slot = nullptr;
        // A control already showing row r is refilled only when stale, so scrolling does not redo
        // rows still in view.
        for (RowSlot& s : m_slots) {
            if (s.row == r) {
                slot = &s;
                if (s.stale) {
                    FillSlot(s, r);
                }
                break;
            }
        }
        if (slot == nullptr) {
            const std::u16string_view layout = LayoutOf(r);
            // Otherwise a free control of the same layout is rebound, and a new control is made
            // only when none is free.
            for (RowSlot& s : m_slots) {
                if (s.row < 0 && s.layout == layout) {
                    slot = &s;
                    break;
                }
            }
            if (slot == nullptr) {
                CControlUI* control = MakeRow(layout);
                if (control == nullptr) {
                    continue;
                }
                // Into the body without asking for another layout pass: this is one.
                body.m_items.emplace_back(control);
                control->SetManager(m_pManager, &body, true);
                if (m_pManager != nullptr) {
                    m_pManager->SubtreeAttached(control);
                }
                m_slots.push_back(RowSlot{-1, std::u16string(layout), control});
                slot = &m_slots.back();
            }
            FillSlot(*slot, r);
        }
        const int top = client.top + m_rowTop[static_cast<size_t>(r)] - pos;
        const int bottom = client.top + m_rowTop[static_cast<size_t>(r) + 1] - pos - pad;
        slot->control->SetPos(RECT{client.left, top, client.right, bottom}, false);
    }
    // Controls left over are parked out of sight (an empty rectangle draws nothing and takes
    // no click); hiding them would ask the whole window for another layout pass.
    for (RowSlot& slot : m_slots) {
        if (slot.row < 0 && !IsRectEmpty(slot.control->GetPos())) {
            slot.control->SetPos(RECT{}, false);
        }
    }
}

CControlUI* CListUI::GetRowControl(int index) const {
    if (!IsVirtual()) {
        return m_pList->GetItemAt(index);
    }
    for (const RowSlot& slot : m_slots) {
        if (slot.row == index && index >= 0) {
            return slot.control;
        }
    }
    return nullptr;
}

int CListUI::GetTopRow(int* hiddenPixels) {
    if (hiddenPixels != nullptr) {
        *hiddenPixels = 0;
    }
    const int pos = m_pList->GetScrollPos();
    if (!IsVirtual()) {
        for (int i = 0; i < GetCount(); ++i) {
            CControlUI* row = m_pList->GetItemAt(i);
            if (row->IsVisible() && row->GetPos().bottom > m_pList->ClientRect().top) {
                return i;
            }
        }
        return -1;
    }
    MeasureRows();
    if (GetCount() == 0 || pos >= m_rowTop.back()) {
        return -1;
    }
    // upper_bound lands past any run of equal tops, so hidden zero-height rows before a shown row
    // are skipped. With tops {0,20,40} and position 25 it finds index 2, giving row 1 with 5
    // pixels hidden.
    auto it = std::upper_bound(m_rowTop.begin(), m_rowTop.end(), pos);
    const int row = static_cast<int>(it - m_rowTop.begin()) - 1;
    if (hiddenPixels != nullptr) {
        *hiddenPixels = pos - m_rowTop[static_cast<size_t>(row)];
    }
    return row;
}

void CListUI::ScrollToRow(int index, int hiddenPixels) {
    if (!IsVirtual()) {
        if (CControlUI* row = m_pList->GetItemAt(index)) {
            m_pList->SetScrollPos(m_pList->GetScrollPos() + row->GetPos().top -
                                  m_pList->ClientRect().top + hiddenPixels);
        }
        return;
    }
    if (index < 0 || index >= GetCount()) {
        return;
    }
    MeasureRows();
    // The row's top goes to the top of the view, shifted by hiddenPixels, so a GetTopRow result
    // can be restored.
    m_pList->SetScrollPos(m_rowTop[static_cast<size_t>(index)] + hiddenPixels);
}

bool CListUI::ScrollByKey(UINT key) {
    const int row = Scale(m_ListInfo.nItemHeight);
    const RECT client = m_pList->ClientRect();
    // A page is the view less one row but never less than one row: 20-pixel rows in a 300-pixel
    // view give 280.
    const int page = std::max(row, client.bottom - client.top - row);
    const int pos = m_pList->GetScrollPos();
    switch (key) {
        case VK_UP:
            m_pList->SetScrollPos(pos - row);
            return true;
        case VK_DOWN:
            m_pList->SetScrollPos(pos + row);
            return true;
        case VK_PRIOR:
            m_pList->SetScrollPos(pos - page);
            return true;
        case VK_NEXT:
            m_pList->SetScrollPos(pos + page);
            return true;
        case VK_HOME:
            m_pList->SetScrollPos(0);
            return true;
        case VK_END:
            if (IsVirtual()) {
                MeasureRows();
                m_pList->SetScrollPos(m_rowTop.back());
            } else {
                m_pList->EndDown();
            }
            return true;
        default:
            return false;
    }
}

bool CListUI::SortRows(PULVCompareFunc compare, UINT_PTR param) {
    const int n = GetCount();
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        order[static_cast<size_t>(i)] = DataRow(i);
    }
    // The selection is remembered by data row and looked up again at its new position after
    // sorting.
    const int selected = m_iCurSel >= 0 && m_iCurSel < n ? DataRow(m_iCurSel) : -1;
    // Two spare controls hold the two rows compared.
    const auto shown = [this](int which, int data) {
        CControlUI* c = Spare(m_pProvider->GetRowLayout(data), which);
        if (c != nullptr) {
            m_pProvider->FillRow(data, c);
        }
        // The comparison receives the filled spare controls as integers, so it compares what the
        // rows would show.
        return reinterpret_cast<UINT_PTR>(c);
    };
    // The list's own merge sort (stable, in bounds whatever the comparison answers), over
    // the provider's row numbers.
    std::vector<int> tmp(order.size());
    for (size_t width = 1; width < order.size(); width *= 2) {
        for (size_t lo = 0; lo < order.size(); lo += 2 * width) {
            const size_t mid = std::min(lo + width, order.size());
            const size_t hi = std::min(lo + 2 * width, order.size());
            size_t a = lo;
            size_t b = mid;
            size_t out = lo;
            while (a < mid && b < hi) {
                // The right element is taken only when it compares strictly less, so equal rows
                // keep their order. Sets 1 and 2 hold the right and left rows, so filling one
                // never overwrites the other before the call.
                if (compare(shown(1, order[b]), shown(2, order[a]), param) < 0) {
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
        // Each pass writes every position of tmp, so the swap makes the merged result the order
        // and reuses the old order as scratch.
        order.swap(tmp);
    }
    m_order = std::move(order);
    m_iCurSel = -1;
    for (int i = 0; i < n && selected >= 0; ++i) {
        if (m_order[static_cast<size_t>(i)] == selected) {
            m_iCurSel = i;
            break;
        }
    }
    // Every bound control may now stand at a position holding another data row, so all of them are
    // refilled on placement.
    for (RowSlot& slot : m_slots) {
        slot.stale = true;
    }
    m_bRowsDirty = true;
    ReplaceRows();
    return true;
}

}  // namespace ludora
