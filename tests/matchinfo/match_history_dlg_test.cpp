/*
 * Tests the match history dialog against a canned service that answers each request key with a
 * fixed reply. Run shows the dialog modally, lets the test act on it, then closes it with IDCANCEL
 * unless the test closed it first. The tests check which requests each page sends and when, and
 * how reply fields become rows. Each row holds the date, the teams in home-vs-away order, the
 * score, the handicap text, the odds and the outcome. A refused reply raises one box per list.
 */
#include "matchinfo/match_history_dlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "canned_service.h"
#include "ui/message_box_recorder.h"
#include "ui/modal_driver.h"

namespace ludora {
namespace {

using testing::CannedService;
using testing::RowTexts;
using Rows = std::vector<std::vector<std::u16string>>;

// Returns null when the name is missing or the control is not a list.
CListUI* List(WindowImplBase& dlg, const char16_t* name) {
    return dynamic_cast<CListUI*>(dlg.GetPaintManager().FindControl(name));
}

class MatchHistoryTest : public ::testing::Test {
protected:
    // Returns IDCANCEL unless act has already closed the dialog, as btnClose does with IDOK in the
    // first test.
    UINT Run(const MatchTeams& match, const std::function<void(WindowImplBase&)>& act) {
        testing::ModalDriver driver;
        driver.When(u"CMatchHistoryDlg", [&](WindowImplBase& dlg) {
            act(dlg);
            dlg.Close(IDCANCEL);
        });
        CMatchHistoryDlg dlg(match);
        return RunDialog(dlg, nullptr, u"历史战绩");
    }

    testing::MessageBoxRecorder m_boxes;
    CannedService m_service;
};

// Match id 77; every request key below carries this id.
const MatchTeams kFootball{u"77", u"1", u"曼城", u"利物浦"};

TEST_F(MatchHistoryTest, EachListShowsItsTeamFromTheRightSide) {
    // Home team's last six: at home giving half a ball and winning; away, odds 0; at home
    // receiving (flag 1) with a half win for the giver.
    m_service.Answer("4023|77|1",
                     "1|3\n46360.5|1|2|切尔西|1|3|0.95|0|1\n46355.5|0|0|阿森纳|0|5|0|0|1\n"
                     "46350.875|1|1|热刺|1|3|0.9|1|2\r\n46340.5|1|2");
    // Away team's last six: away at 曼联 (who gave half a ball), without and with the flag.
    m_service.Answer("4023|77|0",
                     "1|2\n46361.5|0|1|曼联|2|3|0.95|0|1\n46359.5|0|1|埃弗顿|2|3|0.85|1|2");
    // The last field of the otherwise identical 曼联 records is 1 in the six-match reply and 2 in
    // this one. That difference turns "输" into "输一半".
    m_service.Answer("4024|77|1", "1|1\n46360.5|2|切尔西|1|3|0.95|0|1");
    m_service.Answer("4024|77|0", "1|1\n46361.5|1|曼联|2|3|0.95|0|2");
    m_service.Answer("4026", "1|1\n46300.5|曼城|3|利物浦|1|0.925|0|5|1|0");
    Rows six1, six2, three1, three2, meetings;
    std::vector<std::string> afterInit, afterPage1, afterAgain;
    std::vector<std::u16string> labels;
    EXPECT_EQ(Run(kFootball,
                  [&](WindowImplBase& dlg) {
                      for (const char16_t* n :
                           {u"lblRecent61", u"lblRecent62", u"lblRecent31", u"lblRecent32"}) {
                          labels.push_back(dlg.GetPaintManager().FindControl(n)->GetText());
                      }
                      // Only the two six-match lists are asked for when the dialog opens. The
                      // three-match lists wait until their page is first shown.
                      afterInit = m_service.Operations();
                      six1 = RowTexts(List(dlg, u"listRecent61"), 6);
                      six2 = RowTexts(List(dlg, u"listRecent62"), 6);
                      testing::RunEventsFor(50);
                      EXPECT_TRUE(testing::SaveWindowShot(
                          dlg, testing::ShotPath("match-history-recent6.png")));
                      ASSERT_TRUE(testing::ClickControl(dlg, u"btnRecent3"));
                      afterPage1 = m_service.Operations();
                      three1 = RowTexts(List(dlg, u"listRecent31"), 6);
                      three2 = RowTexts(List(dlg, u"listRecent32"), 6);
                      testing::RunEventsFor(50);
                      EXPECT_TRUE(testing::SaveWindowShot(
                          dlg, testing::ShotPath("match-history-recent3.png")));
                      ASSERT_TRUE(testing::ClickControl(dlg, u"btnRecent6"));
                      // Leaving the page and coming back sends nothing, which is why afterAgain
                      // equals afterPage1.
                      ASSERT_TRUE(testing::ClickControl(dlg, u"btnRecent3"));
                      afterAgain = m_service.Operations();
                      // The meetings page sends "4026|77", which is checked as the last operation
                      // after Run.
                      ASSERT_TRUE(testing::ClickControl(dlg, u"btnMatchHistory"));
                      meetings = RowTexts(List(dlg, u"listMatchHistory"), 6);
                      testing::RunEventsFor(50);
                      EXPECT_TRUE(testing::SaveWindowShot(
                          dlg, testing::ShotPath("match-history-meetings.png")));
                      ASSERT_TRUE(testing::ClickControl(dlg, u"btnClose"));
                  }),
              static_cast<UINT>(IDOK));
    EXPECT_EQ(labels,
              (std::vector<std::u16string>{u"曼城 近六场比赛成绩", u"利物浦 近六场比赛成绩",
                                           u"曼城 近三个主场成绩", u"利物浦 近三个客场成绩"}));
    EXPECT_EQ(afterInit, (std::vector<std::string>{"4023|77|1", "4023|77|0"}));
    EXPECT_EQ(afterPage1,
              (std::vector<std::string>{"4023|77|1", "4023|77|0", "4024|77|1", "4024|77|0"}));
    EXPECT_EQ(afterAgain, afterPage1);
    EXPECT_EQ(
        six1,
        (Rows{{u"2026-12-04 12:00", u"曼城 vs 切尔西", u"2 : 1", u"半球", u"0.950", u"赢"},
              {u"2026-11-29 12:00", u"阿森纳 vs 曼城", u"0 : 0", u"受让一球", u"", u""},
              {u"2026-11-24 21:00", u"曼城 vs 热刺", u"1 : 1", u"受让半球", u"0.900", u"输一半"}}));
    EXPECT_EQ(
        six2,
        (Rows{{u"2026-12-05 12:00", u"曼联 vs 利物浦", u"2 : 1", u"受让半球", u"0.950", u"输"},
              {u"2026-12-03 12:00", u"埃弗顿 vs 利物浦", u"2 : 1", u"半球", u"0.850", u"赢一半"}}));
    EXPECT_EQ(three1,
              (Rows{{u"2026-12-04 12:00", u"曼城 vs 切尔西", u"2 : 1", u"半球", u"0.950", u"赢"}}));
    EXPECT_EQ(three2, (Rows{{u"2026-12-05 12:00", u"曼联 vs 利物浦", u"2 : 1", u"受让半球",
                             u"0.950", u"输一半"}}));
    EXPECT_EQ(
        meetings,
        (Rows{{u"2026-10-05 12:00", u"曼城 vs 利物浦", u"3 : 1", u"受让一球", u"0.925", u"平"}}));
    EXPECT_EQ(m_service.Operations().back(), "4026|77");
    EXPECT_TRUE(m_boxes.Calls().empty());
}

TEST_F(MatchHistoryTest, BasketballRowsUseThePointsText) {
    // The bare key "4023" answers both sides' requests.
    m_service.Answer("4023", "1|1\n46360.5|0|88|湖人|90|4|0.95|0|1");
    Rows rows;
    Run({u"9", u"9", u"勇士", u"湖人"},
        [&](WindowImplBase& dlg) { rows = RowTexts(List(dlg, u"listRecent61"), 6); });
    ASSERT_EQ(rows.size(), 1u);
    // Side field 0 again lists the opponent 湖人 first.
    EXPECT_EQ(rows[0][1], u"湖人 vs 勇士");
    EXPECT_EQ(rows[0][3], u"受让1.5");
}

TEST_F(MatchHistoryTest, ARefusedReplyIsToldOncePerListAndLeavesItEmpty) {
    // One refusal answers both lists that the dialog fills when it opens. The result is two boxes,
    // each carrying the text after "0|".
    m_service.Answer("4023", "0|赛事不存在");
    Rows rows{{u"x"}};
    Run(kFootball, [&](WindowImplBase& dlg) { rows = RowTexts(List(dlg, u"listRecent61"), 6); });
    EXPECT_TRUE(rows.empty());
    ASSERT_EQ(m_boxes.Calls().size(), 2u);
    EXPECT_EQ(m_boxes.Last().text, u"赛事不存在");
    EXPECT_EQ(m_boxes.Last().type & MB_ICONMASK, MB_ICONEXCLAMATION);
}

}  // namespace
}  // namespace ludora
