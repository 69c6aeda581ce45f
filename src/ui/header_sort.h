// Sorting a list by a click on its header: the shared handler of "headerclick" and the row
// comparison it sorts with.
#pragma once

#include "ui/list.h"

namespace ludora {

// Tag bit of a header item: set while its column is sorted descending.
constexpr UINT_PTR kHeaderSortedDescending = 0x40000000;
// Sort parameter: the column index in the low 28 bits, plus this bit for descending order.
constexpr UINT_PTR kSortDescending = 0x40000000;

// Compares two rows of a list by one column (for CListUI::SortItems):
//   rows of different classes are equal;
//   two "ListTextElement" rows compare the column texts as 16-bit code units (a missing
//   text on either side is equal);
//   otherwise two "ListContainerElement" rows that both have a child at the column compare
//   those children's texts the same way; anything else is equal.
// Descending order returns "greater" for the smaller text.
int CompareListRows(UINT_PTR row1, UINT_PTR row2, UINT_PTR param);

// Reacts to a "headerclick" from `headerItem`: finds the list above it, and sorts by the
// item's column, descending on the first click and flipping on each further one (the order
// is kept in the item's tag). Returns false when there is nothing to sort.
bool SortListByHeader(CControlUI* headerItem);

}  // namespace ludora
