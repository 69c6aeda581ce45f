/*
 * Fills the tabbed pages of one match's parlay markets from a market reply and turns the option
 * the user picks into a bet card entry. On window init, FillPages splits the reply into lines and
 * finds the block of lines for this match. It hands each run of same-kind lines to a Fill method,
 * which writes the match's numbered odds slots (or m_scores for correct scores) and shows and
 * labels the buttons. On Confirm, BuildPick reads the selected button of the current tab page back
 * out of those same slot numbers, so the slots each Fill method writes must agree with the slots
 * BuildPick reads.
 */
#include "boards/select_parlay_dlg.h"

#include <utility>

#include "base/text.h"
#include "domain/bet_text.h"
#include "net/protocol.h"
#include "ui/message_box.h"
#include "ui/notify_map.h"

namespace ludora {

namespace {

// Compared with the match's sport code to choose basketball rather than football handicap wording
// in FillHandicap.
constexpr char16_t kBasketball[] = u"9";

// Lines of each market group in the market text.
constexpr std::size_t kTwoWayLines = 2;
// FillPages fills a group only when its run has exactly the count of its kind (two for kinds 0, 3,
// 6 and 7); a run of any other length is skipped whole.
constexpr std::size_t kWinDrawLoseLines = 6;
constexpr std::size_t kCorrectScoreLines = 26;

// Slots of the correct-score table.
constexpr int kScoreItem = 33;
// Keys of the inner maps of m_scores; BuildPick makes a correct-score pick only when all three are
// present.
constexpr int kScoreNet = 34;
constexpr int kScoreShown = 35;

}  // namespace

CSelectPKGGDlg::CSelectPKGGDlg(std::u16string layout, std::u16string marketText, MatchOdds& match,
                               CPKGG& board)
    : m_layout(std::move(layout)),
      m_marketText(std::move(marketText)),
      m_match(match),
      m_board(board) {}

std::u16string CSelectPKGGDlg::Title() const {
    return m_match.homeName + u" vs " + m_match.awayName;
}

void CSelectPKGGDlg::Notify(TNotifyUI& msg) {
    WindowImplBase::Notify(msg);
    // The base handler has already run; an unreadable market text shows its error and closes at
    // once with kSelectionFailed, a code distinct from IDOK and IDCANCEL.
    if (msg.sType == u"windowinit") {
        std::u16string error;
        if (!FillPages(error)) {
            MessageBox(GetHWND(), error, u"提示", MB_ICONWARNING);
            Close(kSelectionFailed);
            return;
        }
        if (CControlUI* info = m_PaintManager.FindControl(u"lblMatchInfo")) {
            info->SetText(Title());
        }
        return;
    }
    // Both layouts share this map: the football buttons select pages 0 to 3 and the basketball
    // buttons reuse indices 0 to 2 of their own layout's tab.
    static const ClickMap<CSelectPKGGDlg> kClicks{
        {u"btnZQDXQ", [](CSelectPKGGDlg& d) { d.SelectPage(0); }},
        {u"btnZQSPF", [](CSelectPKGGDlg& d) { d.SelectPage(1); }},
        {u"btnZQBFP", [](CSelectPKGGDlg& d) { d.SelectPage(2); }},
        {u"btnZQRQP", [](CSelectPKGGDlg& d) { d.SelectPage(3); }},
        {u"btnLQDXF", [](CSelectPKGGDlg& d) { d.SelectPage(0); }},
        {u"btnLQDSS", [](CSelectPKGGDlg& d) { d.SelectPage(1); }},
        {u"btnLQRFP", [](CSelectPKGGDlg& d) { d.SelectPage(2); }},
        {u"btnConfirm", &CSelectPKGGDlg::Confirm},
        {u"btnCancel", [](CSelectPKGGDlg& d) { d.Close(IDCANCEL); }},
    };
    kClicks.Dispatch(*this, msg);
}

void CSelectPKGGDlg::SelectPage(int page) {
    if (auto* tab = dynamic_cast<CTabLayoutUI*>(m_PaintManager.FindControl(u"tabPK"))) {
        tab->SelectItem(page);
    }
}

// Buttons stay hidden until a Fill method gives them text; IsSelected ignores hidden options, so a
// market that was never filled cannot be picked.
void CSelectPKGGDlg::Show(std::u16string_view name, std::u16string_view text) {
    if (CControlUI* c = m_PaintManager.FindControl(name)) {
        c->SetText(text);
        c->SetVisible(true);
    }
}

bool CSelectPKGGDlg::IsSelected(std::u16string_view name) {
    auto* option = dynamic_cast<COptionUI*>(m_PaintManager.FindControl(name));
    return option != nullptr && option->IsVisible() && option->IsSelected();
}

bool CSelectPKGGDlg::FillPages(std::u16string& error) {
    const std::u16string_view text = m_marketText;
    // A reply shorter than two characters carries no status; one without the "1|" status carries
    // its error text after those two characters.
    if (text.size() < 2) {
        error = kNoDataText;
        return false;
    }
    if (!text.starts_with(u"1|")) {
        error = text.substr(2);
        return false;
    }
    Lines lines;
    std::size_t start = 0;
    for (std::size_t k = 0; k <= text.size(); ++k) {
        if (k == text.size() || text[k] == u'\n') {
            lines.push_back(text.substr(start, k - start));
            start = k + 1;
        }
    }
    if (lines.size() < 2) {
        error = kNoRecordsText;
        return false;
    }
    // Lines before the first line of this match are skipped, that first line is the match's own
    // line, and the first later line of another match ends the scan.
    const std::u16string prefix = m_match.matchId + u"|";
    bool met = false;
    std::size_t i = 1;
    while (i < lines.size()) {
        if (!lines[i].starts_with(prefix)) {
            if (met) {
                break;
            }
            ++i;
            continue;
        }
        if (!met) {
            met = true;  // the match's own line
            ++i;
            continue;
        }
        // A group: the adjacent lines of the same bet kind.
        const LineFields head = SplitLine(lines[i]);
        const std::u16string kindPrefix = prefix + std::u16string(head[1]) + u"|";
        std::size_t run = 1;
        while (i + run < lines.size() && lines[i + run].starts_with(kindPrefix)) {
            ++run;
        }
        const std::u16string_view kind = head[1];
        if (kind == u"0" && run == kTwoWayLines) {
            // The handicap group's lines are not read: its buttons are labelled from slots 1, 4
            // and 8 the match already holds.
            FillHandicap();
        } else if (kind == u"1" && run == kWinDrawLoseLines) {
            FillWinDrawLose(lines, i);
        } else if (kind == u"2" && run == kCorrectScoreLines) {
            FillCorrectScore(lines, i);
        } else if ((kind == u"3" || kind == u"6") && run == kTwoWayLines) {
            FillOverUnder(lines, i);
        } else if (kind == u"7" && run == kTwoWayLines) {
            FillOddEven(lines, i);
        }
        i += run;
    }
    // True even when no group was filled; the pages then keep all their buttons hidden.
    return true;
}

void CSelectPKGGDlg::FillHandicap() {
    const OddsSlots& slots = m_match.oddsSlots;
    // Needs both sides' displayed odds (4 and 8) and the line code (1); if any is missing, the
    // handicap buttons stay hidden.
    if (!slots.contains(4) || !slots.contains(8) || !slots.contains(1)) {
        return;
    }
    Show(u"btnRQPLeft", Format("%s (%s)", m_match.homeName, m_match.Slot(4)));
    Show(u"btnRQPRight", Format("%s (%s)", m_match.awayName, m_match.Slot(8)));
    const std::u16string code = m_match.Slot(1);
    Show(u"lblRQP", m_match.sportCode == kBasketball ? BasketballHandicapText(code)
                                                     : FootballHandicapText(code));
}

void CSelectPKGGDlg::FillWinDrawLose(const Lines& lines, std::size_t first) {
    OddsSlots& slots = m_match.oddsSlots;
    for (std::size_t k = 0; k < kWinDrawLoseLines; ++k) {
        // Fields: f[3] bet item id, f[4] selection code, f[5] net odds. Lines under ten fields or
        // with other codes are skipped. Each outcome writes three slots from its base: item id,
        // item+1 displayed, item+2 net; a draw fills 12, 13 and 14.
        const LineFields f = SplitLine(lines[first + k]);
        if (f.size() < 10) {
            continue;
        }
        int item = 0;
        std::u16string_view button;
        std::u16string label;
        if (f[4] == u"1") {
            item = 9;
            button = u"btnSPFWin";
            label = m_match.homeName + u" 胜";
        } else if (f[4] == u"2") {
            item = 12;
            button = u"btnSPFDraw";
            label = u"和局";
        } else if (f[4] == u"4") {
            item = 15;
            button = u"btnSPFLose";
            label = m_match.awayName + u" 胜";
        } else {
            continue;
        }
        // Slots already filled keep their values: the pick reads the slots.
        slots.emplace(item, f[3]);
        slots.emplace(item + 2, f[5]);
        slots.emplace(item + 1, DisplayedOdds(f[5]));
        // The label reads the slot, so it shows an earlier kept value rather than this line's odds
        // when one existed.
        Show(button, Format("%s (%s)", label, m_match.Slot(item + 1)));
    }
}

void CSelectPKGGDlg::FillCorrectScore(const Lines& lines, std::size_t first) {
    for (std::size_t k = 0; k < kCorrectScoreLines; ++k) {
        const LineFields f = SplitLine(lines[first + k]);
        // Lines of another kind or under six fields are skipped, as is a code with no OptionUI
        // control in this layout or no score text.
        if (f.size() < 6 || f[1] != u"2") {
            continue;
        }
        const std::u16string code(f[4]);
        CControlUI* option = m_PaintManager.FindControl(u"OptionUI" + code);
        std::u16string score;
        if (option == nullptr || !CorrectScoreText(code, score)) {
            continue;
        }
        const std::u16string shown = DisplayedOdds(f[5]);
        option->SetText(Format("%s (%s)", score, shown));
        // BuildPick finds this option's m_scores entry through the code kept as user data; unlike
        // the match slots, an entry is replaced on refill.
        option->SetUserData(code);
        option->SetVisible(true);
        m_scores[code] = {{kScoreItem, std::u16string(f[3])},
                          {kScoreNet, std::u16string(f[5])},
                          {kScoreShown, shown}};
    }
}

void CSelectPKGGDlg::FillOverUnder(const Lines& lines, std::size_t first) {
    const LineFields a = SplitLine(lines[first]);
    const LineFields b = SplitLine(lines[first + 1]);
    if (a.size() < 10 || b.size() < 10) {
        return;
    }
    // A selection code starting with '-' marks the under line, so the two lines may come in either
    // order; x is over, y under.
    const bool aIsOver = !a[4].starts_with(u'-');
    const LineFields& x = aIsOver ? a : b;
    const LineFields& y = aIsOver ? b : a;
    TwoWayOdds odds = AdjustTwoWay(x[5], y[5], x[6]);
    OddsSlots& slots = m_match.oddsSlots;
    // Over fills 18 to 21 and under 22 to 25 (selection, item id, net, displayed); kinds 3 and 6
    // share these slots, and emplace keeps whichever was written first.
    slots.emplace(18, x[4]);
    slots.emplace(19, x[3]);
    slots.emplace(20, std::move(odds.xNet));
    slots.emplace(21, std::move(odds.xShown));
    slots.emplace(22, y[4]);
    slots.emplace(23, y[3]);
    slots.emplace(24, std::move(odds.yNet));
    slots.emplace(25, std::move(odds.yShown));
    const std::u16string line = LineText(m_match.Slot(18), false);
    Show(u"btnDXQLeft", Format("%s 大 (%s)", line, m_match.Slot(21)));
    Show(u"btnDXQRight", Format("%s 小 (%s)", line, m_match.Slot(25)));
}

void CSelectPKGGDlg::FillOddEven(const Lines& lines, std::size_t first) {
    const LineFields a = SplitLine(lines[first]);
    const LineFields b = SplitLine(lines[first + 1]);
    if (a.size() < 10 || b.size() < 10) {
        return;
    }
    // Selection code "1" marks the odd line; odd fills 26 to 28 and even 29 to 31, each as item
    // id, net odds, displayed odds.
    const bool aIsOdd = a[4] == u"1";
    const LineFields& odd = aIsOdd ? a : b;
    const LineFields& even = aIsOdd ? b : a;
    OddsSlots& slots = m_match.oddsSlots;
    slots.emplace(26, odd[3]);
    slots.emplace(27, odd[5]);
    slots.emplace(28, DisplayedOdds(odd[5]));
    slots.emplace(29, even[3]);
    slots.emplace(30, even[5]);
    slots.emplace(31, DisplayedOdds(even[5]));
    Show(u"btnDSSLeft", Format("单数 (%s)", m_match.Slot(28)));
    Show(u"btnDSSRight", Format("双数 (%s)", m_match.Slot(31)));
}

std::optional<BetCardEntry> CSelectPKGGDlg::BuildPick(bool& warn) {
    warn = false;
    auto* tab = dynamic_cast<CTabLayoutUI*>(m_PaintManager.FindControl(u"tabPK"));
    // The shown tab page decides the market: its name, not the sport code, chooses the kind and
    // the handicap wording. Each fromSlots call passes item, displayed and net slots in that
    // order, matching what the Fill methods wrote.
    CControlUI* page = tab != nullptr ? tab->GetItemAt(tab->GetCurSel()) : nullptr;
    if (page == nullptr) {
        return std::nullopt;
    }
    const std::u16string name = page->GetName();
    BetCardEntry pick;
    pick.matchId = m_match.matchId;
    pick.sportCode = m_match.sportCode;
    pick.matchTitle = Title();
    // Fills the pick from slots: selection value, bet item id, displayed odds, net odds.
    const auto fromSlots = [&](std::u16string kind, std::u16string value, std::u16string text,
                               int item, int shown, int net) {
        pick.betKind = std::move(kind);
        pick.selectionValue = std::move(value);
        pick.selectionText = std::move(text);
        pick.betItemId = m_match.Slot(item);
        pick.displayedOdds = m_match.Slot(shown);
        pick.netOdds = m_match.Slot(net);
        return std::optional<BetCardEntry>(pick);
    };
    if (name == u"horizontalLayoutContainerRQP" || name == u"horizontalLayoutContainerRFP") {
        const auto words = [&](int slot) {
            const std::u16string code = m_match.Slot(slot);
            return name == u"horizontalLayoutContainerRFP" ? BasketballHandicapText(code)
                                                           : FootballHandicapText(code);
        };
        // Left takes line code 1, item 2, displayed 4, net 3; right takes 5, 6, 8 and 7.
        if (IsSelected(u"btnRQPLeft")) {
            return fromSlots(u"0", m_match.Slot(1), Format("%s (%s)", m_match.homeName, words(1)),
                             2, 4, 3);
        }
        if (IsSelected(u"btnRQPRight")) {
            return fromSlots(u"0", m_match.Slot(5), Format("%s (%s)", m_match.awayName, words(5)),
                             6, 8, 7);
        }
    } else if (name == u"horizontalLayoutContainerSPF") {
        if (IsSelected(u"btnSPFWin")) {
            // Selection values 1, 2 and 4 are the codes FillWinDrawLose matched to these buttons.
            return fromSlots(u"1", u"1", u"主队(左选项)胜", 9, 10, 11);
        }
        if (IsSelected(u"btnSPFDraw")) {
            return fromSlots(u"1", u"2", u"主队(左选项)平", 12, 13, 14);
        }
        if (IsSelected(u"btnSPFLose")) {
            return fromSlots(u"1", u"4", u"主队(左选项)负", 15, 16, 17);
        }
    } else if (name == u"horizontalLayoutContainerBFP") {
        // Codes 1 to 26 match the 26 correct-score lines; the first visible selected option is
        // taken.
        for (int code = 1; code <= 26; ++code) {
            auto* option =
                dynamic_cast<COptionUI*>(m_PaintManager.FindControl(Format("OptionUI%d", code)));
            if (option == nullptr || !option->IsVisible() || !option->IsSelected()) {
                continue;
            }
            const std::u16string value = option->GetUserData();
            const auto it = m_scores.find(value);
            if (it == m_scores.end() || !it->second.contains(kScoreItem) ||
                !it->second.contains(kScoreNet) || !it->second.contains(kScoreShown)) {
                return std::nullopt;  // nothing to pick, and nothing to say
            }
            std::u16string score;
            CorrectScoreText(value, score);
            pick.betKind = u"2";
            pick.selectionValue = value;
            pick.selectionText = score;
            pick.betItemId = it->second[kScoreItem];
            pick.displayedOdds = it->second[kScoreShown];
            pick.netOdds = it->second[kScoreNet];
            return pick;
        }
    } else if (name == u"horizontalLayoutContainerDXQ" || name == u"horizontalLayoutContainerDXF") {
        // The DXF page is kind 6 and DXQ kind 3; both read slots 18 to 25.
        const std::u16string kind = name == u"horizontalLayoutContainerDXF" ? u"6" : u"3";
        const std::u16string line = LineText(m_match.Slot(18), false);
        if (IsSelected(u"btnDXQLeft")) {
            return fromSlots(kind, m_match.Slot(18), line + u" 大", 19, 21, 20);
        }
        if (IsSelected(u"btnDXQRight")) {
            return fromSlots(kind, m_match.Slot(22), line + u" 小", 23, 25, 24);
        }
    } else if (name == u"horizontalLayoutContainerDSS") {
        if (IsSelected(u"btnDSSLeft")) {
            return fromSlots(u"7", u"1", u"单数", 26, 28, 27);
        }
        if (IsSelected(u"btnDSSRight")) {
            return fromSlots(u"7", u"2", u"双数", 29, 31, 30);
        }
    } else {
        return std::nullopt;  // a page of another name makes no pick
    }
    // Reached when a known page has none of its buttons selected, so Confirm asks the user to
    // choose.
    warn = true;
    return std::nullopt;
}

void CSelectPKGGDlg::Confirm() {
    bool warn = false;
    const std::optional<BetCardEntry> pick = BuildPick(warn);
    // No pick without warn (an unknown page or an incomplete score entry) returns silently and
    // leaves the dialog open.
    if (!pick) {
        if (warn) {
            MessageBox(GetHWND(), u"请选择投注内容", u"提示", MB_ICONWARNING);
        }
        return;
    }
    // The board tells the user itself when it refuses the pick.
    m_board.AddToBetCard(*pick);
    // The close follows AddToBetCard whatever the board did with the pick.
    Close(IDOK);
}

}  // namespace ludora
