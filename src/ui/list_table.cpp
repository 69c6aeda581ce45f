/*
 * Turns a list into lines of plain text: the header titles first, then one line per list row in
 * display order. A text row contributes each column's text, and a layout row contributes the text
 * of each direct child that is not itself a container. A column is kept only if some row gave it a
 * text. With no rows every column is kept, so the titles alone come out. For example, with columns
 * Name, Odds and Details, where every Details cell is a container, each line has two texts.
 */
#include "ui/list_table.h"

#include "ui/container.h"

namespace ludora {

namespace {

// A cell of a row built from an item layout: its text, or nothing when it only holds
// other controls.
const CControlUI* CellAt(const CControlUI* row, int column) {
    // Cells are matched to columns by child position, so a row with fewer children than columns
    // gives null for the rest.
    auto* container = dynamic_cast<const CContainerUI*>(row);
    return container != nullptr ? container->GetItemAt(column) : nullptr;
}

bool HoldsControls(const CControlUI* cell) {
    return dynamic_cast<const CContainerUI*>(cell) != nullptr;
}

}  // namespace

std::vector<std::vector<std::u16string>> ListTable(const CListUI& list) {
    std::vector<std::u16string> titles;
    if (const CListHeaderUI* header = list.GetHeader()) {
        for (int c = 0; c < header->GetCount(); ++c) {
            titles.push_back(header->GetItemAt(c)->GetText());
        }
    }
    const int columns = static_cast<int>(titles.size());
    std::vector<std::vector<std::u16string>> cells;
    std::vector<bool> textColumn(titles.size(), list.GetCount() == 0);
    for (int r = 0; r < list.GetCount(); ++r) {
        const CControlUI* row = list.GetItemAt(r);
        std::vector<std::u16string> line(titles.size());
        if (auto* text = dynamic_cast<const CListTextElementUI*>(row)) {
            for (int c = 0; c < columns; ++c) {
                const char16_t* t = text->GetText(c);
                line[c] = t != nullptr ? t : u"";
                textColumn[c] = true;
            }
        } else {
            for (int c = 0; c < columns; ++c) {
                const CControlUI* cell = CellAt(row, c);
                if (cell != nullptr && !HoldsControls(cell)) {
                    line[c] = cell->GetText();
                    textColumn[c] = true;
                }
            }
        }
        cells.push_back(std::move(line));
    }
    std::vector<std::vector<std::u16string>> table;
    table.reserve(cells.size() + 1);
    auto keep = [&](const std::vector<std::u16string>& line) {
        std::vector<std::u16string> kept;
        for (int c = 0; c < columns; ++c) {
            if (textColumn[c]) {
                kept.push_back(line[c]);
            }
        }
        table.push_back(std::move(kept));
    };
    keep(titles);
    for (const auto& line : cells) {
        keep(line);
    }
    return table;
}

}  // namespace ludora
