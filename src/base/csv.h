// Tables as CSV files that spreadsheet programs open as they are: UTF-8 with a byte-order
// mark (without it they guess a local code page and garble Chinese text), CRLF line ends, and
// quotes around the fields that need them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ludora {

using CsvRow = std::vector<std::u16string>;

// One field as it appears between the commas: quoted (inner quotes doubled) when it holds a
// comma, a quote or a line break. A text that a spreadsheet would run as a formula (one that
// starts with "=", "+", "-", "@", a tab or a carriage return and is not a plain number) gets
// a leading apostrophe, so a name from a reply can never become a formula; negative amounts
// stay numbers.
std::string CsvField(std::u16string_view text);

// The whole file: the byte-order mark, then one line per row, each ending in CRLF.
std::string CsvDocument(const std::vector<CsvRow>& rows);

}  // namespace ludora
