/*
 * Runs the three-page results dialog. A page button shows its page and fills that page's list from
 * the server the first time only; the page's "Again" button empties the list and fills it again.
 * Query builds the request path from the user's credentials and, for the two dated pages, from
 * that page's pair of date pickers. It then hands the path, the field count and the page's row
 * builder to QueryList.
 */
#include "matchinfo/match_result_dlg.h"

#include <utility>

#include "base/text.h"
#include "domain/dates.h"
#include "matchinfo/list_query.h"
#include "net/request_catalogue.h"
#include "net/user_context.h"
#include "ui/header_sort.h"
#include "ui/message_box.h"
#include "ui/notify_map.h"

namespace ludora {

namespace {

struct PageControls {
    const char16_t* list;
    const char16_t* from;  // nullptr: the page has no dates
    const char16_t* to;
};

// Indexed by Page, so this order must match the enum and the tabs. Entry 1 is the forecast page:
// Query takes the forecast branch before any picker lookup, so its null names are never looked up.
constexpr PageControls kPages[] = {
    {u"listMR", u"dtFromMR", u"dtToMR"},
    {u"listFC", nullptr, nullptr},
    {u"listGJ", u"dtFromGJ", u"dtToGJ"},
};

constexpr long long kDaySeconds = 86400;
// A date range may span at most 30 whole days.
constexpr long long kLongestSpanDays = 31;

CalendarTime Calendar(const SYSTEMTIME& t) {
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

// Field 5 is the start time, shown as date and time in the first column of every page.
std::u16string StartText(const ReplyFields& r) {
    return DateTimeText(r[5], true);
}

// "受让" when the home side receives the handicap, then the handicap in words.
std::u16string ResultHandicap(const ReplyFields& r) {
    std::u16string text = r[7] == u"1" ? u"受让" : u"";
    return text + HandicapWords(r[6], r[8].starts_with(u"9"));
}

RowTexts ResultRow(const ReplyFields& r) {
    // A field 3 of "-1" marks a void match: the row shows 无效比赛 in place of the score.
    std::u16string score = r[3] == u"-1" ? u"无效比赛" : r.Text(3) + u":" + r.Text(4);
    return {StartText(r), r.Text(0), r.Text(1) + u" vs " + r.Text(2), std::move(score),
            ResultHandicap(r)};
}

RowTexts ForecastRow(const ReplyFields& r) {
    return {StartText(r), r.Text(0), r.Text(1) + u" vs " + r.Text(2)};
}

// Outright rows show field 9 with its carriage returns removed, and leave the last column empty.
RowTexts OutrightRow(const ReplyFields& r) {
    return {StartText(r), r.Text(0), r.Text(1), ReplaceAll(r[9], u"\r", u""), u""};
}

}  // namespace

// Each count covers the highest field its row builder reads: field 8 for results (ResultHandicap's
// "9" test) and field 9 for outright rows.
std::size_t MatchResultFields(CMatchResultDlg::Page page) {
    return page == CMatchResultDlg::kOutrightResults ? 10 : 9;
}

RowTexts MatchResultRow(CMatchResultDlg::Page page, const ReplyFields& record) {
    switch (page) {
        case CMatchResultDlg::kResults:
            return ResultRow(record);
        case CMatchResultDlg::kForecast:
            return ForecastRow(record);
        case CMatchResultDlg::kOutrightResults:
            // Breaking out sends kOutrightResults, and any value outside the enum, to OutrightRow
            // below.
            break;
    }
    return OutrightRow(record);
}

CMatchResultDlg::CMatchResultDlg() : m_strXml(u"UIMatchResult.xml") {}

void CMatchResultDlg::Notify(TNotifyUI& msg) {
    if (msg.sType == u"windowinit") {
        // Only the "from" pickers move back one day; the "to" pickers keep the time the layout
        // gives them.
        const SYSTEMTIME dayBefore = LocalTimeBefore(kDaySeconds);
        for (const char16_t* name : {u"dtFromMR", u"dtFromGJ"}) {
            if (auto* picker = dynamic_cast<CDateTimeUI*>(m_PaintManager.FindControl(name))) {
                picker->SetTime(dayBefore);
            }
        }
        // Only the results page is filled at start; the other two wait until they are first shown.
        Query(kResults);
    } else if (msg.sType == u"headerclick") {
        SortListByHeader(msg.pSender);
    } else {
        static const ClickMap<CMatchResultDlg> kClicks{
            {u"btnMatchResult", [](CMatchResultDlg& d) { d.ShowPage(kResults); }},
            {u"btnForcast", [](CMatchResultDlg& d) { d.ShowPage(kForecast); }},
            {u"btnGJZSResult", [](CMatchResultDlg& d) { d.ShowPage(kOutrightResults); }},
            {u"btnMatchResultAgain", [](CMatchResultDlg& d) { d.Query(kResults); }},
            {u"btnForcastAgain", [](CMatchResultDlg& d) { d.Query(kForecast); }},
            {u"btnGJZSResultAgain", [](CMatchResultDlg& d) { d.Query(kOutrightResults); }},
            {u"btnClose", [](CMatchResultDlg& d) { d.Close(IDOK); }},
        };
        kClicks.Dispatch(*this, msg);
    }
    // The base applies the DPI and centres.
    WindowImplBase::Notify(msg);
}

void CMatchResultDlg::ShowPage(Page page) {
    if (auto* tabs = dynamic_cast<CTabLayoutUI*>(m_PaintManager.FindControl(u"tabList"))) {
        // The Page value doubles as the tab index.
        tabs->SelectItem(page);
    }
    auto* list = dynamic_cast<CListUI*>(m_PaintManager.FindControl(kPages[page].list));
    // A list that already has rows is kept as it is when its page comes back.
    if (list != nullptr && list->GetCount() == 0) {
        Query(page);
    }
}

void CMatchResultDlg::Query(Page page) {
    const PageControls& controls = kPages[page];
    auto* list = dynamic_cast<CListUI*>(m_PaintManager.FindControl(controls.list));
    if (list == nullptr) {
        return;
    }
    // The list is emptied before the checks below, so a missing picker or a refused range leaves
    // it empty.
    list->RemoveAll();
    const UserContext& context = UserContext::Get();
    const Credentials user{context.m_userName, context.m_password};
    std::u16string path;
    if (page == kForecast) {
        path = MatchForecastRequest(user);
    } else {
        auto* fromPicker = dynamic_cast<CDateTimeUI*>(m_PaintManager.FindControl(controls.from));
        auto* toPicker = dynamic_cast<CDateTimeUI*>(m_PaintManager.FindControl(controls.to));
        if (fromPicker == nullptr || toPicker == nullptr) {
            return;
        }
        CalendarTime from = Calendar(fromPicker->GetTime());
        CalendarTime to = Calendar(toPicker->GetTime());
        // Whole days, truncated: 1 March 10:00 to 31 March 09:00 is 29 days 23 hours, read as 29.
        // Pickers set in reverse give a negative count, and the swap below makes the range run
        // forward.
        long long days = SecondsBetween(from, to) / kDaySeconds;
        if (days < 0) {
            std::swap(from, to);
            days = -days;
        }
        // Example: 1 March 00:00 to 1 April 00:00 is 31 days and is refused; one second less reads
        // as 30 and passes.
        if (days >= kLongestSpanDays) {
            MessageBox(GetHWND(), u"最多查询31天的记录", u"提示", MB_ICONEXCLAMATION);
            return;
        }
        // The range runs from the start of the earlier day to the end of the later one.
        const std::u16string start = DayStamps(from).start;
        const std::u16string end = DayStamps(to).end;
        path = page == kResults ? MatchResultsRequest(user, start, end)
                                : OutrightResultsRequest(user, start, end);
    }
    // The lambda copies page, so each record is read by the row builder of the page that asked for
    // it.
    QueryList(GetHWND(), list, path, MatchResultFields(page),
              [page](const ReplyFields& r) { return MatchResultRow(page, r); });
}

}  // namespace ludora
