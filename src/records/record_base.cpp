// What the ten record lists share: the query, the frame of every reply, the clock and the
// places of the lists in the dialog.
#include <ctime>
#include <utility>

#include "access/request.h"
#include "net/protocol.h"
#include "records/record_dates.h"
#include "records/record_lists.h"
#include "ui/message_box.h"

namespace ludora {

namespace {

// A function-local static, so it exists before its first use. It stays empty until SetRecordsClock
// gives it a function.
std::function<std::int64_t()>& RecordsClock() {
    static std::function<std::int64_t()> clock;
    return clock;
}

}  // namespace

// With no clock set, this is the wall-clock time in seconds. A test can set a fixed clock and set
// an empty one to go back.
std::int64_t RecordsNow() {
    if (const auto& clock = RecordsClock()) {
        return clock();
    }
    return static_cast<std::int64_t>(std::time(nullptr));
}

void SetRecordsClock(std::function<std::int64_t()> now) {
    RecordsClock() = std::move(now);
}

// Positive amounts get the profit colour, negative the loss colour and zero the quiet colour. NaN
// also gets the quiet colour, since both comparisons are false.
DWORD MoneyColor(double amount) {
    return amount > 0 ? kProfitColor : amount < 0 ? kLossColor : kQuietColor;
}

// m_settled is 1 for settled kinds and 0 otherwise; Query adds the date range only when it is 1.
CBRBase::CBRBase(BetRecordList kind) : m_settled(IsSettledList(kind) ? 1 : 0), m_kind(kind) {}

// The request prefix is built here from the login and this list's kind, so Setup has to run before
// Query.
void CBRBase::Setup(const RecordListSetup& setup) {
    m_hOwner = setup.owner;
    m_pList = setup.list;
    m_pSum = setup.summary;
    m_pFrom = setup.from;
    m_pTo = setup.to;
    m_queryPrefix = BetRecordListRequest(setup.user, m_kind);
}

void CBRBase::Query() {
    if (m_pList != nullptr) {
        m_pList->RemoveAll();
    }
    // Rows and details are cleared first, so a refused or failed reply leaves an empty page.
    m_rows.Clear();
    ClearDetails();
    // The summary goes with the rows it counted: a query that then fails leaves both empty,
    // never an old sum over an emptied list when the user comes back to it.
    m_summary.clear();
    if (m_pSum != nullptr) {
        m_pSum->SetText(u"");
    }
    std::u16string url = m_queryPrefix;
    if (m_settled != 0) {
        if (m_pFrom == nullptr || m_pTo == nullptr) {
            return;
        }
        const auto range = QueryRange(m_pFrom->GetTime(), m_pTo->GetTime());
        if (!range) {
            MessageBox(m_hOwner, kRangeTooLongText, u"提示", MB_ICONEXCLAMATION);
            return;
        }
        // A settled list appends the range as start|end: start "S" and end "E" add "S|E".
        url += range->start + u"|" + range->end;
    }
    const Reply reply = RunUnderWait(m_hOwner, ServerRequest(url));
    if (reply.Completed()) {
        // The time is stamped only on a completed reply; a failed request leaves the last query
        // time unchanged.
        m_lastQuery = RecordsNow();
        std::u16string error;
        // A reply with no records gives an empty page without a message; every other parse error
        // is shown.
        if (ParseReply(reply.Text(), error) == 0 && !error.starts_with(kNoRecordsText)) {
            MessageBox(m_hOwner, error, u"提示", MB_ICONEXCLAMATION);
        }
    } else if (reply.Failed()) {
        ShowNetworkFailure(m_hOwner, reply);
    }
}

// Handles the frame shared by every list: the length and status checks and the split into lines.
// `walk` then fills the rows from every line, the status line included, and returns the summary
// text.
int CBRBase::ParseFrame(const std::u16string& reply, std::u16string& error, const LineWalk& walk) {
    // A reply replaces the rows there were.
    if (m_pList != nullptr && m_pList->GetDataProvider() == &m_rows) {
        m_pList->RemoveAll();
    }
    m_rows.Clear();
    if (reply.size() < 2) {
        error = kNoDataText;
        return 0;
    }
    if (!reply.starts_with(u"1|")) {
        error = reply.substr(2);
        return 0;
    }
    const ReplyFields split = Split(std::u16string_view(reply), u'\n');
    if (split.size() < 2) {
        error = kNoRecordsText;
        return 0;
    }
    std::vector<std::u16string_view> lines(split.begin(), split.end());
    std::u16string summary = walk(lines);
    // Amounts so large that their total is no number: the reply is no record list, and
    // nothing of it is shown.
    if (summary.find(u"inf") != std::u16string::npos ||
        summary.find(u"nan") != std::u16string::npos) {
        if (m_pList != nullptr) {
            m_pList->RemoveAll();
        }
        m_rows.Clear();
        ClearDetails();
        error = kBadFormatText;
        return 0;
    }
    m_summary = std::move(summary);
    // The list is pointed at the store only when `walk` added rows.
    if (m_pList != nullptr && !m_rows.Empty()) {
        m_pList->SetDataProvider(&m_rows);
    }
    if (m_pSum != nullptr) {
        m_pSum->SetText(m_summary);
    }
    return 1;
}

// Text i goes to column i. The row is returned so the caller can colour its cells.
CListRows::Row* CBRBase::AddTextRow(std::initializer_list<std::u16string> texts) {
    m_rows.SetLayout({});
    CListRows::Row& row = m_rows.AddRow();
    int column = 0;
    for (const std::u16string& text : texts) {
        row.SetText(column++, text);
    }
    return &row;
}

// The order fixes the page numbers: the dialog's m_lists follows it, and index 8 is the unsettled
// opened markets, which matches kOpenedMarketsPage. Each entry holds the tab button, the list
// control and the list's factory.
const std::array<RecordListPlace, 10>& RecordListPlaces() {
    static const std::array<RecordListPlace, 10> places{{
        {u"btnWJDS", u"listWJDS", [] { return std::make_unique<CBRWJDS>(); }},
        {u"btnYJDS", u"listYJDS", [] { return std::make_unique<CBRYJDS>(); }},
        {u"btnWJGG", u"listWJGG", [] { return std::make_unique<CBRWJGG>(); }},
        {u"btnYJGG", u"listYJGG", [] { return std::make_unique<CBRYJGG>(); }},
        {u"btnWJGJ", u"listWJGJ", [] { return std::make_unique<CBRWJGJ>(); }},
        {u"btnYJGJ", u"listYJGJ", [] { return std::make_unique<CBRYJGJ>(); }},
        {u"btnWJWSP", u"listWJWSP", [] { return std::make_unique<CBRWJWSP>(); }},
        {u"btnYJWSP", u"listYJWSP", [] { return std::make_unique<CBRYJWSP>(); }},
        {u"btnWJKP", u"listWJKP", [] { return std::make_unique<CBRWJKP>(); }},
        {u"btnYJKP", u"listYJKP", [] { return std::make_unique<CBRYJKP>(); }},
    }};
    return places;
}

}  // namespace ludora
