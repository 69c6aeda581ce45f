// Rows of a virtual list kept as the texts they show: for lists whose rows are made once from
// a reply and then only looked at (records, the parlay card, the peer board's offers). Each
// row is a set of cells: the text, colour, user data or tag of a named control of the item
// layout, or the text and colour of a column of a text row.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/list.h"

namespace ludora {

class CListRows final : public IListDataProvider {
public:
    // Rows built from the item layout `layout`; empty for text rows (CListTextElementUI).
    explicit CListRows(std::u16string layout = {});
    ~CListRows();
    CListRows(const CListRows&) = delete;
    CListRows& operator=(const CListRows&) = delete;

    class Row {
    public:
        // The control named `name` shows `text`, in `color` (0: the layout's colour). Names
        // are viewed, not copied: pass texts that outlive the rows (string literals).
        Row& Set(std::u16string_view name, std::u16string_view text, DWORD color = 0);
        Row& SetUserData(std::u16string_view name, std::u16string_view data);
        Row& SetTag(std::u16string_view name, UINT_PTR tag);
        // Column `column` of a text row.
        Row& SetText(int column, std::u16string_view text);
        Row& SetTextColor(int column, DWORD color);

        // What the row shows in the control named `name` (or column `column`); empty when
        // nothing was set.
        std::u16string_view Text(std::u16string_view name) const;
        std::u16string_view Text(int column) const;
        std::u16string_view UserData(std::u16string_view name) const;

    private:
        friend class CListRows;
        enum class What : unsigned char { Text, Color, UserData, Tag };
        struct Cell {
            std::u16string_view name;  // empty for a column
            int column = -1;
            What what = What::Text;
            std::u16string text;
            UINT_PTR value = 0;  // colour or tag
        };
        const Cell* Find(std::u16string_view name, int column, What what) const;
        std::vector<Cell> m_cells;
    };

    void Clear() { m_rows.clear(); }
    // The item layout of the rows to come (a list that changes its layout clears its rows).
    void SetLayout(std::u16string_view layout);
    Row& AddRow();
    const Row& RowAt(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    bool Empty() const { return m_rows.empty(); }

    int GetRowCount() const override { return static_cast<int>(m_rows.size()); }
    std::u16string_view GetRowLayout(int) const override { return m_layout; }
    void FillRow(int row, CControlUI* control) override;

private:
    std::u16string m_layout;
    std::vector<Row> m_rows;
    std::unique_ptr<CControlUI> m_pristine;
};

// Gives `row` the texts, text colours, backgrounds and borders of `pristine`, a control of the
// same layout as built: what one row showed or marked goes before the control shows another.
void RestoreLook(CControlUI* row, const CControlUI* pristine);

}  // namespace ludora
