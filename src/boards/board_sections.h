// The rows of a board's list, kept as data: per event section a header row, then one row per
// match. The list builds controls only for the rows in view and asks these rows to fill them.
// Collapsed sections are remembered by event and date, so a refresh keeps them collapsed.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/list.h"
#include "ui/list_rows.h"

namespace ludora {

struct EventSection;
struct MatchOdds;

class CSectionRows final : public IListDataProvider {
public:
    // What a row shows: the header of section `section` (its row is `row`), or match `match`
    // of section `section`.
    using HeaderFiller = std::function<void(CControlUI* header, std::size_t section, int row)>;
    using MatchFiller =
        std::function<void(CControlUI* row, std::size_t section, std::size_t match)>;

    CSectionRows();
    ~CSectionRows();
    CSectionRows(const CSectionRows&) = delete;
    CSectionRows& operator=(const CSectionRows&) = delete;

    // Rows for `sections` (kept by reference until the next Reset), matches from `itemLayout`.
    void Reset(const std::vector<EventSection>& sections, std::u16string_view itemLayout,
               HeaderFiller header, MatchFiller match);
    // Rows for other sections, with the item layout and fillers of the last Reset (the same
    // reply arranged anew); false when there was no Reset since the last Clear.
    bool Rearrange(const std::vector<EventSection>& sections);
    // No rows (the sections went).
    void Clear();

    // Where a list row points: its section, and the match (-1 for the section's header).
    struct RowRef {
        int section = 0;
        int match = -1;
    };
    const std::vector<RowRef>& Rows() const { return m_rows; }
    // The row of the match with id `matchId`, or of the header of the section of `event` on
    // `date`; -1 when there is none.
    int RowOfMatch(std::u16string_view matchId) const;
    int RowOfSection(std::u16string_view event, std::u16string_view date) const;

    bool IsCollapsed(std::size_t section) const;
    // Collapses or expands a section: its match rows take no room while it is collapsed.
    void SetCollapsed(std::size_t section, bool collapsed);

    int GetRowCount() const override { return static_cast<int>(m_rows.size()); }
    std::u16string_view GetRowLayout(int row) const override;
    bool IsRowShown(int row) const override;
    void FillRow(int row, CControlUI* control) override;

    static constexpr std::u16string_view kSectionLayout = u"UIListSection.xml";

private:
    using SectionKey = std::pair<std::u16string, std::u16string>;  // event, date
    SectionKey KeyOf(std::size_t section) const;
    void MakeRows(const std::vector<EventSection>& sections);
    // The item layout as built, before any row filled it: the look a reused row returns to.
    const CControlUI* Pristine(CControlUI* like);

    const std::vector<EventSection>* m_sections = nullptr;
    std::u16string m_itemLayout;
    HeaderFiller m_header;
    MatchFiller m_match;
    std::vector<RowRef> m_rows;
    std::vector<char> m_collapsedNow;  // by section
    std::set<SectionKey> m_collapsed;  // survives Reset
    std::unique_ptr<CControlUI> m_pristine;
};

}  // namespace ludora
