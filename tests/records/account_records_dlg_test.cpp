// The account records against a scripted server: the movements of a day, the balance refresh
// that follows every query, and the replies that go wrong.
#include "records/account_records_dlg.h"

#include <gtest/gtest.h>

#include <functional>

#include "access/net_wait.h"
#include "records/record_dates.h"
#include "records_host.h"
#include "scripted_records.h"
#include "ui/modal_driver.h"

namespace ludora {
namespace {

using testing::ClickControl;

class AccountRecordsDlgTest : public ::testing::Test {
protected:
    AccountRecordsDlgTest() {
        testing::UseRecordsSkin();
        // The balances start at recognisable values; frozen "abc" is not a number and is shown as
        // 0.00 when it stays.
        UserContext::Get().m_balance = u"10";
        UserContext::Get().m_frozenBalance = u"abc";
        // The default replies: no movements, then a balances reply whose fourth field is frozen
        // and fifth is the balance.
        m_script.Answer(4011, "1|");
        m_script.Answer(4012, "1|u1|x|5.5|1234.5|0");
    }
    // The driver runs the steps once the dialog is shown and then closes it with IDOK; no handler
    // may be left pending afterwards.
    void Run(const std::function<void(CAccountRecordsDlg&)>& steps) {
        testing::ModalDriver driver;
        driver.When(u"CAccountRecordsDlg", [&](WindowImplBase& window) {
            steps(static_cast<CAccountRecordsDlg&>(window));
            window.Close(IDOK);
        });
        CAccountRecordsDlg dialog;
        EXPECT_EQ(RunDialog(dialog, nullptr, u"查账"), static_cast<UINT>(IDOK));
        EXPECT_EQ(driver.Pending(), 0u);
    }
    static CControlUI* Find(CAccountRecordsDlg& dlg, std::u16string_view name) {
        return dlg.GetPaintManager().FindControl(name);
    }
    static std::vector<std::u16string> Row(CAccountRecordsDlg& dlg, int index) {
        auto* list = static_cast<CListUI*>(Find(dlg, u"listAR"));
        auto* row = static_cast<CListTextElementUI*>(list->GetItemAt(index));
        std::vector<std::u16string> texts;
        // Collects column texts until GetText returns null, giving an empty list when the row does
        // not exist.
        for (int c = 0; row != nullptr && row->GetText(c) != nullptr; ++c) {
            texts.emplace_back(row->GetText(c));
        }
        return texts;
    }

    testing::ScriptedRecords m_script;
};

TEST_F(AccountRecordsDlgTest, OpeningAsksForTheLastDayThenRefreshesTheBalances) {
    Run([&](CAccountRecordsDlg& dlg) {
        ASSERT_EQ(m_script.Count(), 2u);
        // The movements query covers the 86400 seconds before now and ends with the field "|0".
        const auto range = QueryRange(LocalTimeBeforeNow(86400), LocalTimeBeforeNow(0));
        ASSERT_TRUE(range.has_value());
        EXPECT_EQ(m_script.At(0),
                  "/betengine/ZOReroro220.dll?DATA_QUERY&txtLanguage=1&txtSubjectID=4011"
                  "&txtUserName=u1&txtPwd=p1&txtPara=" +
                      Utf16ToUtf8(range->start) + "|" + Utf16ToUtf8(range->end) + "|0");
        // After the movements, the balances are asked for with the vendor code and machine
        // identifier.
        EXPECT_EQ(m_script.At(1),
                  "/betengine/ZOReroro220.dll?DATA_QUERY&txtLanguage=1&txtSubjectID=4012"
                  "&txtUserName=u1&txtPwd=p1&txtPara=" +
                      Utf16ToUtf8(UserContext::Get().m_vendorCode) + "|" +
                      Utf16ToUtf8(UserContext::Get().m_machineId));
        // A day without movements is reported, then the balance line is refreshed.
        ASSERT_EQ(m_script.boxes.Calls().size(), 1u);
        EXPECT_EQ(m_script.boxes.Last().text, u"暂无数据");
        // Balances are shown with two decimals.
        EXPECT_EQ(Find(dlg, u"lblAccountInfo")->GetText(),
                  u"u1 账户彩金:1234.50元, 冻结彩金:5.50元");
    });
    EXPECT_EQ(UserContext::Get().m_balance, u"1234.5");
    EXPECT_EQ(UserContext::Get().m_frozenBalance, u"5.5");
}

TEST_F(AccountRecordsDlgTest, MovementsShowTheirKindAmountBalanceAndSerial) {
    // The header declares 3 rows. The second line has only four fields and is not shown, so the
    // rows shown are the first, third and fourth lines.
    m_script.Answer(4011,
                    "1|3\n45000.5|2|-100|AB12CD34|1000\n45000.5|2|-100|\n"
                    "45000.75|13|250.5||900\n45001|25|0|x|0");
    Run([&](CAccountRecordsDlg& dlg) {
        EXPECT_TRUE(m_script.boxes.Calls().empty());
        EXPECT_EQ(static_cast<CListUI*>(Find(dlg, u"listAR"))->GetCount(), 3);
        // The fraction of the day number is the time of day: .5 is noon and .75 is six in the
        // evening. The balance column is the last field plus the amount: 1000 + −100 = 900.00.
        EXPECT_EQ(Row(dlg, 0),
                  (std::vector<std::u16string>{u"2023-03-15 12:00:00", u"让球盘下注盈亏",
                                               u"-100.00", u"900.00", u"流水号: AB12CD34"}));
        // 900 + 250.5 = 1150.50; an empty serial leaves the last cell empty.
        EXPECT_EQ(Row(dlg, 1), (std::vector<std::u16string>{u"2023-03-15 18:00:00", u"过关投注盈亏",
                                                            u"250.50", u"1150.50", u""}));
        // An unknown kind (25) gives an empty kind text.
        EXPECT_EQ(Row(dlg, 2).at(1), u"");
    });
}

TEST_F(AccountRecordsDlgTest, FailuresAreToldAndLeaveTheBalancesAlone) {
    struct Case {
        const char* movements;
        const char* balances;
        std::vector<std::u16string> boxes;
    } cases[] = {
        {"0|请重新登陆", "1|2", {u"请重新登陆", u"服务器返回信息格式错误"}},
        {"1", "0|帐户已冻结|x|x|x|x", {u"暂无数据!", u"帐户已冻结"}},
        {"1|", "", {u"暂无数据", u"暂无数据!"}},
        // An amount and a balance whose sum is beyond a number: refused, not shown as "inf".
        {"1|1\n45000.5|2|1e308|x|1e308",
         "1|2",
         {u"服务器返回信息格式错误", u"服务器返回信息格式错误"}},
    };
    for (const Case& c : cases) {
        m_script.Answer(4011, c.movements);
        m_script.Answer(4012, c.balances);
        m_script.boxes.Clear();
        UserContext::Get().m_balance = u"10";
        Run([&](CAccountRecordsDlg& dlg) {
            EXPECT_EQ(Find(dlg, u"lblAccountInfo")->GetText(),
                      u"u1 账户彩金:10.00元, 冻结彩金:0.00元");
        });
        std::vector<std::u16string> shown;
        for (const auto& box : m_script.boxes.Calls()) {
            shown.push_back(box.text);
            // Every message box uses the same caption.
            EXPECT_EQ(box.caption, u"提示");
        }
        EXPECT_EQ(shown, c.boxes) << c.movements;
        EXPECT_EQ(UserContext::Get().m_balance, u"10");
    }
}

// The wait of the movements closed by the window system: nothing to tell, and the balances
// are fetched all the same.
TEST_F(AccountRecordsDlgTest, ACancelledMovementsQueryStillRefreshesTheBalances) {
    m_script.Stall(4011, 400);
    testing::ModalDriver waits;
    waits.When(u"CNetWait",
               [](WindowImplBase& w) { static_cast<CNetWait&>(w).GetTask().Cancel(); });
    Run([&](CAccountRecordsDlg& dlg) {
        EXPECT_EQ(waits.Pending(), 0u);
        EXPECT_TRUE(m_script.boxes.Calls().empty());
        // The balances query still runs after the cancelled movements query.
        EXPECT_NE(m_script.Last().find("txtSubjectID=4012"), std::string::npos);
        EXPECT_EQ(static_cast<CListUI*>(Find(dlg, u"listAR"))->GetCount(), 0);
        EXPECT_EQ(Find(dlg, u"lblAccountInfo")->GetText(),
                  u"u1 账户彩金:1234.50元, 冻结彩金:5.50元");
    });
    EXPECT_EQ(UserContext::Get().m_balance, u"1234.5");
}

TEST_F(AccountRecordsDlgTest, ASevenDayRangeIsRefusedWithoutAnyRequest) {
    Run([&](CAccountRecordsDlg& dlg) {
        SYSTEMTIME from;
        from.wYear = 2025;
        from.wMonth = 1;
        from.wDay = 8;
        SYSTEMTIME to = from;
        // Counting whole days, from the 1st through the 8th is seven days in reverse order; this
        // is refused before any request is sent.
        to.wDay = 1;  // reversed, and exactly seven whole days
        static_cast<CDateTimeUI*>(Find(dlg, u"dtFrom"))->SetTime(from);
        static_cast<CDateTimeUI*>(Find(dlg, u"dtTo"))->SetTime(to);
        m_script.boxes.Clear();
        const std::size_t before = m_script.Count();
        ASSERT_TRUE(ClickControl(dlg, u"btnQuery"));
        EXPECT_EQ(m_script.Count(), before);
        EXPECT_EQ(m_script.boxes.Last().text, u"最多查询7天的记录");
        // Through the 2nd the span is six days, so the query runs.
        to.wDay = 2;
        static_cast<CDateTimeUI*>(Find(dlg, u"dtTo"))->SetTime(to);
        ASSERT_TRUE(ClickControl(dlg, u"btnQuery"));
        EXPECT_NE(m_script.Last().find("txtSubjectID=4012"), std::string::npos);
        // The dates are put in order: the earlier day starts at 000000 and the later day ends at
        // 235959.
        EXPECT_NE(m_script.At(before).find("txtPara=20250102000000|20250108235959|0"),
                  std::string::npos);
    });
}

}  // namespace
}  // namespace ludora
