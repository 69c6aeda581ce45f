// What a list shows, as a table of texts: for saving a list to a file.
#pragma once

#include <string>
#include <vector>

#include "ui/list.h"

namespace ludora {

// The header's column titles, then one line per row in the order shown. A text row gives
// its column texts; a row built from an item layout gives the text of each of its cells (the
// row's direct children). A column whose cells are all layouts (a details button, say) is
// left out, unless the list has no rows. Every line has as many texts as the header has
// columns.
std::vector<std::vector<std::u16string>> ListTable(const CListUI& list);

}  // namespace ludora
