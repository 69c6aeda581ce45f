/*
 * Lets a user open a market: pick a bet kind page, an event and a match, tick outcomes, type odds
 * for each and a stake, then send them in one request. m_currentKind selects the page and indexes
 * the per-kind tables m_events, m_outcomes and m_selectedMatch, so it must be set before any load
 * or fill for a page. Each page's controls share a name prefix with the page suffix, such as
 * "comboEventsDXQ". Odds typed by the user are checked in millionths, an exact integer form,
 * against the suggested odds kept in each row's edit.
 */
#include "betentry/open_bet_dlg.h"

#include <cstdint>
#include <optional>

#include "access/placed_bets.h"
#include "access/request.h"
#include "base/text.h"
#include "domain/bet_text.h"
#include "domain/dates.h"
#include "domain/validation.h"
#include "net/protocol.h"
#include "net/request_catalogue.h"
#include "net/user_context.h"
#include "ui/message_box.h"
#include "ui/notify_map.h"

namespace ludora {

namespace {

constexpr std::u16string_view kPromptCaption = u"提示";
constexpr std::u16string_view kOddLine = u"OddLine";
constexpr int kComboItemHeight = 30;

// One page of "tabList": its bet kind, the suffix of its control names and how the suggested
// odds are written in its edits.
struct Page {
    // The bet kind as the server numbers it. The position of the entry in kPages is the index of
    // its tab in "tabList".
    int kind;
    const char16_t* suffix;
    const char* oddsFormat;
};
constexpr Page kPages[] = {
    {1, u"SPF", "%.2f"}, {3, u"DXQ", "%.1f"}, {2, u"BFP", "%.0f"},
    {6, u"DXF", "%.2f"}, {7, u"DSS", "%.1f"},
};

// An unknown kind falls back to index 0, the win/draw/lose page.
int PageIndex(int kind) {
    for (int i = 0; i < static_cast<int>(std::size(kPages)); ++i) {
        if (kPages[i].kind == kind) {
            return i;
        }
    }
    return 0;
}
const Page& PageOf(int kind) {
    return kPages[PageIndex(kind)];
}

// Decimal texts in millionths, exactly as written: an optional sign, digits, and a fraction
// whose digits past the sixth are dropped; no digits read as 0. Integer parts beyond nine
// digits saturate, which no limit below reaches.
std::int64_t Millionths(std::u16string_view text) {
    // Only spaces and tabs are skipped before the sign.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    constexpr std::int64_t kMaxWhole = 1'000'000'000;
    std::int64_t whole = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Once the whole part reaches kMaxWhole it stays there, so the multiplication below cannot
        // overflow.
        whole = whole >= kMaxWhole ? kMaxWhole : whole * 10 + (text[i] - u'0');
    }
    std::int64_t fraction = 0;
    // The first fraction digit is worth 100000 millionths, and each further digit a tenth of that.
    // After six digits unit reaches 0, so later digits add nothing. For "1.925": whole 1, fraction
    // 900000 + 20000 + 5000, so the value is 1925000.
    std::int64_t unit = 100'000;
    if (i < text.size() && text[i] == u'.') {
        for (++i; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            fraction += (text[i] - u'0') * unit;
            unit /= 10;
        }
    }
    const std::int64_t value = std::min(whole, kMaxWhole) * 1'000'000 + fraction;
    return negative ? -value : value;
}

// The value 1.0 in millionths.
constexpr std::int64_t kOne = 1'000'000;

// The status rules of both list replies: "1|" and at least one record line.
bool SplitListReply(std::u16string_view reply, std::vector<std::u16string_view>& lines,
                    std::u16string& error) {
    // A reply shorter than the status prefix counts as no data.
    if (reply.size() < 2) {
        error = kNoDataText;
        return false;
    }
    if (reply.substr(0, 2) != u"1|") {
        // Any status other than "1|" is a refusal, and the text after the first two characters is
        // the server's own message.
        error = reply.substr(2);
        return false;
    }
    lines.clear();
    std::size_t start = 0;
    // Each '\n' ends a line, and the text after the last one is a line too. A reply ending in '\n'
    // therefore has an empty last line, and "1|" alone has only the status line.
    for (std::size_t k = 0; k <= reply.size(); ++k) {
        if (k == reply.size() || reply[k] == u'\n') {
            lines.push_back(reply.substr(start, k - start));
            start = k + 1;
        }
    }
    if (lines.size() < 2) {
        error = kNoRecordsText;
        return false;
    }
    return true;
}

// Searches only the direct children of `parent`. A null parent gives nullptr.
CControlUI* FirstOfClass(CControlUI* parent, std::u16string_view className) {
    const int n = parent != nullptr ? parent->GetChildCount() : 0;
    for (int i = 0; i < n; ++i) {
        CControlUI* child = parent->GetChildAt(i);
        if (child->GetClass() == className) {
            return child;
        }
    }
    return nullptr;
}

// The outcome row of a check box, or nullptr when it sits in none.
CControlUI* RowOf(CControlUI* check) {
    CControlUI* row = check != nullptr ? check->GetParent() : nullptr;
    return row != nullptr && row->GetUserData() == kOddLine ? row : nullptr;
}

// Depth-first over all descendants of `root`, not `root` itself. `root` must not be null.
void CollectOfClass(CControlUI* root, std::u16string_view className,
                    std::vector<CControlUI*>& out) {
    const int n = root->GetChildCount();
    for (int i = 0; i < n; ++i) {
        CControlUI* child = root->GetChildAt(i);
        if (child->GetClass() == className) {
            out.push_back(child);
        }
        CollectOfClass(child, className, out);
    }
}

// Outcome rows are recognised by their "OddLine" user data and must also be horizontal layouts.
void CollectRows(CControlUI* root, std::vector<CControlUI*>& out) {
    const int n = root->GetChildCount();
    for (int i = 0; i < n; ++i) {
        CControlUI* child = root->GetChildAt(i);
        if (child->GetUserData() == kOddLine &&
            child->GetInterface(u"HorizontalLayout") != nullptr) {
            out.push_back(child);
        }
        CollectRows(child, out);
    }
}

// The name of the check box an outcome goes to on the page of `kind`.
std::u16string CheckName(int kind, std::u16string_view selection) {
    // Win/draw/lose and correct-score check boxes are named after the selection itself. Over/under
    // and handicap-style pages have two boxes, chosen by a leading "-". The odd/even page uses a
    // leading "1".
    switch (kind) {
        case 1:
            return u"optionSPF" + std::u16string(selection);
        case 2:
            return u"optionBFP" + std::u16string(selection);
        case 3:
            return selection.starts_with(u"-") ? u"optionDXQ2" : u"optionDXQ1";
        case 6:
            return selection.starts_with(u"-") ? u"optionDXF2" : u"optionDXF1";
        case 7:
            return selection.starts_with(u"1") ? u"optionDSS1" : u"optionDSS2";
        default:
            return {};
    }
}

// Win/draw/lose check boxes are named by their outcome bit set.
int SpfCode(const CControlUI* check) {
    // "optionSPF3" gives 3. Other names give 0, as does a suffix with no leading digits.
    const std::u16string name = check->GetName();
    constexpr std::u16string_view kPrefix = u"optionSPF";
    return name.starts_with(kPrefix) ? ToInt(std::u16string_view(name).substr(kPrefix.size())) : 0;
}

void SetRowEditEnabled(CControlUI* check, bool enabled) {
    if (CControlUI* edit = FirstOfClass(RowOf(check), u"EditUI")) {
        edit->SetEnabled(enabled);
    }
}

}  // namespace

// Returns the refusal text for the odds typed on one outcome, or an empty string when they pass.
// Correct-score odds may have at most one decimal and must be at least 1.1; other kinds allow two
// decimals and a minimum of 1.01. The pattern also accepts a trailing point, such as "5.".
std::u16string CheckOfferedOdds(int kind, std::u16string_view entered,
                                std::u16string_view suggestedNet, int stake) {
    const bool correctScore = kind == 2;
    if (correctScore) {
        if (!Matches(u"(^\\d+$)|(^\\d+\\.\\d{0,1}$)", entered)) {
            return u"请输入正确的赔率(最多一位小数)！";
        }
    } else if (!Matches(u"(^\\d+$)|(^\\d+\\.\\d{0,2}$)", entered)) {
        return u"请输入正确的赔率(最多两位小数)！";
    }
    const std::int64_t odds = Millionths(entered);
    if (correctScore && odds < 1'100'000) {
        return u"赔率不能小于1.1！";
    }
    if (!correctScore && odds < 1'010'000) {
        return u"赔率不能小于1.01！";
    }
    // The server's suggested odds are net, without the returned stake, so the typed gross odds
    // lose 1.0 before the comparison.
    const std::int64_t net = odds - kOne;
    const std::int64_t suggested = Millionths(suggestedNet);
    const std::int64_t difference = net > suggested ? net - suggested : suggested - net;
    // Refuses a net differing by more than 20% of the suggestion. With suggested "0.85" (850000),
    // typing "2.05" gives net 1050000 and difference 200000; 1000000 exceeds 850000, so it is
    // refused. Typing "1.95" gives difference 100000, and 500000 passes. A suggestion of 0 refuses
    // every entry, since net is then at least 10000.
    if (net < 0 || suggested < 0 || difference * 5 > suggested) {
        return u"赔率上下浮动不能超过建议赔率的20%！";
    }
    // The stake must be at least ten times each net odds. With net 0.95 a stake of 9 is refused
    // (9500000 > 9000000) and a stake of 10 passes.
    if (net * 10 > static_cast<std::int64_t>(stake) * kOne) {
        return u"开盘彩金不能低于任意一个赔率减1乘以10！";
    }
    return {};
}

// Net odds in thousandths as seven digits: "1.95" gives (1950000 - 1000000) / 1000 = 950, which
// becomes "0000950". Digits past the third decimal are dropped by the integer division.
std::u16string OfferedOddsCode(std::u16string_view entered) {
    const std::int64_t thousandths = (Millionths(entered) - kOne) / 1000;
    return Format("%07lld", static_cast<long long>(thousandths));
}

COpenBetDlg::COpenBetDlg() : m_strXml(u"UIOpenBet.xml") {}

CControlUI* COpenBetDlg::PageControl(const char16_t* prefix) {
    return m_PaintManager.FindControl(std::u16string(prefix) + PageOf(m_currentKind).suffix);
}

CContainerUI* COpenBetDlg::PageContainer() {
    return dynamic_cast<CContainerUI*>(PageControl(u"containerOptions"));
}

void COpenBetDlg::Notify(TNotifyUI& msg) {
    // The base class handles every message first. "windowinit" then loads the events of the
    // current kind.
    WindowImplBase::Notify(msg);
    if (msg.sType == u"windowinit") {
        LoadEvents();
        return;
    }
    if (msg.pSender == nullptr) {
        return;
    }
    const std::u16string_view senderClass = msg.pSender->GetClass();
    // A combo selection fills the match list of that event. A list selection asks the server for
    // that match's outcomes.
    if (msg.sType == u"itemselect") {
        if (senderClass == u"ComboUI") {
            FillMatches(static_cast<CComboUI*>(msg.pSender)->GetCurSel());
        } else if (senderClass == u"ListUI") {
            LoadOutcomes(msg.pSender);
        }
        return;
    }
    if (msg.sType == u"selectchanged") {
        if (senderClass == u"CheckBoxUI") {
            OnCheckChanged(msg.pSender);
        }
        return;
    }
    static const ClickMap<COpenBetDlg> kClicks{
        {u"btnSPF", [](COpenBetDlg& d) { d.ShowPage(1); }},
        {u"btnDXQ", [](COpenBetDlg& d) { d.ShowPage(3); }},
        {u"btnBFP", [](COpenBetDlg& d) { d.ShowPage(2); }},
        {u"btnDXF", [](COpenBetDlg& d) { d.ShowPage(6); }},
        {u"btnDSS", [](COpenBetDlg& d) { d.ShowPage(7); }},
        {u"btnConfirm", &COpenBetDlg::Confirm},
        {u"btnCancel", [](COpenBetDlg& d) { d.Close(IDCANCEL); }},
    };
    kClicks.Dispatch(*this, msg);
}

// Events are requested only while the page's combo is empty. A page that loaded once keeps its
// lists when the user comes back, and a page whose load failed asks again.
void COpenBetDlg::ShowPage(int kind) {
    m_currentKind = kind;
    if (auto* tabs = dynamic_cast<CTabLayoutUI*>(m_PaintManager.FindControl(u"tabList"))) {
        tabs->SelectItem(PageIndex(kind));
    }
    auto* combo = dynamic_cast<CComboUI*>(PageControl(u"comboEvents"));
    if (combo != nullptr && combo->GetCount() == 0) {
        LoadEvents();
    }
}

bool COpenBetDlg::ParseEvents(std::u16string_view reply, std::u16string& error) {
    std::vector<std::u16string_view> lines;
    if (!SplitListReply(reply, lines, error)) {
        return false;
    }
    // The previous list of this kind is cleared only after the status checks pass, so a refused
    // reply keeps it.
    std::vector<OpenEvent>& events = m_events[static_cast<std::size_t>(m_currentKind)];
    events.clear();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const ReplyFields f = Split(lines[i], u'|');
        // The fields read are the match id, the event name, the start date and time, and the two
        // team names. Lines with fewer than seven fields are skipped.
        if (f.size() < 7) {
            continue;
        }
        const DateAndTime start = DateAndTimeTexts(f[2]);
        OpenMatch match{f.Text(0), f.Text(1), start.date, start.time, f.Text(4), f.Text(5)};
        OpenEvent* event = nullptr;
        // Matches are grouped by event name, with events in the order they first appear in the
        // reply.
        for (OpenEvent& e : events) {
            if (e.name == f[1]) {
                event = &e;
                break;
            }
        }
        if (event == nullptr) {
            events.push_back(OpenEvent{f.Text(1), {}});
            event = &events.back();
        }
        event->matches.push_back(std::move(match));
    }
    return true;
}

bool COpenBetDlg::ParseOutcomes(std::u16string_view reply, std::u16string& error) {
    std::vector<std::u16string_view> lines;
    if (!SplitListReply(reply, lines, error)) {
        return false;
    }
    std::vector<OpenOutcome>& outcomes = m_outcomes[static_cast<std::size_t>(m_currentKind)];
    outcomes.clear();
    const std::u16string kind = Format("%d", m_currentKind);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const ReplyFields f = Split(lines[i], u'|');
        if (f.size() < 3) {
            continue;
        }
        std::u16string_view net = f[2];
        // Reply lines may end in "\r\n". Splitting on '\n' leaves the '\r' on the last field, and
        // it would otherwise stay in the odds text.
        if (net.ends_with(u'\r')) {
            net.remove_suffix(1);
        }
        outcomes.push_back(OpenOutcome{f.Text(0), f.Text(1), std::u16string(net),
                                       SelectionText(u"", kind, f[1], u"", u"")});
    }
    return true;
}

void COpenBetDlg::LoadEvents() {
    const UserContext& context = UserContext::Get();
    const Reply reply =
        RunUnderWait(GetHWND(), ServerRequest(OpenMarketMatchesRequest(
                                    {context.m_userName, context.m_password}, m_currentKind)));
    // On a completed reply the outcome rows are left as they are. Failed and cancelled requests
    // hide them, and only a failure shows a message.
    if (reply.Completed()) {
        std::u16string error;
        if (ParseEvents(reply.Text(), error)) {
            FillEventCombo();
        } else {
            MessageBox(GetHWND(), error, kPromptCaption, MB_ICONEXCLAMATION);
        }
        return;
    }
    if (reply.Failed()) {
        ShowNetworkFailure(GetHWND(), reply);
    }
    HideOutcomeRows();
}

void COpenBetDlg::FillEventCombo() {
    auto* combo = dynamic_cast<CComboUI*>(PageControl(u"comboEvents"));
    if (combo == nullptr) {
        return;
    }
    // Rebuilds the combo from the stored events of the current kind and selects the first event
    // when there is one.
    combo->RemoveAll();
    for (const OpenEvent& event : m_events[static_cast<std::size_t>(m_currentKind)]) {
        auto* item = new CListLabelElementUI;
        item->SetText(event.name);
        item->SetFixedHeight(kComboItemHeight);
        combo->Add(item);
    }
    if (combo->GetCount() > 0) {
        combo->SelectItem(0);
    }
}

void COpenBetDlg::FillMatches(int eventIndex) {
    const auto& events = m_events[static_cast<std::size_t>(m_currentKind)];
    if (eventIndex < 0 || static_cast<std::size_t>(eventIndex) >= events.size()) {
        return;
    }
    // The outcome rows of the previously chosen match are hidden before the match list is rebuilt.
    HideOutcomeRows();
    auto* list = dynamic_cast<CListUI*>(PageControl(u"list"));
    if (list == nullptr) {
        return;
    }
    list->RemoveAll();
    for (const OpenMatch& match : events[static_cast<std::size_t>(eventIndex)].matches) {
        auto* row = new CListTextElementUI;
        // Each row carries its match id in its user data, which LoadOutcomes sends to the server.
        row->SetUserData(match.matchId);
        list->Add(row);
        row->SetText(0, match.date);
        row->SetText(1, match.eventName);
        row->SetText(2, match.time);
        row->SetText(3, match.homeName + u" vs " + match.awayName);
    }
}

void COpenBetDlg::LoadOutcomes(CControlUI* sender) {
    // Rows are hidden first, so outcomes of the previous match never stay visible next to a new
    // reply.
    HideOutcomeRows();
    auto* list = dynamic_cast<CListUI*>(sender);
    CControlUI* row = list != nullptr ? list->GetItemAt(list->GetCurSel()) : nullptr;
    if (row == nullptr) {
        return;
    }
    const std::u16string matchId = row->GetUserData();
    const UserContext& context = UserContext::Get();
    const Reply reply =
        RunUnderWait(GetHWND(), ServerRequest(OpenMarketOutcomesRequest(
                                    {context.m_userName, context.m_password}, matchId)));
    if (reply.Completed()) {
        std::u16string error;
        if (ParseOutcomes(reply.Text(), error)) {
            // The match is recorded for its kind only once its outcomes have loaded, and Confirm
            // sends to that match.
            m_selectedMatch[static_cast<std::size_t>(m_currentKind)] = matchId;
            ShowOutcomeRows();
            return;
        }
        MessageBox(GetHWND(), error, kPromptCaption, MB_ICONEXCLAMATION);
    } else if (reply.Failed()) {
        ShowNetworkFailure(GetHWND(), reply);
    }
    HideOutcomeRows();
    // Nothing was loaded for the row: it is no longer the selection, so that clicking it
    // again asks once more instead of doing nothing.
    list->SelectItem(-1, false, false);
}

void COpenBetDlg::ShowOutcomeRows() {
    CContainerUI* container = PageContainer();
    if (container == nullptr) {
        return;
    }
    // Each page writes the suggested gross odds in its own precision, for example "%.2f" for
    // win/draw/lose.
    const char* format = PageOf(m_currentKind).oddsFormat;
    for (const OpenOutcome& outcome : m_outcomes[static_cast<std::size_t>(m_currentKind)]) {
        auto* check = dynamic_cast<CCheckBoxUI*>(
            container->FindSubControl(CheckName(m_currentKind, outcome.selection)));
        CControlUI* row = RowOf(check);
        if (row == nullptr) {
            continue;
        }
        row->SetVisible(true);
        CControlUI* edit = FirstOfClass(row, u"EditUI");
        if (edit == nullptr) {
            continue;
        }
        // Every row starts unticked with its edit disabled. OnCheckChanged enables the edit when
        // the box is ticked.
        check->SetCheck(false, false);
        check->SetText(outcome.selectionText);
        check->SetUserData(outcome.betItemId);
        edit->SetEnabled(false);
        // The edit shows the suggested net odds plus 1: a suggestion of "0.85" on the
        // win/draw/lose page shows "1.85". Its user data keeps the net text, which Confirm passes
        // to CheckOfferedOdds.
        edit->SetText(Format(format, ToDouble(outcome.suggestedNet) + 1.0));
        edit->SetUserData(outcome.suggestedNet);
    }
}

void COpenBetDlg::HideOutcomeRows() {
    CContainerUI* container = PageContainer();
    if (container == nullptr) {
        return;
    }
    std::vector<CControlUI*> rows;
    CollectRows(container, rows);
    for (CControlUI* row : rows) {
        row->SetVisible(false);
    }
}

// Ticking a box enables its row's odds edit, and unticking disables it.
void COpenBetDlg::OnCheckChanged(CControlUI* sender) {
    auto* check = dynamic_cast<CCheckBoxUI*>(sender);
    if (check == nullptr || RowOf(check) == nullptr) {
        return;
    }
    const bool ticked = check->GetCheck();
    SetRowEditEnabled(check, ticked);
    const int code = SpfCode(check);
    // Only ticking a win/draw/lose box, whose code is non-zero, goes further.
    if (!ticked || code == 0) {
        return;
    }
    // A win/draw/lose choice excludes every other choice that shares an outcome with it.
    CContainerUI* container = PageContainer();
    if (container == nullptr) {
        return;
    }
    std::vector<CControlUI*> checks;
    CollectOfClass(container, u"CheckBoxUI", checks);
    for (CControlUI* c : checks) {
        auto* other = static_cast<CCheckBoxUI*>(c);
        const int otherCode = SpfCode(other);
        // Codes are bit sets, so ticking code 3 unticks boxes whose codes share bit 1 or bit 2.
        // Unticked boxes also lose their enabled edit.
        if (other != check && (otherCode & code) != 0 && other->GetCheck()) {
            other->SetCheck(false, false);
            SetRowEditEnabled(other, false);
        }
    }
}

void COpenBetDlg::Confirm() {
    const UserContext& context = UserContext::Get();
    // Guests cannot open a market, and nothing is shown to them.
    if (context.IsGuest()) {
        return;
    }
    CControlUI* amount = m_PaintManager.FindControl(u"editAmount");
    // Only the digits typed count: a text that would be read as another amount (letters
    // after the digits, a fraction, more than an int holds) is refused like no stake at all.
    const std::optional<int> typed =
        amount != nullptr ? WholeAmount(amount->GetText()) : std::nullopt;
    if (!typed || *typed < 1) {
        MessageBox(GetHWND(), u"开盘彩金不能小于1！", kPromptCaption, MB_ICONERROR);
        return;
    }
    const int stake = *typed;
    CContainerUI* container = PageContainer();
    if (container == nullptr) {
        return;
    }
    std::vector<CControlUI*> checks;
    CollectOfClass(container, u"CheckBoxUI", checks);
    int count = 0;
    std::u16string ids;
    std::u16string codes;
    for (CControlUI* c : checks) {
        auto* check = static_cast<CCheckBoxUI*>(c);
        CControlUI* row = RowOf(check);
        // Only ticked boxes in visible outcome rows are sent. Rows hidden after a reload are
        // ignored even when their box is still ticked.
        if (!check->IsVisible() || !check->GetCheck() || row == nullptr || !row->IsVisible()) {
            continue;
        }
        CControlUI* edit = FirstOfClass(row, u"EditUI");
        const std::u16string entered = edit != nullptr ? edit->GetText() : std::u16string();
        const std::u16string suggested = edit != nullptr ? edit->GetUserData() : std::u16string();
        const std::u16string refusal = CheckOfferedOdds(m_currentKind, entered, suggested, stake);
        // The first refused outcome stops the whole request, with its message.
        if (!refusal.empty()) {
            MessageBox(GetHWND(), refusal, kPromptCaption, MB_ICONERROR);
            return;
        }
        // Bet item ids are sent as fixed ten-character fields, padded with leading zeros. A longer
        // id is sent unchanged.
        std::u16string id = check->GetUserData();
        if (id.size() < 10) {
            id.insert(0, 10 - id.size(), u'0');
        }
        // ids and codes are concatenated in the same order, ten and seven characters per outcome,
        // and count tells the server how many there are.
        ids += id;
        codes += OfferedOddsCode(entered);
        ++count;
    }
    const std::u16string& matchId = m_selectedMatch[static_cast<std::size_t>(m_currentKind)];
    // Without a ticked outcome or a match whose outcomes loaded, nothing is sent and no message is
    // shown.
    if (count == 0 || matchId.empty()) {
        return;
    }
    const Reply reply = RunUnderWait(
        GetHWND(), ServerRequest(OpenMarketRequest({context.m_userName, context.m_password},
                                                   matchId, count, stake, ids, codes)));
    if (!reply.Completed()) {
        // The market may have been opened before the connection broke (or the wait was
        // cancelled): the user looks at the unsettled opened markets before trying again.
        ShowUncertainBetFailure(GetHWND(), reply, BetRecordList::kUnsettledOpened);
        return;
    }
    const std::u16string text = reply.Text();
    if (text.empty()) {
        MessageBox(GetHWND(), kNoDataText, kPromptCaption, MB_ICONEXCLAMATION);
        return;
    }
    // A completed reply is "status|text". The text is shown whether the market was opened or
    // refused.
    const ReplyFields fields = Split(text, u'|');
    if (fields.size() < 2) {
        MessageBox(GetHWND(), kBadFormatText, kPromptCaption, MB_ICONEXCLAMATION);
        return;
    }
    if (fields[0] != u"1") {
        MessageBox(GetHWND(), fields[1], kPromptCaption, MB_ICONEXCLAMATION);
        return;
    }
    // The stake is frozen now: the main window fetches the balances again.
    AnnounceBetAccepted(GetOwner());
    MessageBox(GetHWND(), fields[1], kPromptCaption, MB_ICONINFORMATION);
    // kMarketOpened tells the opener that the market now exists.
    Close(kMarketOpened);
}

}  // namespace ludora
