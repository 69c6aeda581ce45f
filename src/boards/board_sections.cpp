// Section building of the boards: matches filed under their event and date, the list's rows
// made from the sections as data, the expand buttons, the tags of row buttons, and the user's
// place in the list kept across a refresh.
#include "boards/board_sections.h"

#include <algorithm>
#include <cstring>

#include "boards/board_base.h"
#include "boards/board_view.h"
#include "net/client_settings.h"
#include "ui/container.h"
#include "ui/controls.h"
#include "ui/dialog_builder.h"
#include "ui/message_box.h"

namespace ludora {

namespace {

// Every control below `c` that reacts to clicks gets the row's tag.
void TagButtons(CControlUI* c, UINT_PTR tag) {
    // Every control is walked whatever its kind, so buttons inside plain containers are reached,
    // but only controls answering to the Button interface take the tag.
    if (c->GetInterface(u"Button") != nullptr) {
        c->SetTag(tag);
    }
    const int n = c->GetChildCount();
    for (int i = 0; i < n; ++i) {
        TagButtons(c->GetChildAt(i), tag);
    }
}

// Equality of two texts as one block compare: the section search runs once per match over
// every section, and names of one length are common.
bool SameText(std::u16string_view a, std::u16string_view b) {
    // Lengths are compared first, so memcmp only runs on spans of equal size; for two 5-character
    // names it compares 10 bytes.
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

CControlUI* FindIn(CControlUI* root, std::u16string_view name) {
    // The row itself may carry the name; otherwise only a container is searched below it, and a
    // leaf with another name gives null.
    if (root->GetName() == name) {
        return root;
    }
    if (auto* container = dynamic_cast<CContainerUI*>(root)) {
        return container->FindSubControl(name);
    }
    return nullptr;
}

// Section headers: the others' blue, the favourites' navy.
constexpr DWORD kSectionHeaderColour = 0xFF2E5A88;
constexpr DWORD kFavouriteHeaderColour = 0xFF12355B;
// A set star: orange on a white row, the ticker's gold on a header.
constexpr DWORD kRowStarColour = 0xFFF08C00;
constexpr DWORD kHeaderStarColour = 0xFFFFD27A;
constexpr DWORD kUnsetStarColour = 0xFFB9C7D8;

// A star shows whether its match or league is a favourite; the control may have shown
// another row before.
void ShowStar(CControlUI* star, bool on, std::u16string_view what, DWORD onColour) {
    // A row whose layout has no star control is left as it is.
    if (star == nullptr) {
        return;
    }
    // Text, colour and tooltip are all set on every call, because a reused control keeps what the
    // previous row gave it; the colour is only applied when the control is a label.
    star->SetText(on ? u"★" : u"☆");
    if (auto* label = dynamic_cast<CLabelUI*>(star)) {
        label->SetTextColor(on ? onColour : kUnsetStarColour);
    }
    star->SetToolTip(std::u16string(on ? u"取消收藏" : u"收藏") + std::u16string(what));
}

}  // namespace

// A missing row, or no control of that name in it, is skipped without error, so layouts lacking a
// label still fill.
void SetRowText(CControlUI* row, std::u16string_view name, std::u16string_view text) {
    if (row == nullptr) {
        return;
    }
    if (CControlUI* c = FindIn(row, name)) {
        c->SetText(text);
    }
}

// ---- the rows ----

CSectionRows::CSectionRows() = default;
CSectionRows::~CSectionRows() = default;

void CSectionRows::Reset(const std::vector<EventSection>& sections, std::u16string_view itemLayout,
                         HeaderFiller header, MatchFiller match) {
    // The pristine copy belongs to one item layout: a different layout drops it, and Pristine
    // builds it again from the new layout at the next match row.
    if (m_itemLayout != itemLayout) {
        m_pristine.reset();
    }
    m_itemLayout = itemLayout;
    m_header = std::move(header);
    m_match = std::move(match);
    MakeRows(sections);
}

bool CSectionRows::Rearrange(const std::vector<EventSection>& sections) {
    // No sections means no layout or fillers worth reusing, so the caller has to go through Reset
    // instead.
    if (m_sections == nullptr) {
        return false;
    }
    MakeRows(sections);
    return true;
}

void CSectionRows::MakeRows(const std::vector<EventSection>& sections) {
    // Only the address is kept: the vector must outlive these rows, or be replaced by another
    // Reset, Rearrange or Clear before it goes.
    m_sections = &sections;
    m_rows.clear();
    // The per-section flags are rebuilt from the set keyed by event and date, because a section's
    // index can change between replies while its event and date stay.
    m_collapsedNow.assign(sections.size(), 0);
    // One header row per section plus one row per match: for 3 sections with 4, 0 and 2 matches
    // the reserve is 3 + 6 = 9.
    std::size_t count = sections.size();
    for (const EventSection& section : sections) {
        count += section.matches.size();
    }
    m_rows.reserve(count);
    for (std::size_t s = 0; s < sections.size(); ++s) {
        // KeyOf reads m_sections, so the assignment at the top must come before this loop.
        m_collapsedNow[s] = m_collapsed.count(KeyOf(s)) != 0 ? 1 : 0;
        // The header row (match -1) comes first, then each match in order; a section without
        // matches still gets its header.
        m_rows.push_back(RowRef{static_cast<int>(s), -1});
        const int n = static_cast<int>(sections[s].matches.size());
        for (int m = 0; m < n; ++m) {
            m_rows.push_back(RowRef{static_cast<int>(s), m});
        }
    }
}

void CSectionRows::Clear() {
    // m_collapsed is kept, so sections collapsed before a Clear come back collapsed after the next
    // Reset.
    m_rows.clear();
    m_collapsedNow.clear();
    m_sections = nullptr;
}

CSectionRows::SectionKey CSectionRows::KeyOf(std::size_t section) const {
    // No bounds check here: both callers pass an index already held within the sections.
    const EventSection& s = (*m_sections)[section];
    return {s.eventName, s.date};
}

int CSectionRows::RowOfMatch(std::u16string_view matchId) const {
    if (m_sections == nullptr) {
        return -1;
    }
    // A linear scan that skips header rows; the first row with that id wins. The size checks guard
    // against sections that changed under rows not yet rebuilt.
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const RowRef ref = m_rows[r];
        if (ref.match >= 0 && static_cast<std::size_t>(ref.section) < m_sections->size()) {
            const auto& matches = (*m_sections)[static_cast<std::size_t>(ref.section)].matches;
            if (static_cast<std::size_t>(ref.match) < matches.size() &&
                SameText(matches[static_cast<std::size_t>(ref.match)].matchId, matchId)) {
                return static_cast<int>(r);
            }
        }
    }
    return -1;
}

int CSectionRows::RowOfSection(std::u16string_view event, std::u16string_view date) const {
    if (m_sections == nullptr) {
        return -1;
    }
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const RowRef ref = m_rows[r];
        if (ref.match < 0 && static_cast<std::size_t>(ref.section) < m_sections->size()) {
            const EventSection& s = (*m_sections)[static_cast<std::size_t>(ref.section)];
            // Names are compared as stored in the arranged sections, so a favourites section is
            // found only by its titled name, not the plain event name.
            if (s.eventName == event && s.date == date) {
                return static_cast<int>(r);
            }
        }
    }
    return -1;
}

bool CSectionRows::IsCollapsed(std::size_t section) const {
    // A section past the flags counts as expanded, which is also the case for every section after
    // Clear.
    return section < m_collapsedNow.size() && m_collapsedNow[section] != 0;
}

void CSectionRows::SetCollapsed(std::size_t section, bool collapsed) {
    // Both the flags and the sections are checked, since the referenced vector may have changed
    // size without MakeRows running again.
    if (m_sections == nullptr || section >= m_collapsedNow.size() ||
        section >= m_sections->size()) {
        return;
    }
    // The flag for the current rows and the keyed set change together, so the state lasts across
    // Rearrange and Reset.
    m_collapsedNow[section] = collapsed ? 1 : 0;
    if (collapsed) {
        m_collapsed.insert(KeyOf(section));
    } else {
        m_collapsed.erase(KeyOf(section));
    }
}

std::u16string_view CSectionRows::GetRowLayout(int row) const {
    // A row out of range is given the item layout rather than failing.
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size()) {
        return m_itemLayout;
    }
    // Header rows always use kSectionLayout; match rows use the layout passed to Reset.
    return m_rows[static_cast<std::size_t>(row)].match < 0 ? kSectionLayout
                                                           : std::u16string_view(m_itemLayout);
}

bool CSectionRows::IsRowShown(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size()) {
        return false;
    }
    const RowRef ref = m_rows[static_cast<std::size_t>(row)];
    // A header is always shown; a match row is hidden only while its section is collapsed.
    return ref.match < 0 || !IsCollapsed(static_cast<std::size_t>(ref.section));
}

const CControlUI* CSectionRows::Pristine(CControlUI* like) {
    // Built once per item layout, on the first match row filled, using that row's manager.
    if (!m_pristine) {
        CDialogBuilder builder;
        m_pristine.reset(builder.Create(m_itemLayout, {}, nullptr, like->GetManager(), nullptr));
        // Built with the window's styles, then let go of the window: it is only read, and it
        // may outlive the window.
        if (m_pristine) {
            m_pristine->SetManager(nullptr, nullptr, false);
        }
    }
    return m_pristine.get();
}

void CSectionRows::FillRow(int row, CControlUI* control) {
    if (control == nullptr || m_sections == nullptr || row < 0 ||
        static_cast<std::size_t>(row) >= m_rows.size()) {
        return;
    }
    const RowRef ref = m_rows[static_cast<std::size_t>(row)];
    const auto section = static_cast<std::size_t>(ref.section);
    // The sections may have changed under rows not yet rebuilt: such a row shows nothing.
    if (section >= m_sections->size()) {
        return;
    }
    if (ref.match < 0) {
        // Header rows are not returned to a pristine look: the header filler sets the background
        // and the expand button's state itself each time.
        if (m_header) {
            m_header(control, section, row);
        }
        return;
    }
    const auto match = static_cast<std::size_t>(ref.match);
    if (match >= (*m_sections)[section].matches.size()) {
        return;
    }
    // The reused control first takes back the look of a freshly built item, so looks set for an
    // earlier match do not carry over, then the filler writes this match.
    RestoreLook(control, Pristine(control));
    if (m_match) {
        m_match(control, section, match);
    }
}

// ---- the board's side ----

void CPKBase::FileMatch(std::u16string_view date, MatchOdds&& match) {
    // Boards have tens of events at most; the last section is the usual hit.
    for (auto it = m_sections.rbegin(); it != m_sections.rend(); ++it) {
        // Every section is searched, newest first, on event name and date, so each (event, date)
        // pair has one section even when its matches arrive interleaved.
        if (SameText(it->eventName, match.eventName) && SameText(it->date, date)) {
            it->matches.push_back(std::move(match));
            return;
        }
    }
    // A pair not seen yet opens a new section at the end, so sections keep the order in which
    // their first match arrived.
    EventSection section;
    section.eventName = match.eventName;
    section.date = std::u16string(date);
    section.matches.push_back(std::move(match));
    m_sections.push_back(std::move(section));
}

CSectionRows& CPKBase::SectionRows() {
    // Created on first use and then kept, so the collapsed state it holds survives rebuilds of the
    // board.
    if (!m_sectionRows) {
        m_sectionRows = std::make_unique<CSectionRows>();
    }
    return *m_sectionRows;
}

void CPKBase::BuildSections(std::u16string_view itemLayout, const RowFiller& fill) {
    // Without a list nothing is touched, and the old rows stay.
    if (m_pList == nullptr) {
        return;
    }
    // The list is emptied and the rows cleared before anything else, so an empty reply leaves an
    // empty list rather than the previous board.
    m_pList->RemoveAll();
    CSectionRows& rows = SectionRows();
    rows.Clear();
    if (m_sections.empty()) {
        MessageBox(m_hOwner, u"暂无赛事", u"提示", MB_ICONINFORMATION);
        return;
    }
    // Arranging first fills Shown(), which the rows index and both fillers read.
    ArrangeShown();
    // The rows index the shown sections; the fillers read the parsed match behind each.
    const auto header = [this](CControlUI* row, std::size_t s, int index) {
        const ShownSections& shown = Shown();
        const EventSection& section = shown.sections[s];
        const bool expanded = !SectionRows().IsCollapsed(s);
        if (CControlUI* expand = FindIn(row, u"btnExpand")) {
            // The expand button's tag packs the section's match count and its header row as count
            // * kTagUnit + row; with 5 matches at row 12 it is 5 * kTagUnit + 12, which
            // OnExpandClick splits back with / and %. The row must stay below kTagUnit for the
            // split to return it.
            expand->SetTag(static_cast<UINT_PTR>(section.matches.size()) * kTagUnit +
                           static_cast<UINT_PTR>(index));
            // User data "1" marks an expanded section; OnExpandClick reads and flips it.
            expand->SetUserData(expanded ? u"1" : u"0");
            expand->SetBkImage(expanded ? u"btn_minus.png" : u"btn_add.png");
        }
        SetRowText(row, u"lbleventTime", section.date);
        SetRowText(row, u"lbleventName", section.eventName);
        // Header controls are reused between favourite and other sections: both looks are set.
        row->SetBkColor(s < shown.favourites ? kFavouriteHeaderColour : kSectionHeaderColour);
        // from maps the shown section back to the parsed one; the league star reads and is tagged
        // with that parsed index, which ToggleFavourite expects.
        const std::size_t parsed = shown.from[s];
        if (CControlUI* star = FindIn(row, u"btnStarLeague")) {
            ShowStar(star, IsFavouriteLeague(CurrentSettings(), m_sections[parsed].eventName),
                     u"联赛", kHeaderStarColour);
            star->SetTag(static_cast<UINT_PTR>(parsed));
        }
    };
    // fill is copied into the lambda, so the caller's filler need not outlive BuildSections.
    const auto match = [this, fill](CControlUI* row, std::size_t s, std::size_t m) {
        const ShownSections& shown = Shown();
        const std::size_t section = shown.from[s];
        // Shown sections hold only ids; the full odds are reached through from and matches back in
        // m_sections.
        const std::size_t index = shown.matches[s][m];
        if (section >= m_sections.size() || index >= m_sections[section].matches.size()) {
            return;  // the sections changed under rows not yet rebuilt
        }
        const MatchOdds& odds = m_sections[section].matches[index];
        fill(row, odds);
        // The per-cell move marks are only touched when some odds moved at all.
        if (m_oddsMoves.AnyMoved()) {
            for (const OddsCell& cell : OddsCells()) {
                ShowOddsMove(FindIn(row, cell.control), MoveOf(odds.matchId, cell.slot));
            }
        }
        ShowStar(FindIn(row, u"btnStar"), IsFavouriteMatch(CurrentSettings(), odds.matchId),
                 u"本场", kRowStarColour);
        // Every button of the row carries the parsed match and section as index * kTagUnit +
        // section; match 3 of section 7 gives 3 * kTagUnit + 7, which MatchFromTag and OnStarClick
        // split with / and %.
        TagButtons(row, static_cast<UINT_PTR>(index) * kTagUnit + static_cast<UINT_PTR>(section));
    };
    // The rows keep a reference to Shown().sections; ArrangeShown assigns into the same object
    // instead of replacing it, so this reference stays valid across rearranges.
    rows.Reset(Shown().sections, itemLayout, header, match);
    m_pList->SetDataProvider(&rows);
}

const MatchOdds* CPKBase::MatchOfRow(int row) const {
    if (!m_sectionRows || !m_shown || row < 0 ||
        static_cast<std::size_t>(row) >= m_sectionRows->Rows().size()) {
        return nullptr;
    }
    const CSectionRows::RowRef ref = m_sectionRows->Rows()[static_cast<std::size_t>(row)];
    const auto s = static_cast<std::size_t>(ref.section);
    if (ref.match < 0 || s >= m_shown->matches.size() ||
        static_cast<std::size_t>(ref.match) >= m_shown->matches[s].size()) {
        return nullptr;
    }
    // The row leads to a shown section and shown match, which lead in turn to the parsed section
    // and match; each step is range-checked, since rows may be older than the sections.
    const std::size_t section = m_shown->from[s];
    const std::size_t match = m_shown->matches[s][static_cast<std::size_t>(ref.match)];
    if (section >= m_sections.size() || match >= m_sections[section].matches.size()) {
        return nullptr;
    }
    return &m_sections[section].matches[match];
}

bool CPKBase::OnExpandClick(TNotifyUI& msg) {
    // Star clicks are tried first, so one notify handler serves both stars and expand buttons.
    if (OnStarClick(msg)) {
        return true;
    }
    if (msg.sType != u"click" || msg.pSender == nullptr || msg.pSender->GetName() != u"btnExpand") {
        return false;
    }
    CControlUI* button = msg.pSender;
    // The button's own state flips first, even when the list cannot be updated below.
    const bool expand = button->GetUserData() != u"1";
    button->SetUserData(expand ? u"1" : u"0");
    button->SetBkImage(expand ? u"btn_minus.png" : u"btn_add.png");
    const UINT_PTR tag = button->GetTag();
    // A tag below kTagUnit means a count of zero, a section without matches, or an untagged
    // button: there are no rows to show or hide.
    if (tag < static_cast<UINT_PTR>(kTagUnit) || m_pList == nullptr) {
        return true;
    }
    const int header = static_cast<int>(tag % kTagUnit);
    const int count = static_cast<int>(tag / kTagUnit);
    // On the virtual list over these rows, collapsing is data: the flag is set and rows reloaded,
    // so match rows not built yet are hidden too.
    if (m_pList->IsVirtual() && m_pList->GetDataProvider() == m_sectionRows.get()) {
        const auto& rows = m_sectionRows->Rows();
        if (header >= 0 && static_cast<std::size_t>(header) < rows.size() &&
            rows[static_cast<std::size_t>(header)].match < 0) {
            m_sectionRows->SetCollapsed(
                static_cast<std::size_t>(rows[static_cast<std::size_t>(header)].section), !expand);
            m_pList->ReloadRows();
        }
        return true;
    }
    // Otherwise the list holds real controls in order, so the count rows after the header are the
    // section's matches: header 12 with 5 matches toggles rows 13 to 17.
    for (int i = header + 1; i <= header + count; ++i) {
        if (CControlUI* row = m_pList->GetItemAt(i)) {
            row->SetVisible(expand);
        }
    }
    return true;
}

const MatchOdds* CPKBase::MatchFromTag(CControlUI* control) const {
    if (control == nullptr) {
        return nullptr;
    }
    const UINT_PTR tag = control->GetTag();
    // Split as TagButtons packed it: the remainder is the parsed section and the quotient the
    // match; a tag out of range gives null.
    const std::size_t section = tag % kTagUnit;
    const std::size_t match = tag / kTagUnit;
    if (section >= m_sections.size() || match >= m_sections[section].matches.size()) {
        return nullptr;
    }
    return &m_sections[section].matches[match];
}

// ---- the user's place ----

BoardPlace CPKBase::CapturePlace() const {
    BoardPlace place;
    // Only a list showing these rows has a place to capture; otherwise the place comes back with
    // no top and no selection.
    if (m_pList == nullptr || !m_sectionRows || m_pList->GetDataProvider() != m_sectionRows.get()) {
        return place;
    }
    const auto& rows = m_sectionRows->Rows();
    const auto describe = [&](int row, std::u16string& matchId, std::u16string& event,
                              std::u16string& date) {
        if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) {
            return false;
        }
        const CSectionRows::RowRef ref = rows[static_cast<std::size_t>(row)];
        if (!m_shown || static_cast<std::size_t>(ref.section) >= m_shown->sections.size()) {
            return false;
        }
        // The shown section: a favourites section is told apart by its title.
        const EventSection& section = m_shown->sections[static_cast<std::size_t>(ref.section)];
        event = section.eventName;
        date = section.date;
        if (ref.match >= 0 && static_cast<std::size_t>(ref.match) < section.matches.size()) {
            // A header row leaves matchId empty, which RestorePlace takes to mean the place was a
            // header.
            matchId = section.matches[static_cast<std::size_t>(ref.match)].matchId;
        }
        return true;
    };
    // The top row's hidden pixels are kept so scrolling back can show the same partly hidden row.
    place.hasTop = describe(m_pList->GetTopRow(&place.hiddenPixels), place.topMatch, place.topEvent,
                            place.topDate);
    place.hasSelection = describe(m_pList->GetCurSel(), place.selectedMatch, place.selectedEvent,
                                  place.selectedDate);
    return place;
}

void CPKBase::RestorePlace(const BoardPlace& place) {
    if (m_pList == nullptr || !m_sectionRows || m_pList->GetDataProvider() != m_sectionRows.get()) {
        return;
    }
    const auto find = [&](const std::u16string& matchId, const std::u16string& event,
                          const std::u16string& date, bool& exact) {
        exact = false;
        // A place found by its match id is exact; otherwise the section's header is used, and that
        // is exact only when the place was a header to begin with.
        if (!matchId.empty()) {
            if (const int row = m_sectionRows->RowOfMatch(matchId); row >= 0) {
                exact = true;
                return row;
            }
        }
        // The match went: its section's header, where the section is still there.
        const int row = m_sectionRows->RowOfSection(event, date);
        exact = row >= 0 && matchId.empty();
        return row;
    };
    bool exact = false;
    if (place.hasSelection) {
        const int row = find(place.selectedMatch, place.selectedEvent, place.selectedDate, exact);
        // The selection comes back only on an exact hit, so a vanished match leaves nothing
        // selected rather than selecting its header.
        if (row >= 0 && exact) {
            m_pList->SelectItem(row, false, false);
        }
    }
    if (place.hasTop) {
        const int row = find(place.topMatch, place.topEvent, place.topDate, exact);
        if (row >= 0) {
            // The pixel offset applies only when the same row is back; after falling back to a
            // header the list scrolls to that header's top.
            m_pList->ScrollToRow(row, exact ? place.hiddenPixels : 0);
        }
    }
}

}  // namespace ludora
