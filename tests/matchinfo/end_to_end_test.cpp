// The match information windows against the demo service in this process: results as the
// service settled them, the history and the odds chart opened from a handicap row, and the
// chart showing exactly the odds moves the demo clock made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/net_wait.h"
#include "board_host.h"
#include "boards/handicap_board.h"
#include "canned_service.h"
#include "demo_service.h"
#include "matchinfo/match_result_dlg.h"
#include "matchinfo/odd_history_chart_dlg.h"
#include "net/request_catalogue.h"
#include "server/market.h"
#include "server/wire.h"
#include "ui/chart_view.h"
#include "ui/message_box_recorder.h"
#include "ui/modal_driver.h"

namespace ludora {
namespace {

using testing::DemoService;

// Finds a date picker by name and sets only its year, month and day. Because ASSERT_NE returns
// from this void helper alone, a missing picker fails the test but the caller's handler carries
// on.
void SetDate(WindowImplBase& dlg, const char16_t* name, int y, int m, int d) {
    auto* picker = dynamic_cast<CDateTimeUI*>(dlg.GetPaintManager().FindControl(name));
    ASSERT_NE(picker, nullptr);
    SYSTEMTIME t;
    t.wYear = y;
    t.wMonth = m;
    t.wDay = d;
    picker->SetTime(t);
}

// Drives the results dialog through its own query button and checks every listed row against the
// demo store's matches table. The test therefore holds for whichever matches the demo clock has
// settled by then.
TEST(MatchInfoEndToEnd, ResultsShowTheScoresTheServiceSettled) {
    testing::UseSkinFolder();
    // Message boxes are recorded instead of shown. Any recorded box means a query was refused or
    // failed.
    testing::MessageBoxRecorder boxes;
    DemoService service;
    ASSERT_TRUE(service.started()) << service.error();
    std::vector<std::vector<std::u16string>> rows;
    testing::ModalDriver driver;
    // The handler runs once the modal dialog is shown. RunDialog blocks until Close, so rows has
    // to be captured by reference inside the handler.
    driver.When(u"CMatchResultDlg", [&](WindowImplBase& dlg) {
        // From 2026-11-20 to 2026-12-12 is 23 days counting both ends, inside the 31-day limit
        // that the results dialog enforces.
        SetDate(dlg, u"dtFromMR", 2026, 11, 20);
        SetDate(dlg, u"dtToMR", 2026, 12, 12);
        ASSERT_TRUE(testing::ClickControl(dlg, u"btnMatchResultAgain"));
        // Five columns are read per row. The checks below use row[0] as the start time, row[2] as
        // "home vs away" and row[3] as the score.
        rows = testing::RowTexts(
            dynamic_cast<CListUI*>(dlg.GetPaintManager().FindControl(u"listMR")), 5);
        testing::RunEventsFor(50);
        EXPECT_TRUE(testing::SaveWindowShot(dlg, testing::ShotPath("match-results-demo.png")));
        dlg.Close(IDOK);
    });
    CMatchResultDlg dlg;
    RunDialog(dlg, nullptr, u"赛事查询");
    // Last() only supplies the failure message. The check itself is that no box was raised.
    EXPECT_TRUE(boxes.Calls().empty()) << Utf16ToUtf8(boxes.Last().text);
    ASSERT_FALSE(rows.empty());
    // Every row is a finished match of the store (the same teams meet more than once, so the
    // start time tells them apart), with the score it was settled with.
    for (const auto& row : rows) {
        const std::string teams = Utf16ToUtf8(row[2]);
        // The dialog joins the teams with " vs ", so substr(vs + 4) below skips those four
        // characters to reach the away team.
        const std::size_t vs = teams.find(" vs ");
        ASSERT_NE(vs, std::string::npos);
        // WithState runs the lambda against the live store, and its return value becomes score.
        const std::string score = service.server().WithState([&](demo::Store& store, auto&) {
            // Only matches with status 1 or 2 are queried, the two that the results page can list.
            demo::Statement s = store.Query(
                "SELECT home_score, away_score, status, start FROM matches WHERE home = ? AND "
                "away = ? AND status IN (1, 2)",
                teams.substr(0, vs), teams.substr(vs + 4));
            while (s.Step()) {
                // The same pairing can appear more than once. The store's start, formatted in
                // local time like the dialog's first column, picks out the exact match.
                if (demo::LocalText(s.Int(3), "%Y-%m-%d %H:%M:%S") != Utf16ToUtf8(row[0])) {
                    continue;
                }
                // A status-1 match with a non-null home score shows as "h:a", for example 2:1.
                // Every other finished match must show "无效比赛".
                return s.Int(2) == 1 && !s.IsNull(0)
                           ? std::to_string(s.Int(0)) + ":" + std::to_string(s.Int(1))
                           : std::string("无效比赛");
            }
            // This sentinel never equals a dialog cell, so a listed match missing from the store
            // fails the EXPECT_EQ below.
            return std::string("not in the store");
        });
        EXPECT_EQ(Utf16ToUtf8(row[3]), score) << Utf16ToUtf8(row[0]) << " " << teams;
    }
}

// Loads the football handicap board from the demo service and makes the market move the first
// match's odds at least three times. It then opens the history and the trend windows from list row
// 1 and checks that the chart plots the store's latest odds records.
TEST(MatchInfoEndToEnd, HandicapRowsOpenTheHistoryAndTheChartOfTheMovesTheClockMade) {
    testing::UseSkinFolder();
    testing::MessageBoxRecorder boxes;
    DemoService service;
    ASSERT_TRUE(service.started()) << service.error();
    const Credentials guest;
    CPKRQP football;
    football.m_sportFilter = kSportFootball;
    testing::BoardHost host(football, u"listZQRQP", u"足球-让球盘");
    // The list request is made as the default-constructed guest. Refresh must report
    // kWaitCompleted before m_sections is read.
    ASSERT_TRUE(host.Open(MarketListRequest(guest, 0)));
    ASSERT_EQ(football.Refresh(0), kWaitCompleted);
    // Copies the first match of the first section. The expected window titles built from homeName
    // confirm that list row 1 belongs to this match.
    const MatchOdds match = football.m_sections.at(0).matches.at(0);

    // The living market moves the odds: each move is one more record of the match.
    const auto history = [&] {
        return service.server().WithState([&](demo::Store& store, auto&) {
            // Only kind 0 records are read. Ordering by at, then id, keeps records with equal
            // times in the order they were stored.
            demo::Statement s = store.Query(
                "SELECT odds, line FROM odds_history WHERE match_id = ? AND kind = 0 "
                "ORDER BY at, id",
                std::stoll(Utf16ToUtf8(match.matchId)));
            std::vector<std::pair<std::int64_t, std::int64_t>> records;
            while (s.Step()) {
                records.emplace_back(s.Int(0), s.Int(1));
            }
            return records;
        });
    };
    const std::size_t before = history().size();
    // Advances the clock one drift period and ticks, at most 24 times. The loop stops as soon as
    // three records beyond the starting count exist.
    for (int i = 0; i < 24 && history().size() < before + 3; ++i) {
        service.server().GetClock().Advance(demo::Market::kDriftPeriod);
        service.server().Tick();
    }
    // This snapshot is taken before the chart opens, and the clock is not advanced afterwards, so
    // the chart must show these same records.
    const auto records = history();
    ASSERT_GE(records.size(), before + 3) << "the market did not move";

    std::vector<std::u16string> labels;
    testing::ModalDriver driver;
    driver.When(u"CMatchHistoryDlg", [&](WindowImplBase& dlg) {
        labels.push_back(dlg.GetPaintManager().FindControl(u"lblRecent61")->GetText());
        dlg.Close(IDOK);
    });
    std::vector<ChartPoint> points;
    driver.When(u"COddHistoryChartDlg", [&](WindowImplBase& dlg) {
        labels.push_back(dlg.GetPaintManager().FindControl(u"lblTeamName")->GetText());
        auto* chart =
            dynamic_cast<CChartViewUI*>(dlg.GetPaintManager().FindControl(u"chartViewOdd"));
        ASSERT_NE(chart, nullptr);
        EXPECT_TRUE(testing::WaitUntil([&] { return !chart->Points().empty(); }));
        testing::RunEventsFor(100);
        EXPECT_TRUE(testing::SaveWindowShot(dlg, testing::ShotPath("odds-history-demo.png")));
        points = chart->Points();
        dlg.Close(IDOK);
    });
    // History is clicked before trend, which fixes the order of labels. Pending() == 0 confirms
    // that both handlers ran.
    ASSERT_TRUE(testing::ClickControl(testing::ShowListRowControl(host.List(), 1, u"btnHistory")));
    ASSERT_TRUE(testing::ClickControl(testing::ShowListRowControl(host.List(), 1, u"btnTrend")));
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(labels, (std::vector<std::u16string>{match.homeName + u" 近六场比赛成绩",
                                                   match.homeName + u" 赔率走势"}));
    EXPECT_TRUE(boxes.Calls().empty()) << Utf16ToUtf8(boxes.Last().text);

    // The last fifteen records, oldest first, the latest moves among them.
    const std::size_t shown = std::min<std::size_t>(records.size(), 15);
    ASSERT_EQ(points.size(), shown);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto& [odds, line] = records[records.size() - shown + i];
        // Odds are stored as thousandths. A stored 925 plots as 0.925 + 1.0499999523… ≈ 1.975.
        EXPECT_DOUBLE_EQ(points[i].value, static_cast<double>(odds) / 1000.0 + 1.0499999523162842)
            << i;
        // The first plotted point always carries the orange handicap text. Later points carry it
        // only when their line differs from the record just before them.
        const bool lineChanged = i == 0 || records[records.size() - shown + i - 1].second != line;
        EXPECT_EQ(points[i].label.find(u"{c #FE5900}") != std::u16string::npos, lineChanged) << i;
    }
    host.Close(IDOK);
}

}  // namespace
}  // namespace ludora
