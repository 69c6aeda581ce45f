// What follows a bet placed from the main window, against the demo service: the header shows
// the balance the bet left at once, and a bet whose reply was lost is offered in the unsettled
// list, where it shows, with the bet dialog still open on its amount.
#include <filesystem>
#include <memory>

#include "access/placed_bets.h"
#include "app_fixture.h"
#include "records/bet_record_dlg.h"
#include "ui/list.h"

namespace ludora {
namespace {

using apptest::AppTest;

constexpr char kPath[] = "/betengine/ZOReroro220.dll";

class BetFollowUpTest : public AppTest {
protected:
    // Runs the main window with `action` inside it.
    void Run(const std::function<void(LudoraDlg&)>& action) {
        testing::ModalDriver driver;
        driver.When(u"LudoraDlg", [&](WindowImplBase& w) { action(static_cast<LudoraDlg&>(w)); });
        LudoraDlg dlg;
        ASSERT_NE(dlg.Create(nullptr, u"体育", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
        dlg.ShowModal();
        EXPECT_EQ(driver.Pending(), 0u);
    }
    static CControlUI* Find(WindowImplBase& w, std::u16string_view name) {
        return w.GetPaintManager().FindControl(name);
    }
    // Shows the football handicap page and clicks the home odds of its first match.
    static void BetOnFirstMatch(LudoraDlg& w) {
        testing::ClickControl(w, u"btn_ZQ_RQP");
        auto* list = static_cast<CListUI*>(Find(w, u"listZQRQP"));
        ASSERT_TRUE(testing::WaitUntil([&] { return list->GetCount() > 1; }));
        ASSERT_TRUE(testing::ClickControl(testing::ShowListRowControl(list, 1, u"btnBetHome")));
    }
    static std::string ShotPath(const char* name) {
        std::filesystem::create_directories(LUDORA_TEST_OUT);
        return std::string(LUDORA_TEST_OUT) + name;
    }
};

TEST_F(BetFollowUpTest, AcceptedBetShowsTheNewBalanceInTheHeaderAtOnce) {
    Demo();
    LogIn();
    UserContext& context = UserContext::Get();
    context.m_balance = u"0";
    context.m_frozenBalance = u"0";
    double fetched = 0;
    std::u16string fetchedLabel, afterBet;
    Run([&](LudoraDlg& w) {
        CControlUI* label = Find(w, u"lblUserInfo");
        // The balance the service holds, as the refresh button fetches it.
        const std::u16string initial = label->GetText();
        testing::ClickControl(w, u"btnLogin");  // labelled "刷新" for a member
        ASSERT_TRUE(testing::WaitUntil([&] { return label->GetText() != initial; }));
        fetchedLabel = label->GetText();
        fetched = ToDouble(context.m_balance);

        testing::ModalDriver bet;
        bet.When(u"CSingleBetDlg", [](WindowImplBase& dlg) {
            testing::TypeKeys(dlg, u"editAmount", u"100");
            testing::ClickControl(dlg, u"btnConfirm");
        });
        BetOnFirstMatch(w);
        EXPECT_EQ(bet.Pending(), 0u);
        // No refresh timer runs in this time: the bet itself asks for the balances.
        testing::WaitUntil([&] { return label->GetText() != fetchedLabel; });
        afterBet = label->GetText();
        testing::RunEventsFor(100);
        EXPECT_TRUE(testing::SaveWindowShot(w, ShotPath("main-window-after-bet.png")));
        w.Close(kMainRelogin);
    });
    ASSERT_GT(fetched, 100.0) << Utf16ToUtf8(fetchedLabel);
    ASSERT_FALSE(m_boxes.Calls().empty());
    EXPECT_EQ(m_boxes.Last().type, MB_ICONINFORMATION) << Utf16ToUtf8(m_boxes.Last().text);
    EXPECT_DOUBLE_EQ(ToDouble(context.m_balance), fetched - 100);
    EXPECT_EQ(afterBet, Format("Hi demo, 账户彩金:%.2f元, 冻结彩金:%.2f元", fetched - 100,
                               ToDouble(context.m_frozenBalance)));
}

// The service takes the bet, then the connection drops before its answer.
TEST_F(BetFollowUpTest, LostReplyOpensTheUnsettledBetsWhereTheBetShows) {
    demo::DemoServer& demo = Demo();
    test::TestServer& server = Scripted();
    // The service's answer that never reached the client (kept by the handler, which the
    // server may still run as the test ends).
    auto taken = std::make_shared<std::string>();
    server.Handle(kPath, [&demo, taken](const httplib::Request& req, httplib::Response& res) {
        const std::string body = demo.BettingReply(req.target);
        if (req.get_param_value("txtSubjectID") == "3010") {
            *taken = body;
            res.set_content_provider(64, "text/plain",
                                     [](std::size_t, std::size_t, httplib::DataSink&) {
                                         return false;  // cut before a byte of the answer
                                     });
            return;
        }
        res.set_content(body, "text/plain");
    });
    LogIn();
    UserContext::Get().m_balance = u"100000";
    m_boxes.Answer(IDYES);
    std::u16string kept;
    bool stillOpen = false;
    int page = -1;
    std::vector<std::u16string> amounts;  // of the handicap bets listed, newest first
    Run([&](LudoraDlg& w) {
        testing::ModalDriver records;
        records.When(u"CBetRecordDlg", [&](WindowImplBase& dlg) {
            auto& recordsDlg = static_cast<CBetRecordDlg&>(dlg);
            page = static_cast<CTabLayoutUI*>(dlg.GetPaintManager().FindControl(u"tabBR"))
                       ->GetCurSel();
            auto* list = static_cast<CListUI*>(dlg.GetPaintManager().FindControl(u"listWJDS"));
            testing::WaitUntil([&] { return list->GetCount() > 0; });
            if (recordsDlg.Current() != nullptr &&
                recordsDlg.Current()->Kind() == BetRecordList::kUnsettledSingle) {
                for (int r = 0; r < list->GetCount(); ++r) {
                    auto* row = dynamic_cast<CListTextElementUI*>(list->GetItemAt(r));
                    const char16_t* kind = row != nullptr ? row->GetText(1) : nullptr;
                    const char16_t* amount = row != nullptr ? row->GetText(3) : nullptr;
                    if (kind != nullptr && amount != nullptr &&
                        std::u16string_view(kind) == u"让球(分)盘") {
                        amounts.emplace_back(amount);
                    }
                }
            }
            testing::RunEventsFor(100);
            EXPECT_TRUE(testing::SaveWindowShot(dlg, ShotPath("lost-bet-unsettled-records.png")));
            dlg.Close(IDOK);
        });
        testing::ModalDriver bet;
        bet.When(u"CSingleBetDlg", [&](WindowImplBase& dlg) {
            testing::TypeKeys(dlg, u"editAmount", u"100");
            testing::ClickControl(dlg, u"btnConfirm");
            stillOpen = IsWindow(dlg.GetHWND());
            kept = Find(dlg, u"editAmount")->GetText();
            dlg.Close(IDCANCEL);
        });
        BetOnFirstMatch(w);
        EXPECT_EQ(bet.Pending(), 0u);
        EXPECT_EQ(records.Pending(), 0u) << "the unsettled bets were not offered";
        w.Close(kMainRelogin);
    });
    ASSERT_FALSE(m_boxes.Calls().empty());
    EXPECT_EQ(m_boxes.Last().caption, u"网络连接失败");
    EXPECT_NE(m_boxes.Last().text.find(kUncertainBetText), std::u16string::npos);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(kept, u"100");
    EXPECT_EQ(page, 0) << "未结单式";
    // The service took the bet, and it shows among the unsettled bets.
    EXPECT_EQ(taken->substr(0, 2), "1|") << *taken;
    ASSERT_FALSE(amounts.empty());
    EXPECT_EQ(amounts.front(), u"100.00") << "the newest handicap bet";
}

}  // namespace
}  // namespace ludora
