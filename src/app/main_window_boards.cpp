// The main window's pages: every board comes from a row of the board table.
#include "app/main_window.h"

#include "boards/board_view.h"
#include "ui/container.h"
#include "ui/controls.h"
#include "ui/key_map.h"
#include "ui/list.h"

namespace ludora {

namespace {

// Builds and drives the main window's pages from kBoardTable. SetUpBoards gives every existing
// board its setup and every select button its tooltip. SelectBoard switches the tab, position
// label, search box and refresh period to one page. The key map and the small helpers route
// refresh, scroll, search, favourite and filter actions to the board at m_current. Board returns
// nullptr for a page whose board does not exist yet and for any index out of range, so each of
// these skips such pages. The search text lives in each board; "editSearch" only mirrors the
// current board's.
constexpr std::u16string_view kFilterOn = u"已启用筛选";
constexpr std::u16string_view kFilterOff = u"赛事列表";

}  // namespace

std::u16string PageButtonTip(int page) {
    // An index out of range gives an empty tip.
    if (page < 0 || page >= kBoardCount) {
        return {};
    }
    const auto key = [](int p) { return KeyName(kPageKeys[static_cast<std::size_t>(p)]); };
    std::u16string tip = kBoardTable[static_cast<std::size_t>(page)].position;
    tip += u"  " + key(page) + u"\n";
    tip += KeyName(kRefreshKey) + u" 刷新本页    " + KeyName(kSearchKey) + u" 搜索    " +
           KeyName(kFavouriteKey) + u" 收藏选中的行    " + KeyName(kEventFilterKey) +
           u" 赛事筛选\n";
    // The first nine page keys are shown as a range and the rest are listed one by one. With
    // eleven pages this reads key(0) … key(8)、key(9)、key(10).
    tip += key(0) + u" … " + key(8);
    for (int p = 9; p < kBoardCount; ++p) {
        tip += u"、" + key(p);
    }
    tip += u" 切换页面";
    return tip;
}

bool LudoraDlg::OnKey(const KeyChord& key) {
    // Escape is handled before the map, so it never reaches the dispatch table.
    if (key == KeyChord{VK_ESCAPE}) {
        // Escape empties the search; with none, and the box not holding the keys, it goes on
        // to the window as before.
        return ClearSearch();
    }
    // A function-local static, built on the first key press and shared by every window; each entry
    // takes the window by reference.
    static const KeyMap<LudoraDlg> kKeys = [] {
        std::vector<KeyMap<LudoraDlg>::Entry> entries{
            {kRefreshKey, [](LudoraDlg& w) { w.RefreshCurrent(0); }},
            {kEventFilterKey, &LudoraDlg::ShowEventFilter},
            {kOddsFormatKey, &LudoraDlg::NextOddsFormat},
            {kSearchKey, &LudoraDlg::FocusSearch},
            {kFavouriteKey,
             [](LudoraDlg& w) {
                 if (CPKBase* board = w.Board(w.m_current)) {
                     board->ToggleSelectedFavourite();
                 }
             }},
        };
        // Page key n selects page n, because kPageKeys follows the order of the board table.
        for (int page = 0; page < kBoardCount; ++page) {
            entries.push_back({kPageKeys[static_cast<std::size_t>(page)],
                               [page](LudoraDlg& w) { w.SelectBoard(page); }});
        }
        for (const UINT scroll : {VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_HOME, VK_END}) {
            entries.push_back(
                {KeyChord{scroll}, [scroll](LudoraDlg& w) { w.ScrollCurrent(scroll); }});
        }
        return KeyMap<LudoraDlg>(std::move(entries));
    }();
    return kKeys.Dispatch(*this, key);
}

bool BoardNeedsRefresh(std::int64_t lastFetch, bool hasSections, std::int64_t now) {
    // Example: last fetch at 1000 and now 1121 gives 121 > 120, so it refreshes. At now 1120 it
    // does not, unless the board holds no sections.
    return now - lastFetch > kBoardMaxAgeSeconds || !hasSections;
}

CPKBase* LudoraDlg::Board(int index) const {
    return index >= 0 && index < kBoardCount ? m_boards[static_cast<std::size_t>(index)].get()
                                             : nullptr;
}

int LudoraDlg::PageOfButton(std::u16string_view name) {
    for (int page = 0; page < kBoardCount; ++page) {
        if (name == kBoardTable[static_cast<std::size_t>(page)].selectButton) {
            return page;
        }
    }
    return -1;
}

void LudoraDlg::SetUpBoards(TNotifyUI& windowInit) {
    const Credentials user{m_context.m_userName, m_context.m_password};
    for (int page = 0; page < kBoardCount; ++page) {
        const BoardRow& row = kBoardTable[static_cast<std::size_t>(page)];
        if (CControlUI* button = m_PaintManager.FindControl(row.selectButton)) {
            button->SetToolTip(PageButtonTip(page));
        }
        CPKBase* board = Board(page);
        // The tooltip above is still set for a page without a board.
        if (board == nullptr) {
            continue;
        }
        board->Setup(SetupOfRow(row, GetHWND(), m_PaintManager, user));
        // Only rows flagged windowInit receive the window's init notification.
        if (row.windowInit) {
            board->Notify(windowInit);
        }
    }
}

void LudoraDlg::SelectBoard(int index) {
    if (index < 0 || index >= kBoardCount) {
        return;
    }
    const BoardRow& row = kBoardTable[static_cast<std::size_t>(index)];
    // The periodic timer stops here and restarts in RestartRefreshPeriod at the end, so every
    // selection begins a fresh period.
    KillTimer(GetHWND(), kTimerRefresh);
    if (auto* tab = static_cast<CTabLayoutUI*>(m_PaintManager.FindControl(u"tabPK"))) {
        tab->SelectItem(index);
    }
    // Set before the lookups below, since SetFilterButtonText and ShowRefreshState read m_current.
    m_current = index;
    // The tab buttons are options of one group: the selected one shows which page is open.
    if (auto* option = dynamic_cast<COptionUI*>(m_PaintManager.FindControl(row.selectButton))) {
        option->Selected(true, false);
    }
    if (CControlUI* position = m_PaintManager.FindControl(u"lblYourPosition")) {
        std::u16string text = std::u16string(u"您现在的位置:") + row.position;
        if (m_context.m_privateRoom == u"1") {
            text += u"私人房间";
        }
        position->SetText(text);
    }
    CPKBase* board = Board(index);
    if (CControlUI* search = m_PaintManager.FindControl(u"editSearch")) {
        // Each board keeps its own search; a board of other rows than matches has none.
        const bool searchable = board != nullptr && board->Searchable();
        const std::u16string text = searchable ? board->Search() : std::u16string();
        if (search->GetText() != text) {
            search->SetText(text);
        }
        // An unsearchable board gets an empty, disabled box, so no text typed there reaches it.
        search->SetEnabled(searchable);
    }
    // A stale or empty board is fetched now; a fresh one only applies the favourites again.
    if (board != nullptr &&
        BoardNeedsRefresh(board->GetLastFetchTime(), board->HasSections(), BoardNow())) {
        board->Refresh(0);
    } else if (board != nullptr) {
        board->FollowFavourites();
    }
    SetFilterButtonText();
    RestartRefreshPeriod();
}

void LudoraDlg::SetFilterButtonText() {
    if (CControlUI* filter = m_PaintManager.FindControl(u"btnEventsFilter")) {
        CPKBase* board = Board(m_current);
        filter->SetText(board != nullptr && board->IsFilterActive() ? kFilterOn : kFilterOff);
    }
}

void LudoraDlg::RefreshCurrent(int throttled) {
    if (CPKBase* board = Board(m_current)) {
        board->Refresh(throttled);
    }
    // A nonzero throttled value leaves the running period and its countdown untouched.
    if (throttled == 0) {
        // Asked for now (刷新, F5): the next periodic refresh is two minutes from here.
        RestartRefreshPeriod();
    }
}

void LudoraDlg::ScrollCurrent(UINT key) {
    // A board without a list control ignores the scroll keys.
    if (CPKBase* board = Board(m_current); board != nullptr && board->m_pList != nullptr) {
        board->m_pList->ScrollByKey(key);
    }
}

void LudoraDlg::ShowEventFilter() {
    if (CPKBase* board = Board(m_current)) {
        board->ShowEventFilter();
    }
}

void LudoraDlg::FocusSearch() {
    if (auto* search = dynamic_cast<CEditUI*>(m_PaintManager.FindControl(u"editSearch"))) {
        search->SetFocus();
    }
}

void LudoraDlg::OnSearchTyped() {
    const CControlUI* search = m_PaintManager.FindControl(u"editSearch");
    if (CPKBase* board = Board(m_current); board != nullptr && search != nullptr) {
        board->SetSearch(search->GetText());
    }
}

bool LudoraDlg::ClearSearch() {
    auto* search = dynamic_cast<CEditUI*>(m_PaintManager.FindControl(u"editSearch"));
    CPKBase* board = Board(m_current);
    if (search == nullptr) {
        return false;
    }
    if (search->GetText().empty() && (board == nullptr || board->Search().empty())) {
        // Nothing to clear: a second Escape in the box is used up there, not passed on to
        // the window (where it would close it).
        return search->IsFocused();
    }
    // The box and the board are emptied together, so the box keeps mirroring the board's search.
    search->SetText(u"");
    if (board != nullptr) {
        board->SetSearch(u"");
    }
    return true;
}

void LudoraDlg::DropFinishedFavourites() {
    // Settings are saved, and the current board updated, only when something was dropped.
    if (ludora::DropFinishedFavourites(CurrentSettings(), BoardNow())) {
        SaveCurrentSettings();
        NoteFavouritesChanged();
        if (CPKBase* board = Board(m_current)) {
            board->FollowFavourites();
        }
    }
}

void LudoraDlg::ForwardToBoard(TNotifyUI& msg) {
    if (CPKBase* board = Board(m_current)) {
        board->Notify(msg);
    }
}

}  // namespace ludora
