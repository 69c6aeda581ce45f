#include "matchinfo/odd_history_chart_dlg.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "canned_service.h"
#include "ui/chart_view.h"
#include "ui/message_box_recorder.h"
#include "ui/modal_driver.h"
#include "ui/skin_check.h"

namespace ludora {
namespace {

using testing::CannedService;

constexpr double kOffset = 1.0499999523162842;

// Whether any pixel of the rows top..bottom - 1 and columns left..right - 1 has the orange of
// a new handicap (#FE5900) as drawn text shows it.
bool AnyIn(const QImage& image, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 60 && c.green() < 150 && c.blue() < 60) {
                return true;
            }
        }
    }
    return false;
}

class OddsChartTest : public ::testing::Test {
protected:
    // Opens the chart for match 77 and returns its points once the query has run.
    std::vector<ChartPoint> Run(const std::u16string& sport = u"1", const std::string& shot = "") {
        std::vector<ChartPoint> points;
        const std::size_t sent = m_service.Targets().size();
        testing::ModalDriver driver;
        driver.When(u"COddHistoryChartDlg", [&](WindowImplBase& dlg) {
            m_title = dlg.GetPaintManager().FindControl(u"lblTeamName")->GetText();
            auto* chart =
                dynamic_cast<CChartViewUI*>(dlg.GetPaintManager().FindControl(u"chartViewOdd"));
            ASSERT_NE(chart, nullptr);
            // The query goes half a second after the window is shown.
            // The reply is handled within the same turn of the event loop.
            EXPECT_TRUE(testing::WaitUntil([&] { return m_service.Targets().size() > sent; }));
            testing::RunEventsFor(150);
            if (!shot.empty()) {
                EXPECT_TRUE(testing::SaveWindowShot(dlg, testing::ShotPath(shot.c_str())));
            }
            points = chart->Points();
            dlg.Close(IDOK);
        });
        COddHistoryChartDlg dlg;
        dlg.m_matchId = u"77";
        dlg.m_homeName = u"曼城";
        dlg.m_sportCode = sport;
        RunDialog(dlg, nullptr, u"走势");
        return points;
    }

    testing::MessageBoxRecorder m_boxes;
    CannedService m_service;
    std::u16string m_title;
};

TEST_F(OddsChartTest, ChartsTheLastFifteenRecordsWithTheHandicapWhereItChanged) {
    // 40 records, 46368.5 + i minutes; the line changes at records 30 and 33; record 31 is
    // short and skipped.
    std::string reply = "1|40";
    for (int i = 0; i < 40; ++i) {
        char line[96];
        const int handicap = i < 30 ? 3 : (i < 33 ? 4 : 5);
        std::snprintf(line, sizeof line, "\n0.%03d|%d|%.6f|%d", 800 + i * 5, handicap,
                      46368.5 + (i + 0.5) / 1440.0, i >= 33 ? 1 : 0);
        reply += i == 31 ? std::string("\n0.9|4") : std::string(line);
    }
    reply += "\n";  // a line break after the last record
    m_service.Answer("4022", reply);
    const std::vector<ChartPoint> points = Run(u"1", "odds-history-chart.png");
    EXPECT_EQ(m_service.Operations(), std::vector<std::string>{"4022|77|0"});
    EXPECT_EQ(m_title, u"曼城 赔率走势");
    ASSERT_EQ(points.size(), 14u);                                       // records 25 to 39 but 31
    EXPECT_EQ(points[0].label, u"12:25<n>1.975<n>{c #FE5900}半球{/c}");  // the first shows it
    EXPECT_DOUBLE_EQ(points[0].value, 0.925 + kOffset);
    EXPECT_EQ(points[1].label, u"12:26<n>1.980");
    EXPECT_EQ(points[5].label, u"12:30<n>2.000<n>{c #FE5900}半球/一球{/c}");
    EXPECT_EQ(points[6].label, u"12:32<n>2.010");  // 31 skipped, the line is the same
    EXPECT_EQ(points[7].label, u"12:33<n>2.015<n>{c #FE5900}受让一球{/c}");
    EXPECT_EQ(points[13].label, u"12:39<n>2.045");
    EXPECT_TRUE(m_boxes.Calls().empty());
}

TEST_F(OddsChartTest, NetOddsOfPointEightFiveShowAsOneNineHundred) {
    m_service.Answer("4022", "1|1\n0.85|4|46368.5|1");
    std::vector<ChartPoint> points = Run(u"9");
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].label, u"12:00<n>1.900<n>{c #FE5900}受让1.5{/c}");
}

TEST_F(OddsChartTest, RefusedRepliesAreToldAndTheChartStaysEmpty) {
    struct Case {
        std::string reply;
        int status;
        std::u16string text;
        UINT icon;
    } cases[] = {
        {"0|无此赛事", 200, u"无此赛事", MB_ICONEXCLAMATION},
        {"1|0", 200, u"暂无数据", MB_ICONEXCLAMATION},
        {"", 200, u"暂无数据!", MB_ICONEXCLAMATION},
        {"1|0", 500, u"", MB_ICONERROR},
    };
    for (const Case& c : cases) {
        m_service.Answer("4022", c.reply, c.status);
        m_boxes.Clear();
        const std::vector<ChartPoint> points = Run();
        EXPECT_TRUE(points.empty()) << c.reply;
        ASSERT_EQ(m_boxes.Calls().size(), 1u) << c.reply;
        if (!c.text.empty()) {
            EXPECT_EQ(m_boxes.Last().text, c.text);
        }
        EXPECT_EQ(m_boxes.Last().type & MB_ICONMASK, c.icon);
    }
}

// The odds history at its own size and at its smallest: fifteen points, the line changing at
// the first and at 3, 4 and 5 and at 8 and 9 (changes in a row), most of them received.
TEST_F(OddsChartTest, EveryHandicapChangeStaysReadableAtEveryWidth) {
    const int lines[15] = {3, 3, 3, 4, 5, 6, 6, 6, 7, 8, 8, 8, 8, 8, 8};
    const std::set<int> changes = {0, 3, 4, 5, 8, 9};
    std::string reply = "1|15";
    for (int i = 0; i < 15; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "\n0.%03d|%d|%.6f|%d", 850 + i * 5, lines[i],
                      46368.5 + (i + 0.5) / 1440.0, i >= 3 ? 1 : 0);
        reply += line;
    }
    m_service.Answer("4022", reply);
    for (int width : {960, 720}) {  // the layout's size and its smallest width
        const std::string shot = "odds-history-chart-" + std::to_string(width) + ".png";
        testing::ModalDriver driver;
        driver.When(u"COddHistoryChartDlg", [&](WindowImplBase& dlg) {
            auto* chart =
                dynamic_cast<CChartViewUI*>(dlg.GetPaintManager().FindControl(u"chartViewOdd"));
            EXPECT_TRUE(testing::WaitUntil([&] { return chart->Points().size() == 15; }));
            dlg.ResizeClient(width, 560);
            testing::RunEventsFor(150);
            EXPECT_TRUE(testing::SaveWindowShot(dlg, testing::ShotPath(shot.c_str())));
            const QImage image(QString::fromStdString(testing::ShotPath(shot.c_str())));
            const std::vector<RECT>& places = chart->LabelPlaces();
            const RECT pos = chart->GetPos();
            const int w = pos.right - pos.left - 136;
            EXPECT_FALSE(image.isNull());
            EXPECT_EQ(places.size(), 15u);
            for (std::size_t k = 0; k < places.size() && !image.isNull(); ++k) {
                // Every label is shown, none runs into another.
                const RECT& p = places[k];
                EXPECT_FALSE(IsRectEmpty(p)) << width << ": point " << k;
                for (std::size_t j = k + 1; j < places.size(); ++j) {
                    RECT both;
                    EXPECT_FALSE(IntersectRect(both, p, places[j])) << k << " and " << j;
                }
                // Orange under every change of the line, inside its own label, and nowhere
                // else.
                const int x = pos.left + 128 + (static_cast<int>(k) + 1) * w / 16;
                const bool orange = AnyIn(image, std::max<int>(p.left, x - 8), p.top,
                                          std::min<int>(p.right, x + 8), p.bottom);
                EXPECT_EQ(orange, changes.count(static_cast<int>(k)) == 1)
                    << width << ": point " << k;
            }
            dlg.Close(IDOK);
        });
        COddHistoryChartDlg dlg;
        dlg.m_matchId = u"77";
        dlg.m_homeName = u"曼城";
        dlg.m_sportCode = u"1";
        RunDialog(dlg, nullptr, u"走势");
        EXPECT_EQ(driver.Pending(), 0u);
    }
    EXPECT_TRUE(m_boxes.Calls().empty());
}

TEST(OddsChartSkin, TheLayoutHoldsTheChartAndTheTitle) {
    CannedService names;  // sets the skin folder
    COddHistoryChartDlg registers;
    EXPECT_EQ(
        testing::CheckLayoutNames(u"UIOddHistoryChart.xml", {u"lblTeamName", u"chartViewOdd"}), "");
}

}  // namespace
}  // namespace ludora
