// Containers and the four layouts: vertical, horizontal, tile and tab, with optional
// vertical scrolling.
#pragma once

#include <memory>
#include <vector>

#include "ui/control.h"

namespace ludora {

class CContainerUI : public CControlUI {
public:
    CContainerUI();
    ~CContainerUI() override;

    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;
    bool IsContainer() const override { return true; }

    int GetChildCount() const override { return static_cast<int>(m_items.size()); }
    CControlUI* GetChildAt(int i) const override {
        return i >= 0 && i < GetChildCount() ? m_items[static_cast<size_t>(i)].get() : nullptr;
    }

    // Children. Add and AddAt take ownership; Remove and RemoveAll delete.
    virtual CControlUI* GetItemAt(int index) const;
    virtual int GetItemIndex(CControlUI* control) const;
    virtual bool SetItemIndex(CControlUI* control, int index);
    virtual int GetCount() const;
    virtual bool Add(CControlUI* control);
    virtual bool AddAt(CControlUI* control, int index);
    virtual bool Remove(CControlUI* control);
    virtual bool RemoveAt(int index);
    virtual void RemoveAll();
    // Takes a child out without deleting it; the caller owns it afterwards.
    CControlUI* Detach(CControlUI* control);
    // First control named `name` below this one.
    CControlUI* FindSubControl(std::u16string_view name) const;

    RECT GetInset() const { return m_rcInset; }
    void SetInset(RECT rc);
    int GetChildPadding() const { return m_iChildPadding; }
    void SetChildPadding(int padding);

    // Vertical scrolling (`vscrollbar="true"`): children lay out on a taller canvas.
    void EnableScrollBar(bool vertical = true);
    bool HasScrollBar() const { return m_bScroll; }
    int GetScrollPos() const { return m_nScrollPos; }
    int GetScrollRange() const { return m_nScrollRange; }
    virtual void SetScrollPos(int pos);
    void LineUp();
    void LineDown();
    void PageUp();
    void PageDown();
    void EndDown();
    RECT GetScrollBarRect() const;

    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    void SetEnabled(bool enable = true) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void Move(SIZE offset, bool needInvalidate = true) override;
    void DoEvent(TEventUI& event) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;
    SIZE EstimateSize(SIZE available) override;

protected:
    // The area children are laid out in (the item rectangle less inset and scroll bar).
    RECT ClientRect() const;
    void SetFloatPos(int index);
    void ProcessScroll(int contentHeight);
    void PaintScrollBar(HDC hDC);
    // Whether the last layout still holds for `rc` (same size, nothing changed since): then
    // the children only move along with it, and no pass is needed.
    bool KeepLayout(RECT rc);
    // What the visible, non-floating children take along the layout's axis (padding, fixed
    // sizes, the minimum of those that size themselves, and the gaps between them), before
    // the room left is shared among the `autoCount` children whose estimate is zero.
    struct AxisNeed {
        int fixed = 0;
        int autoCount = 0;
        int visible = 0;
    };
    AxisNeed MeasureAxis(SIZE avail, bool vertical);

    std::vector<std::unique_ptr<CControlUI>> m_items;
    RECT m_rcInset;
    int m_iChildPadding = 0;
    bool m_bScroll = false;
    int m_nScrollPos = 0;
    int m_nScrollRange = 0;
    int m_nScrollDragStart = -1;
    int m_nScrollPosAtDrag = 0;
    UINT m_uChildAlign = DT_LEFT;
    UINT m_uChildVAlign = DT_TOP;
    bool m_bLaidOut = false;
};

class CVerticalLayoutUI : public CContainerUI {
public:
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    SIZE EstimateSize(SIZE available) override;
};

class CHorizontalLayoutUI : public CContainerUI {
public:
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    SIZE EstimateSize(SIZE available) override;
};

// A grid: `columns="n"` or `itemsize="w,h"` (columns then follow from the width).
class CTileLayoutUI : public CContainerUI {
public:
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;
    int GetColumns() const { return m_nColumns; }
    void SetColumns(int cols);
    SIZE GetItemSize() const { return m_szItem; }
    void SetItemSize(SIZE sz);

private:
    int m_nColumns = 1;
    SIZE m_szItem;
};

// Pages; only the selected one is shown.
class CTabLayoutUI : public CContainerUI {
public:
    LPCTSTR GetClass() const override;
    void* GetInterface(std::u16string_view name) override;
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;
    void RemoveAll() override;
    int GetCurSel() const { return m_iCurSel; }
    virtual bool SelectItem(int index);
    bool SelectItem(CControlUI* control);
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;

private:
    int m_iCurSel = -1;
    int m_iPendingSel = -1;  // `selectedid` given before the pages were added
};

}  // namespace ludora
