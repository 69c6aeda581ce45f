/*
 * Keeps a virtual list's rows as recorded cell settings and applies them to whichever control the
 * list hands over for a row. Each Row stores its settings in call order, keyed either by a control
 * name with column -1 or by a column with an empty name. Lookups and FillRow both let later
 * settings override earlier ones. FillRow rewrites the columns of a text row that has no layout. A
 * layout row is first reset to a pristine copy of the layout, which is built once and kept until
 * SetLayout changes the layout, and then each named control is updated.
 */
#include "ui/list_rows.h"

#include <algorithm>

#include "ui/controls.h"
#include "ui/dialog_builder.h"

namespace ludora {

namespace {

// The root is checked first, so a cell can target the row control itself by name. Only a container
// can be searched further, so a leaf row whose name does not match yields null.
CControlUI* Named(CControlUI* root, std::u16string_view name) {
    if (root->GetName() == name) {
        return root;
    }
    auto* container = dynamic_cast<CContainerUI*>(root);
    return container != nullptr ? container->FindSubControl(name) : nullptr;
}

}  // namespace

// Each property is written only when it differs, so a row already in its pristine state is left
// alone. Children are paired by position and only up to the smaller child count, so extra children
// on either side keep their current look.
void RestoreLook(CControlUI* row, const CControlUI* pristine) {
    if (row == nullptr || pristine == nullptr) {
        return;
    }
    if (row->GetBkColor() != pristine->GetBkColor()) {
        row->SetBkColor(pristine->GetBkColor());
    }
    if (row->GetBorderColor() != pristine->GetBorderColor()) {
        row->SetBorderColor(pristine->GetBorderColor());
    }
    if (row->GetText() != pristine->GetText()) {
        row->SetText(pristine->GetText());
    }
    auto* label = dynamic_cast<CLabelUI*>(row);
    auto* pristineLabel = dynamic_cast<const CLabelUI*>(pristine);
    if (label != nullptr && pristineLabel != nullptr &&
        label->GetTextColor() != pristineLabel->GetTextColor()) {
        label->SetTextColor(pristineLabel->GetTextColor());
    }
    const int n = std::min(row->GetChildCount(), pristine->GetChildCount());
    for (int i = 0; i < n; ++i) {
        RestoreLook(row->GetChildAt(i), pristine->GetChildAt(i));
    }
}

CListRows::CListRows(std::u16string layout) : m_layout(std::move(layout)) {}
CListRows::~CListRows() = default;

// Dropping the pristine copy makes the next FillRow build one from the new layout. Setting the
// same layout keeps the cached copy.
void CListRows::SetLayout(std::u16string_view layout) {
    if (layout != m_layout) {
        m_layout = layout;
        m_pristine.reset();
    }
}

CListRows::Row& CListRows::AddRow() {
    return m_rows.emplace_back();
}

CListRows::Row& CListRows::Row::Set(std::u16string_view name, std::u16string_view text,
                                    DWORD color) {
    m_cells.push_back(Cell{name, -1, What::Text, std::u16string(text), 0});
    // A colour of 0 records no colour cell, so the control keeps the colour RestoreLook gave it.
    if (color != 0) {
        m_cells.push_back(Cell{name, -1, What::Color, {}, color});
    }
    return *this;
}

CListRows::Row& CListRows::Row::SetUserData(std::u16string_view name, std::u16string_view data) {
    m_cells.push_back(Cell{name, -1, What::UserData, std::u16string(data), 0});
    return *this;
}

CListRows::Row& CListRows::Row::SetTag(std::u16string_view name, UINT_PTR tag) {
    m_cells.push_back(Cell{name, -1, What::Tag, {}, tag});
    return *this;
}

CListRows::Row& CListRows::Row::SetText(int column, std::u16string_view text) {
    m_cells.push_back(Cell{{}, column, What::Text, std::u16string(text), 0});
    return *this;
}

CListRows::Row& CListRows::Row::SetTextColor(int column, DWORD color) {
    m_cells.push_back(Cell{{}, column, What::Color, {}, color});
    return *this;
}

const CListRows::Row::Cell* CListRows::Row::Find(std::u16string_view name, int column,
                                                 What what) const {
    // The last setting wins, as it does on the control.
    for (auto it = m_cells.rbegin(); it != m_cells.rend(); ++it) {
        // Column cells carry an empty name and named cells carry column -1, so a lookup by name
        // never matches a column setting, and a lookup by column never matches a named one.
        if (it->what == what && it->column == column && it->name == name) {
            return &*it;
        }
    }
    return nullptr;
}

std::u16string_view CListRows::Row::Text(std::u16string_view name) const {
    const Cell* cell = Find(name, -1, What::Text);
    return cell != nullptr ? std::u16string_view(cell->text) : std::u16string_view();
}

std::u16string_view CListRows::Row::Text(int column) const {
    const Cell* cell = Find({}, column, What::Text);
    return cell != nullptr ? std::u16string_view(cell->text) : std::u16string_view();
}

std::u16string_view CListRows::Row::UserData(std::u16string_view name) const {
    const Cell* cell = Find(name, -1, What::UserData);
    return cell != nullptr ? std::u16string_view(cell->text) : std::u16string_view();
}

void CListRows::FillRow(int row, CControlUI* control) {
    if (control == nullptr || row < 0 || row >= GetRowCount()) {
        return;
    }
    const Row& data = m_rows[static_cast<std::size_t>(row)];
    if (auto* text = dynamic_cast<CListTextElementUI*>(control);
        text != nullptr && m_layout.empty()) {
        // Clearing first drops the previous row's columns. Cells are then applied in recorded
        // order, so a later text or colour for a column replaces an earlier one. User data and
        // tags are skipped on this path.
        text->ClearTexts();
        for (const Row::Cell& cell : data.m_cells) {
            if (cell.what == Row::What::Text) {
                text->SetText(cell.column, cell.text);
            } else if (cell.what == Row::What::Color) {
                text->SetTextColor(cell.column, static_cast<DWORD>(cell.value));
            }
        }
        return;
    }
    // The pristine control is built lazily on the first fill, because building it needs the
    // manager of the control being filled.
    if (!m_pristine) {
        CDialogBuilder builder;
        m_pristine.reset(builder.Create(m_layout, {}, nullptr, control->GetManager(), nullptr));
        // Built with the window's styles, then let go of the window: it is only read, and it
        // may outlive the window.
        if (m_pristine) {
            m_pristine->SetManager(nullptr, nullptr, false);
        }
    }
    // Resetting before applying means a row that sets fewer cells than the one this control showed
    // before does not inherit that row's texts or colours.
    RestoreLook(control, m_pristine.get());
    for (const Row::Cell& cell : data.m_cells) {
        CControlUI* target = Named(control, cell.name);
        if (target == nullptr) {
            continue;
        }
        switch (cell.what) {
            case Row::What::Text:
                target->SetText(cell.text);
                break;
            case Row::What::Color:
                if (auto* label = dynamic_cast<CLabelUI*>(target)) {
                    label->SetTextColor(static_cast<DWORD>(cell.value));
                }
                break;
            case Row::What::UserData:
                target->SetUserData(cell.text);
                break;
            case Row::What::Tag:
                target->SetTag(cell.value);
                break;
        }
    }
}

}  // namespace ludora
