// Saving the records a list shows as a CSV file, for spreadsheet programs.
#pragma once

#include <string_view>

#include "ui/list.h"

namespace ludora {

// Asks where to save and writes the list's header and rows, texts as shown (amounts
// included). `name` starts the suggested file name, which ends in the day's date. An empty
// list is not saved; the user is told the outcome either way.
void ExportRecords(HWND owner, const CListUI* list, std::u16string_view name);

}  // namespace ludora
