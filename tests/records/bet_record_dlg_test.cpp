// The bet records dialog against a scripted server: the first query, switching pages, the
// settled date range, withdrawing opened markets and the details of a record.
#include "records/bet_record_dlg.h"

#include <gtest/gtest.h>

#include <functional>

#include "records_host.h"
#include "scripted_records.h"
#include "ui/modal_driver.h"

namespace ludora {
namespace {

using testing::ClickControl;
using testing::Fields;
using testing::Line;

// Start of every query URL; the tests expect the subject id, then the user name, the password and
// txtPara to follow it.
constexpr char kPrefix[] = "/betengine/ZOReroro220.dll?DATA_QUERY&txtLanguage=1&txtSubjectID=";
// The same time value is used in every record line, so dates never tell rows apart.
constexpr const char* kNoon = "45000.5";

// One unsettled single with a stake of 100 in field 2, on a line of 17 fields behind the header
// "1|1"; the opening summary shows it as 共1笔投注, 总资金: 100.00.
std::string SingleReply() {
    return "1|1\n" + Line(17, {{0, "9001"},
                               {2, "100"},
                               {4, kNoon},
                               {7, "1"},
                               {9, "曼城"},
                               {10, "利物浦"},
                               {13, "0"},
                               {14, "3"},
                               {15, "0.95"},
                               {16, "0"}});
}

// Two opened markets: 61 with 500 and 62 with 300 in field 5, so the summary's 占用资金 is 800.00.
// Only market 61 is followed by a bet line. Its last field, `taken`, shows as the third detail
// column, so 50 becomes 50.00.
std::string MarketReply(const std::string& taken) {
    return "1|2\n" +
           Line(8, {{0, "61"},
                    {1, "0"},
                    {3, "曼城"},
                    {4, "利物浦"},
                    {5, "500"},
                    {6, kNoon},
                    {7, "120"}}) +
           "\n" + Fields({"61", "3", "0.9", taken}) + "\n" +
           Line(8, {{0, "62"},
                    {1, "3"},
                    {3, "阿森纳"},
                    {4, "切尔西"},
                    {5, "300"},
                    {6, kNoon},
                    {7, "0"}});
}

class BetRecordDlgTest : public ::testing::Test {
protected:
    // Each subject the dialog may ask is answered up front: 4054 with the single, 4020 with the
    // markets, and the rest with "1|", which yields an empty list without any message.
    BetRecordDlgTest() {
        testing::UseRecordsSkin();
        m_script.Answer(4054, SingleReply());
        for (int subject : {4015, 4029, 4030, 4050, 4051, 4018, 4019, 4021}) {
            m_script.Answer(subject, "1|");
        }
        m_script.Answer(4020, MarketReply("50"));
    }
    // Opens the dialog, runs `steps` once it has initialised, then closes it.
    void Run(const std::function<void(CBetRecordDlg&)>& steps) {
        testing::ModalDriver driver;
        driver.When(u"CBetRecordDlg", [&](WindowImplBase& window) {
            steps(static_cast<CBetRecordDlg&>(window));
            window.Close(IDOK);
        });
        CBetRecordDlg dialog;
        // RunDialog returns IDOK only when the handler's Close ran, and a Pending() of zero checks
        // that the handler was used.
        EXPECT_EQ(RunDialog(dialog, nullptr, u"投注记录"), static_cast<UINT>(IDOK));
        EXPECT_EQ(driver.Pending(), 0u);
    }
    static CControlUI* Find(CBetRecordDlg& dlg, std::u16string_view name) {
        return dlg.GetPaintManager().FindControl(name);
    }
    // Year and time of day are fixed. The expected queries run from 000000 on the first day to
    // 235959 on the last, so the picked 10:30 plays no part.
    static void SetPicker(CBetRecordDlg& dlg, std::u16string_view name, int month, int day) {
        SYSTEMTIME t;
        t.wYear = 2024;
        t.wMonth = month;
        t.wDay = day;
        t.wHour = 10;
        t.wMinute = 30;
        static_cast<CDateTimeUI*>(Find(dlg, name))->SetTime(t);
    }

    testing::ScriptedRecords m_script;
};

TEST_F(BetRecordDlgTest, OpeningFetchesOnlyTheUnsettledSingles) {
    Run([&](CBetRecordDlg& dlg) {
        // Opening sends exactly one request, for subject 4054; no other list is asked for until it
        // is shown.
        ASSERT_EQ(m_script.Count(), 1u);
        EXPECT_EQ(m_script.Last(), std::string(kPrefix) + "4054&txtUserName=u1&txtPwd=p1&txtPara=");
        EXPECT_FALSE(Find(dlg, u"horizontalLayoutTimeSelect")->IsVisible());
        EXPECT_FALSE(Find(dlg, u"btnCancelBet")->IsVisible());
        EXPECT_EQ(Find(dlg, u"lblSum")->GetText(), u"共1笔投注, 总资金: 100.00");
        EXPECT_EQ(dlg.Current(), &dlg.ListAt(0));
    });
    // No message box appeared during the whole run.
    EXPECT_TRUE(m_script.boxes.Calls().empty());
}

TEST_F(BetRecordDlgTest, SettledPagesAskForAtMostSevenDays) {
    Run([&](CBetRecordDlg& dlg) {
        ASSERT_TRUE(ClickControl(dlg, u"btnYJDS"));
        EXPECT_TRUE(Find(dlg, u"horizontalLayoutTimeSelect")->IsVisible());
        // Reversed days give the same range as 1 to 7, so the dialog orders the two dates itself;
        // 1 to 8 spans eight days and is refused without a request.
        struct Case {
            int fromDay, toDay;
            const char* para;  // nullptr: refused
        } cases[] = {
            {1, 7, "20240301000000|20240307235959"},
            {1, 8, nullptr},
            {7, 1, "20240301000000|20240307235959"},
            {8, 1, nullptr},
        };
        for (const Case& c : cases) {
            SetPicker(dlg, u"dtFrom", 3, c.fromDay);
            SetPicker(dlg, u"dtTo", 3, c.toDay);
            // The boxes and the request count are reset for each case, so a refusal is judged on
            // this click alone.
            m_script.boxes.Clear();
            const std::size_t before = m_script.Count();
            ASSERT_TRUE(ClickControl(dlg, u"btnQuery"));
            if (c.para == nullptr) {
                EXPECT_EQ(m_script.Count(), before) << c.fromDay << "-" << c.toDay;
                ASSERT_EQ(m_script.boxes.Calls().size(), 1u);
                EXPECT_EQ(m_script.boxes.Last().text, u"最多查询7天的记录");
                EXPECT_EQ(m_script.boxes.Last().type, static_cast<UINT>(MB_ICONEXCLAMATION));
            } else {
                EXPECT_EQ(m_script.Last(),
                          std::string(kPrefix) + "4015&txtUserName=u1&txtPwd=p1&txtPara=" + c.para);
                // "1|" alone: an empty list without any message.
                EXPECT_TRUE(m_script.boxes.Calls().empty());
            }
            // List 1 stays empty either way: a refusal sends nothing, and an accepted query is
            // answered "1|".
            EXPECT_EQ(dlg.ListAt(1).List()->GetCount(), 0);
        }
    });
}

TEST_F(BetRecordDlgTest, SwitchingShowsFreshListsWithoutAskingAgain) {
    Run([&](CBetRecordDlg& dlg) {
        ASSERT_TRUE(ClickControl(dlg, u"btnWJKP"));
        // Requests so far: one on opening plus one for the markets.
        EXPECT_EQ(m_script.Count(), 2u);
        EXPECT_TRUE(Find(dlg, u"btnCancelBet")->IsVisible());
        EXPECT_EQ(Find(dlg, u"lblSum")->GetText(), u"共2笔开盘, 占用资金: 800.00");
        // Back to the singles within two minutes: rows and summary without a request.
        m_script.MoveClock(100);
        ASSERT_TRUE(ClickControl(dlg, u"btnWJDS"));
        EXPECT_EQ(m_script.Count(), 2u);
        EXPECT_FALSE(Find(dlg, u"btnCancelBet")->IsVisible());
        EXPECT_EQ(Find(dlg, u"lblSum")->GetText(), u"共1笔投注, 总资金: 100.00");
        // An empty list asks on every switch.
        ASSERT_TRUE(ClickControl(dlg, u"btnWJGG"));
        ASSERT_TRUE(ClickControl(dlg, u"btnWJDS"));
        ASSERT_TRUE(ClickControl(dlg, u"btnWJGG"));
        // Trace: from 2 requests, btnWJGG asks (3), btnWJDS reuses its fresh rows (3), and btnWJGG
        // asks again because its list is empty (4).
        EXPECT_EQ(m_script.Count(), 4u);
        // Older than two minutes: asked again.
        m_script.MoveClock(121);
        ASSERT_TRUE(ClickControl(dlg, u"btnWJDS"));
        EXPECT_EQ(m_script.Count(), 5u);
        // The fifth request is for the singles' own subject, not a repeat of the list shown
        // before.
        EXPECT_NE(m_script.Last().find("SubjectID=4054"), std::string::npos);
    });
}

TEST_F(BetRecordDlgTest, AFailedQueryLeavesNoOldSummaryOverItsEmptiedList) {
    Run([&](CBetRecordDlg& dlg) {
        ASSERT_EQ(Find(dlg, u"lblSum")->GetText(), u"共1笔投注, 总资金: 100.00");
        ASSERT_TRUE(ClickControl(dlg, u"btnWJKP"));
        // Back to the singles after two minutes, and their query fails: list and summary
        // are empty, on the switch and on every later switch back.
        m_script.Fail(4054);
        m_script.MoveClock(121);
        ASSERT_TRUE(ClickControl(dlg, u"btnWJDS"));
        ASSERT_EQ(m_script.boxes.Calls().size(), 1u);
        EXPECT_EQ(m_script.boxes.Last().caption, u"网络连接失败");
        EXPECT_EQ(dlg.ListAt(0).List()->GetCount(), 0);
        EXPECT_EQ(Find(dlg, u"lblSum")->GetText(), u"");
        // The list's stored summary is emptied too, which is why later switches back show no old
        // text.
        EXPECT_EQ(dlg.ListAt(0).Summary(), u"");
        ASSERT_TRUE(ClickControl(dlg, u"btnWJKP"));
        ASSERT_TRUE(ClickControl(dlg, u"btnWJDS"));
        EXPECT_EQ(Find(dlg, u"lblSum")->GetText(), u"");
        // Answered again: rows and summary come back together.
        m_script.Fail(4054, false);
        ASSERT_TRUE(ClickControl(dlg, u"btnQuery"));
        EXPECT_EQ(dlg.ListAt(0).List()->GetCount(), 1);
        EXPECT_EQ(Find(dlg, u"lblSum")->GetText(), u"共1笔投注, 总资金: 100.00");
    });
}

TEST_F(BetRecordDlgTest, AServerMessageIsShownAndTheListStaysEmpty) {
    // A reply with status 0 carries a server message; this one answers the list behind btnWJGG,
    // which is ListAt(2).
    m_script.Answer(4029, "0|请稍后再试");
    Run([&](CBetRecordDlg& dlg) {
        ASSERT_TRUE(ClickControl(dlg, u"btnWJGG"));
        ASSERT_EQ(m_script.boxes.Calls().size(), 1u);
        EXPECT_EQ(m_script.boxes.Last().text, u"请稍后再试");
        EXPECT_EQ(m_script.boxes.Last().caption, u"提示");
        EXPECT_EQ(dlg.ListAt(2).List()->GetCount(), 0);
        EXPECT_EQ(Find(dlg, u"lblSum")->GetText(), u"");
    });
}

TEST_F(BetRecordDlgTest, WithdrawingAsksThenSendsTheMarketIdAndRefreshes) {
    Run([&](CBetRecordDlg& dlg) {
        ASSERT_TRUE(ClickControl(dlg, u"btnWJKP"));
        // ListAt(8) is the opened-market list that btnWJKP shows; this same pointer is checked
        // after each reload below.
        CListUI* list = dlg.ListAt(8).List();
        m_script.boxes.Clear();
        // With no row selected, the click only prompts for a selection.
        ASSERT_TRUE(ClickControl(dlg, u"btnCancelBet"));
        EXPECT_EQ(m_script.boxes.Last().text, u"请选择您要撤单的开盘.");

        list->SelectItem(0);
        const std::size_t before = m_script.Count();
        // The next box is answered IDNO, so the confirmation is declined and no request goes out.
        m_script.boxes.Answer(IDNO);
        ASSERT_TRUE(ClickControl(dlg, u"btnCancelBet"));
        EXPECT_EQ(m_script.boxes.Last().text,
                  u"您将撤掉在比赛 曼城 vs 利物浦 中开出的 让球(分)盘 中所有的盘口.\r\n"
                  u"撤单彩金将以最新未受注彩金为准.");
        EXPECT_EQ(m_script.boxes.Last().type, static_cast<UINT>(MB_YESNO));
        EXPECT_EQ(m_script.Count(), before);

        m_script.Answer(2014, "1|撤单成功");
        m_script.Answer(4020, "1|");
        m_script.boxes.Answer(IDYES);
        ASSERT_TRUE(ClickControl(dlg, u"btnCancelBet"));
        // Confirming sends two requests: the withdraw update with market 61 in txtPara, then a
        // reload of subject 4020, here answered "1|" so the list empties.
        ASSERT_EQ(m_script.Count(), before + 2);
        EXPECT_EQ(m_script.At(before),
                  "/BetEngine/ZOReroro220.dll?DATA_UPDATE&txtLanguage=1&txtSubjectID=2014"
                  "&txtUserName=u1&txtPwd=p1&txtPara=61");
        EXPECT_EQ(m_script.boxes.Last().text, u"撤单成功");
        EXPECT_EQ(m_script.boxes.Last().type, static_cast<UINT>(MB_ICONINFORMATION));
        EXPECT_EQ(list->GetCount(), 0);

        // A refusal and a malformed reply leave the list alone.
        m_script.Answer(4020, MarketReply("50"));
        // The markets are restored and reloaded, so both rows are back before the failing replies.
        ASSERT_TRUE(ClickControl(dlg, u"btnQuery"));
        // A refusal with status 0, a reply without the separator and an empty reply; for each, the
        // count grows by one and both rows stay, so none of them triggers a reload.
        const std::pair<const char*, const char16_t*> replies[] = {
            {"0|比赛已开始", u"比赛已开始"}, {"1", u"服务器返回信息格式错误"}, {"", u"暂无数据!"}};
        for (const auto& [reply, shown] : replies) {
            m_script.Answer(2014, reply);
            list->SelectItem(1);
            m_script.boxes.Answer(IDYES);
            const std::size_t sent = m_script.Count();
            ASSERT_TRUE(ClickControl(dlg, u"btnCancelBet"));
            EXPECT_EQ(m_script.Count(), sent + 1) << reply;
            // Row 1 was selected, so the id sent as txtPara is 62.
            EXPECT_EQ(m_script.Last().substr(m_script.Last().size() - 2), "62");
            EXPECT_EQ(m_script.boxes.Last().text, shown) << reply;
            EXPECT_EQ(m_script.boxes.Last().type, static_cast<UINT>(MB_ICONEXCLAMATION));
            EXPECT_EQ(list->GetCount(), 2);
        }
    });
}

TEST_F(BetRecordDlgTest, DetailsShowTheBetsOfTheLatestReply) {
    std::vector<std::vector<std::u16string>> seen;
    // Records the detail dialog's title and the first three columns of each row in its
    // unsettled-market list, then closes it.
    auto capture = [&](WindowImplBase& window) {
        CPaintManagerUI& pm = window.GetPaintManager();
        auto* list = static_cast<CListUI*>(pm.FindControl(u"listWJKPDetail"));
        std::vector<std::u16string> texts{pm.FindControl(u"lblCombInfo")->GetText()};
        for (int r = 0; r < list->GetCount(); ++r) {
            auto* row = static_cast<CListTextElementUI*>(list->GetItemAt(r));
            texts.push_back(std::u16string(row->GetText(0)) + u"," + row->GetText(1) + u"," +
                            row->GetText(2));
        }
        EXPECT_FALSE(pm.FindControl(u"listWJGGDetail")->IsVisible());
        seen.push_back(texts);
        window.Close(IDOK);
    };
    // The details open from a click the event loop delivers after the step, so that the next
    // step can drive them.
    auto details = [](CBetRecordDlg& dlg, int row) {
        testing::Later([&dlg, row] {
            ClickControl(testing::ShowListRowControl(dlg.ListAt(8).List(), row, u"btnDetail"));
        });
    };
    // Handlers are registered in the order the windows are expected to come up: the records
    // dialog, the details of market 61, the records dialog again, the details again, and the
    // records dialog a last time.
    testing::ModalDriver driver;
    driver.When(u"CBetRecordDlg", [&](WindowImplBase& w) {
        auto& dlg = static_cast<CBetRecordDlg&>(w);
        ASSERT_TRUE(ClickControl(dlg, u"btnWJKP"));
        details(dlg, 0);
    });
    driver.When(u"CBetRecordDetailDlg", capture);
    driver.When(u"CBetRecordDlg", [&](WindowImplBase& w) {
        auto& dlg = static_cast<CBetRecordDlg&>(w);
        // The taken amount changes from 50 to 80 before the re-query, so the second details can
        // show 80.00 only if they read the latest reply.
        m_script.Answer(4020, MarketReply("80"));
        ASSERT_TRUE(ClickControl(dlg, u"btnQuery"));
        details(dlg, 0);
    });
    driver.When(u"CBetRecordDetailDlg", capture);
    driver.When(u"CBetRecordDlg", [&](WindowImplBase& w) {
        auto& dlg = static_cast<CBetRecordDlg&>(w);
        // The second market has no bets: its button opens nothing.
        ASSERT_TRUE(
            ClickControl(testing::ShowListRowControl(dlg.ListAt(8).List(), 1, u"btnDetail")));
        // Nothing opens from that click, so the records dialog is closed here.
        dlg.Close(IDOK);
    });
    CBetRecordDlg dialog;
    RunDialog(dialog, nullptr, u"投注记录");
    EXPECT_EQ(driver.Pending(), 0u);
    // Two details were captured, one per click on market 61; the click on market 62 added none.
    ASSERT_EQ(seen.size(), 2u);
    const std::u16string title = u"曼城 vs 利物浦 让球(分)盘 详细清单";
    // The odds 0.9 are shown plus one as 1.900, and the taken amount is shown with two decimals.
    EXPECT_EQ(seen[0], (std::vector<std::u16string>{title, u"(让半球),1.900,50.00"}));
    EXPECT_EQ(seen[1], (std::vector<std::u16string>{title, u"(让半球),1.900,80.00"}));
}

}  // namespace
}  // namespace ludora
