// Lists with a header (column rows and template rows), combo boxes and tree views.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/container.h"
#include "ui/controls.h"

namespace ludora {

class CListUI;

// What rows draw with: the list's columns and item colours.
struct TListInfoUI {
    int nColumns = 0;
    std::vector<RECT> rcColumn;
    int nFont = -1;
    UINT uTextStyle = DT_VCENTER | DT_SINGLELINE;
    RECT rcTextPadding{6, 0, 6, 0};
    DWORD dwTextColor = 0xFF1F2933;
    DWORD dwBkColor = 0xFFFFFFFF;
    bool bAlternateBk = true;
    DWORD dwAltBkColor = 0xFFF4F7FB;
    DWORD dwSelectedTextColor = 0xFF1F2933;
    DWORD dwSelectedBkColor = 0xFFFFE3B3;
    DWORD dwHotTextColor = 0xFF1F2933;
    DWORD dwHotBkColor = 0xFFFFF4E0;
    DWORD dwDisabledTextColor = 0xFF9AA5B1;
    DWORD dwLineColor = 0xFFD3DBE5;
    bool bShowHtml = false;
    int nItemHeight = 28;
};

// Rows of lists and combo boxes.
class IListItemUI {
public:
    virtual int GetIndex() const = 0;
    virtual void SetIndex(int index) = 0;
    virtual CControlUI* GetOwner() = 0;
    virtual void SetOwner(CControlUI* owner) = 0;
    virtual bool IsSelected() const = 0;
    virtual bool Select(bool select = true, bool triggerEvent = true) = 0;

protected:
    ~IListItemUI() = default;
};

// What a row asks of the list or combo box it belongs to.
class IListOwnerUI {
public:
    virtual TListInfoUI* GetListInfo() = 0;
    virtual int GetCurSel() const = 0;
    virtual bool SelectItem(int index, bool takeFocus = false, bool triggerEvent = true) = 0;

protected:
    ~IListOwnerUI() = default;
};

// What a list with virtual rows asks its owner. The owner keeps the rows as data; the list
// makes controls only for the rows in view (and a few on either side) and reuses them as it
// scrolls, so a list of thousands of rows costs what the rows on screen cost.
class IListDataProvider {
public:
    virtual int GetRowCount() const = 0;
    // The item layout the row is built from. Rows of one layout share its height and reuse
    // each other's controls. Empty: a text row (CListTextElementUI) of the list's item height.
    virtual std::u16string_view GetRowLayout(int row) const = 0;
    // False for a row that is not shown (inside a collapsed section): it takes no room.
    virtual bool IsRowShown(int /*row*/) const { return true; }
    // Puts row `row` into `control`, made from the row's layout and possibly showing another
    // row before: every text, colour, tag and state that rows of that layout differ in.
    virtual void FillRow(int row, CControlUI* control) = 0;

protected:
    ~IListDataProvider() = default;
};

// Sort callback of CListUI::SortItems: (row a, row b, param) -> <0, 0, >0.
using PULVCompareFunc = int (*)(UINT_PTR, UINT_PTR, UINT_PTR);

class CListHeaderItemUI : public CButtonUI {
public:
    CListHeaderItemUI();
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;
    // Sends "headerclick" with this item as the sender.
    bool Activate() override;
    void PaintBorder(HDC hDC) override;
};

class CListHeaderUI : public CHorizontalLayoutUI {
public:
    CListHeaderUI();
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;
    SIZE EstimateSize(SIZE available) override;
};

// The scrolling body of a list (rows only).
class CListBodyUI : public CVerticalLayoutUI {
public:
    explicit CListBodyUI(CListUI* owner);
    LPCTSTR GetClass() const override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void SetScrollPos(int pos) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;

private:
    friend class CListUI;
    CListUI* m_pOwner;
};

class CListUI : public CVerticalLayoutUI, public IListOwnerUI {
public:
    CListUI();
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;

    CListHeaderUI* GetHeader() const { return m_pHeader; }
    CListBodyUI* GetList() const { return m_pList; }

    ~CListUI() override;

    // Rows (the header is not among them). With virtual rows GetCount is the provider's
    // count and GetItemAt gives the control of a row in view, or else a spare control filled
    // with the row (shown as the row is: hidden inside a collapsed section) to be read at
    // once, not kept: the next call may refill it. Rows are then not added or removed one by
    // one (Add, AddAt, Remove and RemoveAt refuse); RemoveAll ends the virtual rows.
    CControlUI* GetItemAt(int index) const override;
    int GetItemIndex(CControlUI* control) const override;
    bool SetItemIndex(CControlUI* control, int index) override;
    int GetCount() const override;
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;

    int GetCurSel() const override { return m_iCurSel; }
    // Sends "itemselect" (wParam the new index, lParam the old) when the selection changes.
    bool SelectItem(int index, bool takeFocus = false, bool triggerEvent = true) override;
    TListInfoUI* GetListInfo() override;
    // Reorders the rows by `compare` (a stable merge sort, so rows that compare equal keep
    // their order, and a comparison that is not a strict order cannot corrupt the list).
    bool SortItems(PULVCompareFunc compare, UINT_PTR param);
    void EnsureVisible(int index);
    void Scroll(int dy);

    // --- Virtual rows ---
    // Shows the provider's rows (nullptr: back to rows added one by one). Rows there were are
    // removed; the view starts at the top with nothing selected. The provider must outlive
    // its use here (RemoveAll or another SetDataProvider ends it).
    void SetDataProvider(IListDataProvider* provider);
    IListDataProvider* GetDataProvider() const { return m_pProvider; }
    bool IsVirtual() const { return m_pProvider != nullptr; }
    // The rows changed in number or in which are shown: the view keeps its scroll position
    // (within the new range) and the selection (when it still names a row); a sort is undone.
    void ReloadRows();
    // What the rows show changed, not their number: the rows in view are filled again.
    void RefreshRows();
    // Whether row `index` takes room in the list (not inside a collapsed section).
    bool IsRowShown(int index) const;
    // The first row in view and how many pixels of it are scrolled off the top; -1 when no
    // row is in view.
    int GetTopRow(int* hiddenPixels = nullptr);
    // Scrolls so that row `index` is at the top (as far as the range allows), `hiddenPixels`
    // of it above the view.
    void ScrollToRow(int index, int hiddenPixels = 0);
    // The control showing row `index` in view; nullptr when the row is not in view.
    CControlUI* GetRowControl(int index) const;
    // Scroll keys: Up and Down a row, PageUp and PageDown a view, Home and End to either end.
    // False for any other key.
    bool ScrollByKey(UINT key);

    void SetAttribute(std::u16string_view name, std::u16string_view value) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void DoEvent(TEventUI& event) override;

protected:
    // Where a list receives a row: after the header, at the end of the body.
    virtual void OnRowAdded(CControlUI*) {}
    void Renumber(int from);

    CListHeaderUI* m_pHeader = nullptr;
    CListBodyUI* m_pList = nullptr;
    int m_iCurSel = -1;
    TListInfoUI m_ListInfo;
    std::u16string m_sItemAttr;

private:
    friend class CListBodyUI;
    // A control bound to a row (or spare, row -1), child of the body.
    struct RowSlot {
        int row = -1;
        std::u16string layout;
        CControlUI* control = nullptr;
        bool stale = false;  // still on its row, to be filled again
    };
    // The provider's row behind list row `index` (they differ after a sort).
    int DataRow(int index) const;
    std::u16string_view LayoutOf(int index) const;
    // A new control of `layout`, owned by the caller.
    CControlUI* MakeRow(std::u16string_view layout) const;
    // Heights by layout and the tops of the rows; true when anything moved.
    bool MeasureRows();
    // Lays the body out over `rc`: the rows in view bound, placed and shown.
    void LayoutRows(RECT rc);
    // The scroll range from the rows' height and the view, the position kept within it.
    void UpdateRange();
    // After the rows changed: measured, placed and bound again at once, where the list has
    // been laid out, so that what a caller reads next is already so.
    void ReplaceRows();
    void ScrollRowsTo(int pos);
    // Binds and places the rows in view at the body's current scroll position.
    void PlaceRows();
    void FillSlot(RowSlot& slot, int index);
    CControlUI* Spare(std::u16string_view layout, int which) const;
    void DropRows();
    bool SortRows(PULVCompareFunc compare, UINT_PTR param);

    IListDataProvider* m_pProvider = nullptr;
    std::vector<int> m_order;   // list row -> provider row after a sort; empty: the same
    std::vector<int> m_rowTop;  // content y of each row, then the whole height
    std::unordered_map<std::u16string, int> m_layoutHeight;
    bool m_bRowsDirty = true;
    int m_iMeasuredScale = 0;  // Scale(96) when the heights were measured
    std::vector<RowSlot> m_slots;
    // Controls outside the tree for rows out of view (GetItemAt) and for sorting.
    mutable std::unordered_map<std::u16string, std::unique_ptr<CControlUI>> m_spares[3];
};

// Common row behaviour over a plain control or a layout: selection on click ("itemclick"
// then "itemselect"), hot and selected backgrounds from the list, the list's item height
// where the row sets none.
template <class Base>
class CListRowUI : public Base, public IListItemUI {
public:
    void* GetInterface(std::u16string_view name) override;
    int GetIndex() const override { return m_iIndex; }
    void SetIndex(int index) override { m_iIndex = index; }
    CControlUI* GetOwner() override { return m_pOwnerCtl; }
    void SetOwner(CControlUI* owner) override;
    bool IsSelected() const override { return m_bSelected; }
    bool Select(bool select = true, bool triggerEvent = true) override;
    void DoEvent(TEventUI& event) override;
    void PaintBkColor(HDC hDC) override;
    SIZE EstimateSize(SIZE available) override;

protected:
    IListOwnerUI* m_pOwner = nullptr;
    CControlUI* m_pOwnerCtl = nullptr;
    int m_iIndex = -1;
    bool m_bSelected = false;
};

extern template class CListRowUI<CControlUI>;
extern template class CListRowUI<CHorizontalLayoutUI>;

// A row drawn by the row itself (the base of text rows).
class CListElementUI : public CListRowUI<CControlUI> {
public:
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;
};

// A row of one text (combo box items).
class CListLabelElementUI : public CListElementUI {
public:
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;
    void PaintText(HDC hDC) override;
};

// A row of column texts, drawn in the columns of the list's header.
class CListTextElementUI : public CListLabelElementUI {
public:
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;
    // nullptr when the column has no text.
    const char16_t* GetText(int column) const;
    void SetText(int column, std::u16string_view text);
    // A colour of its own for one column's text (0: the list's text colour); a selected or
    // disabled row keeps the list's colours.
    void SetTextColor(int column, DWORD color);
    // That colour, 0 when the column has none of its own.
    DWORD GetTextColor(int column) const;
    // No text and no colour of its own in any column (a reused row before it is filled).
    void ClearTexts();
    std::u16string GetText() const override { return CListLabelElementUI::GetText(); }
    void SetText(std::u16string_view text) override { CListLabelElementUI::SetText(text); }
    void PaintText(HDC hDC) override;

private:
    std::vector<std::u16string> m_aTexts;
    std::vector<bool> m_aHasText;
    std::vector<DWORD> m_aColors;
};

// A row built from a template: its children are the cells, laid out left to right.
class CListContainerElementUI : public CListRowUI<CHorizontalLayoutUI> {
public:
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;
};

// A drop-down choice among CListLabelElementUI items.
class CComboUI : public CContainerUI, public IListOwnerUI {
public:
    CComboUI();
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;

    std::u16string GetText() const override;
    int GetCurSel() const override { return m_iCurSel; }
    // Sends "itemselect" (wParam new index, lParam old) when the selection changes.
    bool SelectItem(int index, bool takeFocus = false, bool triggerEvent = true) override;
    TListInfoUI* GetListInfo() override { return &m_ListInfo; }
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;
    // Opens the item list under the control; returns after the user has chosen or left.
    void ShowDropDown();

    void SetPos(RECT rc, bool needInvalidate = true) override;
    void DoEvent(TEventUI& event) override;
    bool Activate() override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    void PaintText(HDC hDC) override;
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;

protected:
    int m_iCurSel = -1;
    TListInfoUI m_ListInfo;
    DWORD m_dwTextColor = 0xFF1F2933;
    int m_iFont = -1;
    RECT m_rcTextPadding{6, 0, 22, 0};
    std::u16string m_sItemAttr;
    bool m_bHot = false;
};

class CTreeViewUI;

// A node of a tree view: an expand box, the node text, and child nodes shown below it while
// it is expanded.
class CTreeNodeUI : public CListContainerElementUI {
public:
    explicit CTreeNodeUI(CTreeNodeUI* parentNode = nullptr);
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;

    void SetItemText(std::u16string_view text);
    std::u16string GetItemText() const;
    std::u16string GetText() const override { return GetItemText(); }
    void SetText(std::u16string_view text) override { SetItemText(text); }
    CTreeNodeUI* GetParentNode() const { return m_pParentNode; }
    int GetCountChild() const { return static_cast<int>(m_aChildren.size()); }
    CTreeNodeUI* GetChildNode(int index) const;
    // Adds a child node (the tree view shows it under this one). Takes ownership.
    bool Add(CControlUI* control) override;
    bool AddChildNode(CTreeNodeUI* node) { return Add(node); }
    // Removes and deletes a child node with its own children.
    bool RemoveChildNode(CTreeNodeUI* node);
    void RemoveAllChildNode();
    int GetTreeLevel() const;
    bool IsExpanded() const { return m_bExpanded; }
    void Expand(bool expand);
    CCheckBoxUI* GetFolderButton() const { return m_pFolderButton; }
    COptionUI* GetItemButton() const { return m_pItemButton; }
    CTreeViewUI* GetTreeView() const;

    void SetAttribute(std::u16string_view name, std::u16string_view value) override;
    void SetVisibleByTree(bool visible);

private:
    friend class CTreeViewUI;
    void UpdateIndent();
    CTreeNodeUI* LastDescendant();

    CTreeNodeUI* m_pParentNode = nullptr;
    std::vector<CTreeNodeUI*> m_aChildren;  // owned by the tree view's list
    CControlUI* m_pIndent = nullptr;
    CCheckBoxUI* m_pFolderButton = nullptr;
    COptionUI* m_pItemButton = nullptr;
    std::vector<std::unique_ptr<CTreeNodeUI>> m_aPending;  // children added before the view
    bool m_bExpanded = false;
};

// A list whose rows are tree nodes; "itemselect" names the selected node's row index.
class CTreeViewUI : public CListUI {
public:
    CTreeViewUI();
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;
    // Adds a top-level node (with any children it already has).
    bool Add(CControlUI* control) override;
    bool Remove(CControlUI* control) override;
    void RemoveAll() override;
    int GetNodeCount() const { return static_cast<int>(m_aRoots.size()); }
    CTreeNodeUI* GetNodeAt(int i) const;

private:
    friend class CTreeNodeUI;
    void InsertNode(CTreeNodeUI* node, int index);
    void RemoveNode(CTreeNodeUI* node);
    std::vector<CTreeNodeUI*> m_aRoots;
};

}  // namespace ludora
