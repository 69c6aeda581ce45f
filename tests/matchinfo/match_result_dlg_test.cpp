/*
 * Tests the match query dialog's three pages against a canned service: results, forecast and
 * outright results. The fixture answers the results key 4025 and the outright key 4040 before each
 * test, and Run shows the dialog modally with the test's actions. The tests cover how replies
 * become rows, querying each page once until asked again, the default range, the 31-day limit, how
 * refusals and network failures are told, and header sorting. A last test checks that the skin
 * layouts hold every control name the dialogs look up.
 */
#include "matchinfo/match_result_dlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "canned_service.h"
#include "domain/dates.h"
#include "matchinfo/list_query.h"
#include "ui/message_box_recorder.h"
#include "ui/modal_driver.h"
#include "ui/skin_check.h"

namespace ludora {
namespace {

using testing::CannedService;
using testing::RowTexts;
using Rows = std::vector<std::vector<std::u16string>>;

// 46368 is 2026-12-12 00:00 in the server's (and here the machine's) local time.
constexpr char kResults[] =
    "1|4\n"
    "英超|曼城|利物浦|2|1|46368.875|4|0|1\n"
    "西甲|皇马|巴萨|-1|-1|46368.5|3|1|1\n"
    "NBA|湖人|勇士|101|99|46367.5|4|1|9\n"
    "短行|只有|五个|字段|0";
constexpr char kForecast[] =
    "1|2\n英超|阿森纳|切尔西|0|0|46369.75|3|0|1\n德甲|拜仁|多特|0|0|46370.5|1|0|1";
// The trailing \r must not reach the last field. 阿根廷 lands in the fourth column and the fifth
// stays empty.
constexpr char kOutrights[] = "1|1\n世界杯|冠军|77|1|0|46360.5|2.5|0|0|阿根廷\r";

CListUI* List(WindowImplBase& dlg, const char16_t* name) {
    return dynamic_cast<CListUI*>(dlg.GetPaintManager().FindControl(name));
}

// Unlike the end-to-end helper, this one also sets the hour. The case table below shows that the
// request still spans whole days, 000000 to 235959.
void SetDate(WindowImplBase& dlg, const char16_t* name, int y, int m, int d, int hour = 9) {
    auto* picker = dynamic_cast<CDateTimeUI*>(dlg.GetPaintManager().FindControl(name));
    ASSERT_NE(picker, nullptr);
    SYSTEMTIME t;
    t.wYear = y;
    t.wMonth = m;
    t.wDay = d;
    t.wHour = hour;
    picker->SetTime(t);
}

class MatchResultTest : public ::testing::Test {
protected:
    MatchResultTest() {
        // The forecast page uses the same 4025 key, so the first test swaps in kForecast before
        // opening that page.
        m_service.Answer("4025", kResults);
        m_service.Answer("4040", kOutrights);
    }
    // Opens the dialog and runs `act` once it is shown; returns the close code.
    UINT Run(const std::function<void(WindowImplBase&)>& act) {
        testing::ModalDriver driver;
        driver.When(u"CMatchResultDlg", [&](WindowImplBase& dlg) {
            act(dlg);
            dlg.Close(IDCANCEL);
        });
        CMatchResultDlg dlg;
        return RunDialog(dlg, nullptr, u"赛事查询");
    }

    testing::MessageBoxRecorder m_boxes;
    CannedService m_service;
};

TEST_F(MatchResultTest, EveryPageShowsItsReplyAndIsQueriedOnceUntilAskedAgain) {
    Rows results, forecast, outrights;
    std::vector<std::string> sent;
    const UINT code = Run([&](WindowImplBase& dlg) {
        // The results page is queried as soon as the dialog opens, with the default range.
        results = RowTexts(List(dlg, u"listMR"), 5);
        testing::RunEventsFor(50);
        EXPECT_TRUE(testing::SaveWindowShot(dlg, testing::ShotPath("match-results.png")));

        m_service.Answer("4025", kForecast);
        ASSERT_TRUE(testing::ClickControl(dlg, u"btnForcast"));
        forecast = RowTexts(List(dlg, u"listFC"), 3);
        testing::RunEventsFor(50);
        EXPECT_TRUE(testing::SaveWindowShot(dlg, testing::ShotPath("match-forecast.png")));

        ASSERT_TRUE(testing::ClickControl(dlg, u"btnGJZSResult"));
        outrights = RowTexts(List(dlg, u"listGJ"), 5);
        testing::RunEventsFor(50);
        EXPECT_TRUE(testing::SaveWindowShot(dlg, testing::ShotPath("match-outright-results.png")));

        // Pages with rows are not asked again when shown; the query-again button asks.
        ASSERT_TRUE(testing::ClickControl(dlg, u"btnForcast"));
        ASSERT_TRUE(testing::ClickControl(dlg, u"btnMatchResult"));
        sent = m_service.Operations();
        ASSERT_TRUE(testing::ClickControl(dlg, u"btnMatchResult"));
        ASSERT_TRUE(testing::ClickControl(dlg, u"btnClose"));
    });
    EXPECT_EQ(code, static_cast<UINT>(IDOK));
    EXPECT_EQ(results,
              (Rows{{u"2026-12-12 21:00:00", u"英超", u"曼城 vs 利物浦", u"2:1", u"半球/一球"},
                    {u"2026-12-12 12:00:00", u"西甲", u"皇马 vs 巴萨", u"无效比赛", u"受让半球"},
                    {u"2026-12-11 12:00:00", u"NBA", u"湖人 vs 勇士", u"101:99", u"受让1.5"}}));
    EXPECT_EQ(forecast, (Rows{{u"2026-12-13 18:00:00", u"英超", u"阿森纳 vs 切尔西"},
                              {u"2026-12-14 12:00:00", u"德甲", u"拜仁 vs 多特"}}));
    EXPECT_EQ(outrights, (Rows{{u"2026-12-04 12:00:00", u"世界杯", u"冠军", u"阿根廷", u""}}));
    // The three requests are the opening results query, the forecast query and the outright query,
    // in that order.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].substr(0, 5), "4025|");
    // The forecast query sends -1 in both range fields instead of dates.
    EXPECT_EQ(sent[1], "4025|-1|-1");
    EXPECT_EQ(sent[2].substr(0, 5), "4040|");
    EXPECT_TRUE(m_boxes.Calls().empty());
}

TEST_F(MatchResultTest, TheFirstQueryRunsFromYesterdayToToday) {
    std::string first;
    Run([&](WindowImplBase&) { first = m_service.Operations().at(0); });
    // LocalTimeBefore(86400) is one day earlier. The range runs from yesterday's start stamp to
    // today's end stamp.
    const SYSTEMTIME now = LocalTimeBefore(0);
    const SYSTEMTIME yesterday = LocalTimeBefore(86400);
    const DayStampTexts to = DayStamps({now.wYear, now.wMonth, now.wDay});
    const DayStampTexts from = DayStamps({yesterday.wYear, yesterday.wMonth, yesterday.wDay});
    EXPECT_EQ(first, "4025|" + Utf16ToUtf8(from.start) + "|" + Utf16ToUtf8(to.end)) << first;
}

// January 1 to 31 is accepted while January 1 to February 1 is refused. Swapped ends produce the
// same request, so the dialog orders the two dates itself. A single day is allowed.
TEST_F(MatchResultTest, RangesOfThirtyOneDaysOrMoreAreRefusedInEitherOrder) {
    struct Case {
        int fromMonth, fromDay, toMonth, toDay;
        std::string sent;  // empty: refused
    } cases[] = {
        {1, 1, 1, 31, "4025|20260101000000|20260131235959"},
        {1, 31, 1, 1, "4025|20260101000000|20260131235959"},
        {1, 1, 2, 1, ""},
        {2, 1, 1, 1, ""},
        {3, 5, 3, 5, "4025|20260305000000|20260305235959"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> sent;
        Rows rows;
        m_boxes.Clear();
        Run([&](WindowImplBase& dlg) {
            SetDate(dlg, u"dtFromMR", 2026, c.fromMonth, c.fromDay);
            SetDate(dlg, u"dtToMR", 2026, c.toMonth, c.toDay);
            const std::size_t before = m_service.Operations().size();
            ASSERT_TRUE(testing::ClickControl(dlg, u"btnMatchResultAgain"));
            const auto all = m_service.Operations();
            // Slicing from before keeps only the request this click sent, not the one sent when
            // the dialog opened.
            sent.assign(all.begin() + static_cast<long>(before), all.end());
            rows = RowTexts(List(dlg, u"listMR"), 5);
        });
        if (c.sent.empty()) {
            EXPECT_TRUE(sent.empty()) << c.fromMonth << "/" << c.fromDay;
            EXPECT_TRUE(rows.empty());
            ASSERT_EQ(m_boxes.Calls().size(), 1u);
            EXPECT_EQ(m_boxes.Last().text, u"最多查询31天的记录");
            // Here the whole type is compared, not a masked icon, so the box carries no flags
            // besides the exclamation icon.
            EXPECT_EQ(m_boxes.Last().type, MB_ICONEXCLAMATION);
        } else {
            EXPECT_EQ(sent, std::vector<std::string>{c.sent});
            // A range that is sent gets the fixture's kResults, which yields three rows.
            EXPECT_EQ(rows.size(), 3u);
            EXPECT_TRUE(m_boxes.Calls().empty());
        }
    }
}

TEST_F(MatchResultTest, RefusedRepliesAndNetworkFailuresAreToldAndLeaveTheListEmpty) {
    struct Case {
        std::string reply;
        int status;
        std::u16string text;
        std::u16string caption;
        UINT icon;
    } cases[] = {
        {"0|查询太频繁", 200, u"查询太频繁", u"提示", MB_ICONEXCLAMATION},
        {"", 200, u"暂无数据!", u"提示", MB_ICONEXCLAMATION},
        {"x", 200, u"暂无数据!", u"提示", MB_ICONEXCLAMATION},
        {"1|0", 503, u"", u"网络连接失败", MB_ICONERROR},
    };
    for (const Case& c : cases) {
        m_service.Answer("4040", c.reply, c.status);
        m_boxes.Clear();
        // The seeded row means an empty result proves the list was read and found empty.
        Rows rows{{u"not filled"}};
        Run([&](WindowImplBase& dlg) {
            ASSERT_TRUE(testing::ClickControl(dlg, u"btnGJZSResult"));
            rows = RowTexts(List(dlg, u"listGJ"), 5);
        });
        EXPECT_TRUE(rows.empty()) << c.reply;
        ASSERT_EQ(m_boxes.Calls().size(), 1u) << c.reply;
        if (!c.text.empty()) {
            EXPECT_EQ(m_boxes.Last().text, c.text);
        }
        EXPECT_EQ(m_boxes.Last().caption, c.caption);
        EXPECT_EQ(m_boxes.Last().type & MB_ICONMASK, c.icon);
    }
}

TEST_F(MatchResultTest, AHeaderClickSortsTheListDescendingThenAscending) {
    Rows first, second;
    Run([&](WindowImplBase& dlg) {
        CListUI* list = List(dlg, u"listMR");
        testing::RunEventsFor(50);
        // Header item 3 is the score column.
        CControlUI* score = list->GetHeader()->GetItemAt(3);
        ASSERT_TRUE(testing::ClickControl(score));
        first = RowTexts(list, 5);
        ASSERT_TRUE(testing::ClickControl(score));
        second = RowTexts(list, 5);
    });
    ASSERT_EQ(first.size(), 3u);
    // The order matches comparing the cell texts: "无效比赛" sorts above "2:1", which sorts above
    // "101:99". The first click is therefore descending.
    EXPECT_EQ(first[0][3], u"无效比赛");
    EXPECT_EQ(first[2][3], u"101:99");
    EXPECT_EQ(second[0][3], u"101:99");
}

}  // namespace
}  // namespace ludora

namespace ludora {
namespace {

TEST(MatchInfoSkin, LayoutsHoldEveryNameTheDialogsLookUp) {
    // The skin path is set straight from the build's skin directory. An empty string from
    // CheckLayoutNames means every listed name was found.
    CPaintManagerUI::SetResourcePath(u"" LUDORA_SKIN_DIR);
    EXPECT_EQ(
        testing::CheckLayoutNames(
            u"UIMatchResult.xml",
            {u"tabList", u"btnMatchResult", u"btnForcast", u"btnGJZSResult", u"btnMatchResultAgain",
             u"btnForcastAgain", u"btnGJZSResultAgain", u"listMR", u"listFC", u"listGJ",
             u"dtFromMR", u"dtToMR", u"dtFromGJ", u"dtToGJ", u"btnClose"}),
        "");
    EXPECT_EQ(testing::CheckLayoutNames(
                  u"UIMatchHistory.xml",
                  {u"tabList", u"btnRecent6", u"btnRecent3", u"btnMatchHistory", u"listRecent61",
                   u"listRecent62", u"listRecent31", u"listRecent32", u"listMatchHistory",
                   u"lblRecent61", u"lblRecent62", u"lblRecent31", u"lblRecent32", u"btnClose"}),
              "");
}

}  // namespace
}  // namespace ludora
