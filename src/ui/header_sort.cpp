/*
 * Sorts a list when one of its header items is clicked. SortListByHeader finds the list that
 * encloses the item and flips a direction bit kept in the item's tag. It packs the column and the
 * direction into one parameter and hands CompareListRows to CListUI::SortItems. SortItems then
 * calls the comparison with pairs of row controls passed as integers, so each call starts by
 * casting them back.
 */
#include "ui/header_sort.h"

#include <string_view>

namespace ludora {

namespace {

// Folds the sign of compare into exactly -1, 0 or 1, so negating it for descending order gives a
// clean result.
int CompareTexts(std::u16string_view a, std::u16string_view b) {
    // Ordinal: code unit by code unit, no locale.
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

int CompareListRows(UINT_PTR row1, UINT_PTR row2, UINT_PTR param) {
    auto* a = reinterpret_cast<CControlUI*>(row1);
    auto* b = reinterpret_cast<CControlUI*>(row2);
    if (a == nullptr || b == nullptr) {
        return 0;
    }
    if (std::u16string_view(a->GetClass()) != std::u16string_view(b->GetClass())) {
        return 0;
    }
    // The low 28 bits hold the column and kSortDescending holds the direction. For example, param
    // 0x40000002 means column 2, descending.
    int column = static_cast<int>(param & 0x0FFFFFFF);
    bool descending = (param & kSortDescending) != 0;
    int order = 0;
    auto* ta = static_cast<CListTextElementUI*>(a->GetInterface(u"ListTextElement"));
    auto* tb = static_cast<CListTextElementUI*>(b->GetInterface(u"ListTextElement"));
    // Text rows are tried first. Only when either row lacks that interface are both rows read as
    // container rows.
    if (ta != nullptr && tb != nullptr) {
        const char16_t* x = ta->GetText(column);
        const char16_t* y = tb->GetText(column);
        // A column that was never set has no text (nullptr), which is not the same as an empty
        // string. Such rows compare equal, so the stable sort leaves them where they were.
        if (x == nullptr || y == nullptr) {
            return 0;
        }
        order = CompareTexts(x, y);
    } else {
        auto* ca = static_cast<CListContainerElementUI*>(a->GetInterface(u"ListContainerElement"));
        auto* cb = static_cast<CListContainerElementUI*>(b->GetInterface(u"ListContainerElement"));
        if (ca == nullptr || cb == nullptr) {
            return 0;
        }
        CControlUI* x = ca->GetItemAt(column);
        CControlUI* y = cb->GetItemAt(column);
        if (x == nullptr || y == nullptr) {
            return 0;
        }
        order = CompareTexts(x->GetText(), y->GetText());
    }
    // Negating turns ascending into descending. Equal pairs stay 0, so the stable merge in
    // SortItems keeps their order in both directions.
    return descending ? -order : order;
}

bool SortListByHeader(CControlUI* headerItem) {
    if (headerItem == nullptr) {
        return false;
    }
    CListUI* list = nullptr;
    // The walk stops at the first ancestor whose class name contains "ListUI", even if that
    // ancestor does not answer the "List" interface.
    for (CControlUI* p = headerItem->GetParent(); p != nullptr; p = p->GetParent()) {
        if (std::u16string_view(p->GetClass()).find(u"ListUI") != std::u16string_view::npos) {
            list = static_cast<CListUI*>(p->GetInterface(u"List"));
            break;
        }
    }
    if (list == nullptr || list->GetHeader() == nullptr) {
        return false;
    }
    // The item's position among the header's children is the column. It is negative when the item
    // is not in this header. Values wider than 28 bits would run into the direction bit.
    int column = list->GetHeader()->GetItemIndex(headerItem);
    if (column < 0 || column > 0x0FFFFFFF) {
        return false;
    }
    UINT_PTR tag = headerItem->GetTag();
    UINT_PTR param = static_cast<UINT_PTR>(column);
    // On the first click the bit is clear, so it is set and the sort is descending. The next click
    // clears it and the sort is ascending, and so on alternately.
    if ((tag & kHeaderSortedDescending) != 0) {
        headerItem->SetTag(tag & ~kHeaderSortedDescending);
    } else {
        headerItem->SetTag(tag | kHeaderSortedDescending);
        param |= kSortDescending;
    }
    return list->SortItems(&CompareListRows, param);
}

}  // namespace ludora
