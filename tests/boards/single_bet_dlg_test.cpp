/*
 * Drives CSingleBetDlg against a local TestServer that answers kPath with GBK-encoded replies. The
 * tests cover which amounts and odds are refused before anything is sent, the exact query sent,
 * and how each reply or network failure is shown. They also cover the return line and the
 * settlement table for split lines. The fixture fills the shared UserContext (host, user,
 * password, balance) in its constructor and clears it in its destructor, so one test's user never
 * carries into the next. Dialogs run modally, and ModalDriver callbacks act inside the modal loop;
 * MessageBoxRecorder catches every box and can give a preset answer.
 */
#include "boards/single_bet_dlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "access/net_wait.h"
#include "access/placed_bets.h"
#include "base/text.h"
#include "board_host.h"
#include "domain/amounts.h"
#include "net/test_server.h"
#include "net/user_context.h"
#include "ui/message_box_recorder.h"
#include "ui/modal_driver.h"

namespace ludora {
namespace {

using testing::MessageBoxRecorder;

// The only path the server answers; LastQuery and RequestCount therefore measure exactly what the
// dialog sent.
constexpr char kPath[] = "/betengine/ZOReroro220.dll";

class SingleBetTest : public ::testing::Test {
protected:
    // A success reply is the default answer, so tests about refusals or the query text need not
    // set one.
    SingleBetTest() : m_server(Options()) {
        testing::UseSkinFolder();
        UserContext& context = UserContext::Get();
        context.m_serverHost = Utf8ToUtf16(m_server.Address());
        context.m_userName = u"u1";
        context.m_password = u"p1";
        context.m_balance = u"1000000";
        Answer("1|投注成功");
    }
    ~SingleBetTest() override {
        UserContext& context = UserContext::Get();
        context.m_serverHost.clear();
        context.m_userName.clear();
        context.m_password.clear();
        context.m_balance.clear();
    }
    static test::TestServer::Options Options() {
        test::TestServer::Options options;
        options.port = 443;
        return options;
    }
    // The reply is converted to GBK before it is served, so the Chinese texts in the boxes show
    // that the dialog decoded GBK. `status` lets a case return an HTTP error.
    void Answer(const std::string& utf8, int status = 200) {
        m_server.Reply(kPath, status, Utf16ToGbk(Utf8ToUtf16(utf8)));
    }
    // Opens the dialog, types `amount`, presses 确定 and then cancels if still open; returns
    // the close code.
    UINT Bet(const std::string& amount, int mode = kSingleBetMode) {
        testing::ModalDriver driver;
        driver.When(u"CSingleBetDlg", [&](WindowImplBase& dlg) {
            m_shown.clear();
            for (const char16_t* name : {u"lblMatchInfo", u"lblChoice", u"lblOdd"}) {
                m_shown.push_back(dlg.GetPaintManager().FindControl(name)->GetText());
            }
            dlg.GetPaintManager().FindControl(u"editAmount")->SetText(Utf8ToUtf16(amount));
            testing::ClickControl(dlg, u"btnConfirm");
            dlg.Close(IDCANCEL);
        });
        // Fields are set after Create and before ShowModal, so they are in place before the modal
        // loop starts; the dialog is deleted only once ShowModal returns.
        auto* dlg = new CSingleBetDlg;
        dlg->Create(nullptr, u"投注", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE);
        dlg->m_betItemId = u"12345";
        dlg->m_netOdds = u"0.9";
        dlg->m_displayedOdds = u"1.900";
        dlg->m_choice = u"曼城(中)";
        dlg->m_matchText = u"曼城(中) 对 利物浦 的让球为 半球";
        dlg->m_mode = mode;
        dlg->CenterWindow();
        const UINT code = dlg->ShowModal();
        delete dlg;
        return code;
    }
    // Opens a dialog set up by `setup`, runs `action` in it once it shows, and returns the
    // close code (99 when `action` found the dialog still open and closed it itself).
    UINT Run(const std::function<void(CSingleBetDlg&)>& setup,
             const std::function<void(CSingleBetDlg&)>& action) {
        testing::ModalDriver driver;
        driver.When(u"CSingleBetDlg", [&](WindowImplBase& dlg) {
            action(static_cast<CSingleBetDlg&>(dlg));
            dlg.Close(99);
        });
        auto* dlg = new CSingleBetDlg;
        dlg->Create(nullptr, u"投注", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE);
        dlg->m_betItemId = u"12345";
        dlg->m_netOdds = u"0.9";
        dlg->m_displayedOdds = u"1.900";
        dlg->m_choice = u"曼城(中)";
        dlg->m_matchText = u"曼城(中) 对 利物浦 的让球为 半球/一球";
        setup(*dlg);
        dlg->CenterWindow();
        const UINT code = dlg->ShowModal();
        delete dlg;
        return code;
    }
    // "(missing)" makes a failed lookup show up in the assertion message instead of crashing on
    // null.
    static std::u16string Text(CSingleBetDlg& dlg, std::u16string_view name) {
        CControlUI* c = dlg.GetPaintManager().FindControl(name);
        return c != nullptr ? c->GetText() : u"(missing)";
    }
    // The return line as the user sees it: its text, or "" while it is hidden.
    static std::string ShownReturn(CSingleBetDlg& dlg) {
        CControlUI* c = dlg.GetPaintManager().FindControl(u"lblReturn");
        return c != nullptr && c->IsVisible() ? Utf16ToUtf8(c->GetText()) : "";
    }
    // The target includes the query string, which is what the tests compare.
    std::string LastQuery() const {
        auto requests = m_server.Requests();
        return requests.empty() ? "" : requests.back().target;
    }

    MessageBoxRecorder m_boxes;
    test::TestServer m_server;
    // Filled by Bet with the match, choice and odds labels.
    std::vector<std::u16string> m_shown;
};

TEST_F(SingleBetTest, ShowsTheSelectionAndSendsThePaddedParameters) {
    EXPECT_EQ(Bet("100"), static_cast<UINT>(IDOK));
    EXPECT_EQ(m_shown, (std::vector<std::u16string>{u"曼城(中) 对 利物浦 的让球为 半球",
                                                    u"您的选择: 曼城(中)", u"赔率: 1.900"}));
    // txtPara pads the bet id 12345 to ten digits and net odds 0.9 to 900 thousandths in eight
    // digits. The amount 100 is padded to six digits.
    EXPECT_EQ(LastQuery(),
              "/betengine/ZOReroro220.dll?DATA_TRANS&txtLanguage=1&txtSubjectID=3010"
              "&txtUserName=u1&txtPwd=p1&txtPara=1|0000012345|00000900|1|00000001|000100|0");
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_EQ(m_boxes.Last().text, u"投注成功");
    EXPECT_EQ(m_boxes.Last().type, MB_ICONINFORMATION);
}

TEST_F(SingleBetTest, TakingAnOfferSendsTheIdAndThePlainAmount) {
    EXPECT_EQ(Bet("250", kTakeOfferMode), static_cast<UINT>(IDOK));
    // Offer mode uses subject 3009, and its txtPara is only the id and the unpadded amount.
    EXPECT_EQ(LastQuery(),
              "/betengine/ZOReroro220.dll?DATA_TRANS&txtLanguage=1&txtSubjectID=3009"
              "&txtUserName=u1&txtPwd=p1&txtPara=12345|250");
}

// The balance with decimals shows the balance comparison reads decimal text. The cases show what
// gets sent: whole numbers from 10 to 999999 with no leading zero, space or exponent.
TEST_F(SingleBetTest, AmountsOutsideTheRulesAreRefusedBeforeSending) {
    UserContext::Get().m_balance = u"1000000.00";
    struct Case {
        const char* amount;
        const char* box;  // nullptr: the bet is sent
    } cases[] = {
        {"9", "请输入正确的金额"},
        {"1000000", "请输入正确的金额"},
        {"05", "请输入正确的金额"},
        {"", "请输入正确的金额"},
        {"1e3", "请输入正确的金额"},
        {" 100", "请输入正确的金额"},
        {"10", nullptr},
        {"999999", nullptr},
    };
    for (const Case& c : cases) {
        m_boxes.Clear();
        const std::size_t before = m_server.RequestCount();
        const UINT code = Bet(c.amount);
        // Every case raises a box: a refusal warns, and a sent bet shows the server's success
        // text.
        ASSERT_FALSE(m_boxes.Calls().empty()) << c.amount;
        if (c.box != nullptr) {
            EXPECT_EQ(Utf16ToUtf8(m_boxes.Last().text), c.box) << c.amount;
            EXPECT_EQ(m_boxes.Last().type, MB_ICONEXCLAMATION) << c.amount;
            EXPECT_EQ(m_server.RequestCount(), before) << c.amount;
            EXPECT_EQ(code, static_cast<UINT>(IDCANCEL)) << c.amount;
        } else {
            EXPECT_EQ(m_server.RequestCount(), before + 1) << c.amount;
            EXPECT_EQ(code, static_cast<UINT>(IDOK)) << c.amount;
        }
    }
    // 999999 fills all six digits of the amount field, so it appears unpadded.
    EXPECT_NE(LastQuery().find("|999999|0"), std::string::npos);
}

TEST_F(SingleBetTest, AmountMayEqualTheBalanceButNotExceedIt) {
    UserContext::Get().m_balance = u"100";
    // The limit is inclusive: 101 against a balance of 100 is refused without a request, and 100
    // is sent.
    EXPECT_EQ(Bet("101"), static_cast<UINT>(IDCANCEL));
    EXPECT_EQ(m_boxes.Last().text, u"投注彩金不能超过可用金");
    EXPECT_EQ(m_server.RequestCount(), 0u);
    EXPECT_EQ(Bet("100"), static_cast<UINT>(IDOK));
    EXPECT_EQ(m_server.RequestCount(), 1u);
}

// Only status 1 in a 200 reply closes with IDOK. A reply without '|' is a format error, empty text
// gets the no-data box, and an HTTP error gets its own caption and icon.
TEST_F(SingleBetTest, EveryReplyIsShownAndOnlyASuccessCloses) {
    struct Case {
        const char* reply;
        int status;
        const char* box;
        const char* caption;
        UINT icon;
        UINT code;
    } cases[] = {
        {"1|下注成功,单号123", 200, "下注成功,单号123", "提示", MB_ICONINFORMATION, IDOK},
        {"0|赔率已变化", 200, "赔率已变化", "提示", MB_ICONEXCLAMATION, IDCANCEL},
        {"2|", 200, "", "提示", MB_ICONEXCLAMATION, IDCANCEL},
        {"1", 200, "服务器返回信息格式错误", "提示", MB_ICONEXCLAMATION, IDCANCEL},
        {"", 200, "暂无数据!", "提示", MB_ICONEXCLAMATION, IDCANCEL},
        {"1|ok", 500, "", "网络连接失败", MB_OK | MB_ICONERROR, IDCANCEL},
    };
    for (const Case& c : cases) {
        Answer(c.reply, c.status);
        m_boxes.Clear();
        EXPECT_EQ(Bet("100"), c.code) << c.reply;
        ASSERT_EQ(m_boxes.Calls().size(), 1u) << c.reply;
        // A failed request may still have placed the bet: its box says so after the error.
        const std::string box = c.status == 200
                                    ? std::string(c.box)
                                    : "HTTP状态错误[500]\r\n\r\n" + Utf16ToUtf8(kUncertainBetText);
        EXPECT_EQ(Utf16ToUtf8(m_boxes.Last().text), box) << c.reply;
        EXPECT_EQ(Utf16ToUtf8(m_boxes.Last().caption), c.caption) << c.reply;
        EXPECT_EQ(m_boxes.Last().type, c.icon) << c.reply;
    }
}

TEST_F(SingleBetTest, GuestIsToldToLogInAndCancelCloses) {
    // An empty password makes the user a guest: the dialog refuses before any request. The second
    // half shows the cancel button alone closes an unfilled dialog with IDCANCEL.
    UserContext::Get().m_password.clear();
    EXPECT_EQ(Bet("100"), static_cast<UINT>(IDCANCEL));
    EXPECT_EQ(m_boxes.Last().text, u"游客模式无法进行投注,请登陆");
    EXPECT_EQ(m_boxes.Last().type, MB_OK);
    EXPECT_EQ(m_server.RequestCount(), 0u);

    testing::ModalDriver driver;
    driver.When(u"CSingleBetDlg",
                [](WindowImplBase& dlg) { testing::ClickControl(dlg, u"btnCancel"); });
    CSingleBetDlg dlg;
    dlg.Create(nullptr, u"投注", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE);
    EXPECT_EQ(dlg.ShowModal(), static_cast<UINT>(IDCANCEL));
}

// The wait window closed by the window system while the bet was on its way: the bet may
// have reached the server, as after a network failure.
TEST_F(SingleBetTest, CancelledWaitIsToldAsUncertainAndKeepsTheDialog) {
    // Stalling keeps the request open, so the wait window is still up when the second driver
    // cancels its task.
    m_server.StallBeforeHeaders(kPath);
    testing::ModalDriver cancel;
    cancel.When(u"CNetWait",
                [](WindowImplBase& wait) { static_cast<CNetWait&>(wait).GetTask().Cancel(); });
    std::u16string kept;
    const UINT code = Run([](CSingleBetDlg&) {},
                          [&](CSingleBetDlg& dlg) {
                              testing::TypeKeys(dlg, u"editAmount", u"100");
                              testing::ClickControl(dlg, u"btnConfirm");
                              // Read while the dialog is still open, after the failed send, to
                              // show that the typed amount was not cleared.
                              kept = Text(dlg, u"editAmount");
                          });
    EXPECT_EQ(code, 99u) << "the dialog stays open";
    EXPECT_EQ(kept, u"100");
    // The cancel may come before or after the request reaches the server, so either count passes.
    EXPECT_LE(m_server.RequestCount(), 1u);
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_EQ(m_boxes.Last().caption, u"网络连接失败");
    EXPECT_NE(m_boxes.Last().text.find(kUncertainBetText), std::u16string::npos);
}

// Odds whose code is zero or below are never sent.
TEST_F(SingleBetTest, OddsNoBetCanBeSentAtAreRefused) {
    // Zero, a negative value, 0.0004 (below one thousandth) and empty odds are all refused with
    // kUnusableOddsText; the dialog stays open and nothing is sent.
    for (const char16_t* net : {u"0", u"-0.050", u"0.0004", u""}) {
        m_boxes.Clear();
        const UINT code = Run([&](CSingleBetDlg& dlg) { dlg.m_netOdds = net; },
                              [&](CSingleBetDlg& dlg) {
                                  testing::TypeKeys(dlg, u"editAmount", u"100");
                                  testing::ClickControl(dlg, u"btnConfirm");
                              });
        EXPECT_EQ(code, 99u) << Utf16ToUtf8(net);
        ASSERT_EQ(m_boxes.Calls().size(), 1u) << Utf16ToUtf8(net);
        EXPECT_EQ(m_boxes.Last().text, kUnusableOddsText);
    }
    EXPECT_EQ(m_server.RequestCount(), 0u);
}

std::string ShotPath(const char* name) {
    return std::string(LUDORA_TEST_OUT) + name;
}

TEST_F(SingleBetTest, ReturnFollowsEveryKeyWhileTheAmountIsOneThatWouldBeSent) {
    UserContext::Get().m_balance = u"1000";
    std::vector<std::string> shown;
    Run([](CSingleBetDlg&) {},
        [&](CSingleBetDlg& dlg) {
            shown.push_back(ShownReturn(dlg));
            // With a balance of 1000 the keys give "1" hidden (below 10), "10" 9.00, "100" 90.00
            // and "1005" hidden (above the balance). Backspaces return through 90.00, 9.00 and
            // hidden to empty, and "0" and "05" stay hidden.
            for (char16_t key : std::u16string(u"1005\b\b\b\b05")) {
                ASSERT_TRUE(testing::TypeKeys(dlg, u"editAmount", std::u16string(1, key)));
                shown.push_back(ShownReturn(dlg));
            }
        });
    EXPECT_EQ(shown, (std::vector<std::string>{"", "", "可赢 9.00 元", "可赢 90.00 元",
                                               "",  // 1005 is more than the balance
                                               "可赢 90.00 元", "可赢 9.00 元", "", "", "",
                                               ""}));  // "05" is refused, as the bet would be
}

TEST_F(SingleBetTest, ReturnIsWhatAWinPaysAtTheOddsTheBetIsSentWith) {
    struct Case {
        int mode;
        const char16_t* netOdds;
        const char16_t* displayedOdds;
        const char16_t* amount;
        const char* shown;
    } cases[] = {
        {kSingleBetMode, u"0.9", u"1.900", u"100", "可赢 90.00 元"},
        {kSingleBetMode, u"0.85", u"1.850", u"15", "可赢 12.75 元"},
        // The odds code truncates to thousandths, and so does the return.
        {kSingleBetMode, u"0.8888", u"1.889", u"1000", "可赢 888.00 元"},
        {kSingleBetMode, u"7.5", u"8.500", u"999999", "可赢 7499992.50 元"},
        // An offer comes with displayed odds only.
        {kTakeOfferMode, u"", u"1.950", u"100", "可赢 95.00 元"},
        {kSingleBetMode, u"0.9", u"1.900", u"9", ""},
        {kSingleBetMode, u"0.9", u"1.900", u"1000000", ""},
    };
    for (const Case& c : cases) {
        std::string shown = "(not run)";
        Run(
            [&](CSingleBetDlg& dlg) {
                dlg.m_mode = c.mode;
                dlg.m_netOdds = c.netOdds;
                dlg.m_displayedOdds = c.displayedOdds;
            },
            [&](CSingleBetDlg& dlg) {
                testing::TypeKeys(dlg, u"editAmount", c.amount);
                shown = ShownReturn(dlg);
            });
        EXPECT_EQ(shown, c.shown) << Utf16ToUtf8(c.amount) << " at " << Utf16ToUtf8(c.netOdds);
    }
    // The return line of the dialog as it opens by default, as the user sees it.
    std::string pictured = "(not run)";
    // Uses the defaults from Run, so the saved screenshot shows 100 at net 0.9.
    Run([](CSingleBetDlg&) {},
        [&](CSingleBetDlg& dlg) {
            testing::TypeKeys(dlg, u"editAmount", u"100");
            testing::RunEventsFor(100);
            pictured = ShownReturn(dlg);
            EXPECT_TRUE(testing::SaveWindowShot(dlg, ShotPath("single-bet-return.png")));
        });
    EXPECT_EQ(pictured, "可赢 90.00 元");
}

TEST_F(SingleBetTest, SplitLinePicksShowHowEachResultSettles) {
    struct Case {
        // The first field is the sport code and the last is the selection code, as the screenshot
        // check below reads them.
        PickLine line;
        const char* netOdds;
        const char* title;  // "" when no table shows
        const char* head;
        std::vector<std::vector<std::string>> rows;  // values, result, gain for 100
    } cases[] = {
        {{u"1", u"0", u"4"},
         "0.9",
         "结算一览: 半球/一球",
         "净胜球",
         {{"≤ 0", "输", "-100.00"}, {"1", "赢一半", "+45.00"}, {"≥ 2", "赢", "+90.00"}}},
        {{u"1", u"0", u"-1004"},  // the home side receives 半球/一球
         "0.95",
         "结算一览: 受让 半球/一球",
         "净胜球",
         {{"≤ -2", "输", "-100.00"}, {"-1", "输一半", "-50.00"}, {"≥ 0", "赢", "+95.00"}}},
        {{u"1", u"0", u"2"},
         "1.02",
         "结算一览: 平手/半球",
         "净胜球",
         {{"≤ -1", "输", "-100.00"}, {"0", "输一半", "-50.00"}, {"≥ 1", "赢", "+102.00"}}},
        {{u"1", u"3", u"-12"},
         "0.95",
         "结算一览: 2.5/3 小",
         "总进球",
         {{"≤ 2", "赢", "+95.00"}, {"3", "输一半", "-50.00"}, {"≥ 4", "输", "-100.00"}}},
        {{u"1", u"0", u"3"}, "0.9", "", "", {}},  // 半球: win or lose, no table
        {{u"9", u"0", u"4"}, "0.9", "", "", {}},  // basketball points are never split
        {{}, "0.9", "", "", {}},                  // a pick without a line
    };
    for (const Case& c : cases) {
        bool visible = false;
        std::string title, head;
        std::vector<std::vector<std::string>> rows;
        int width = 0;
        Run(
            [&](CSingleBetDlg& dlg) {
                dlg.m_line = c.line;
                dlg.m_netOdds = Utf8ToUtf16(c.netOdds);
            },
            [&](CSingleBetDlg& dlg) {
                testing::TypeKeys(dlg, u"editAmount", u"100");
                visible = dlg.GetPaintManager().FindControl(u"layOutcomes")->IsVisible();
                title = Utf16ToUtf8(Text(dlg, u"lblOutcomeTitle"));
                head = Utf16ToUtf8(Text(dlg, u"lblOutcomeHead"));
                width = dlg.GetPaintManager().GetClientSize().cx;
                auto* list =
                    static_cast<CContainerUI*>(dlg.GetPaintManager().FindControl(u"listOutcomes"));
                for (int i = 0; i < list->GetCount(); ++i) {
                    auto* row = static_cast<CContainerUI*>(list->GetItemAt(i));
                    std::vector<std::string> cells;
                    for (int j = 0; j < row->GetCount(); ++j) {
                        cells.push_back(Utf16ToUtf8(row->GetItemAt(j)->GetText()));
                    }
                    rows.push_back(cells);
                }
                if (c.line.sportCode == u"1" && c.line.selection == u"4") {
                    testing::RunEventsFor(100);
                    EXPECT_TRUE(testing::SaveWindowShot(dlg, ShotPath("single-bet-outcomes.png")));
                }
            });
        const std::string which = Utf16ToUtf8(c.line.betKind + u" " + c.line.selection);
        EXPECT_EQ(visible, !c.rows.empty()) << which;
        EXPECT_EQ(rows, c.rows) << which;
        // The dialog widens from 400 to 650 only when the table shows.
        EXPECT_EQ(width, c.rows.empty() ? 400 : 650) << which;
        if (!c.rows.empty()) {
            EXPECT_EQ(title, c.title) << which;
            EXPECT_EQ(head, c.head) << which;
        }
    }
}

// Row 1, column 2 is the half-win gain; it stays empty while no amount is typed and empties again
// after the last key is erased.
TEST_F(SingleBetTest, OutcomeAmountsFollowTheAmountTyped) {
    std::vector<std::string> gains;
    Run(
        [](CSingleBetDlg& dlg) {
            dlg.m_line = {u"1", u"0", u"4"};
        },
        [&](CSingleBetDlg& dlg) {
            auto* list =
                static_cast<CContainerUI*>(dlg.GetPaintManager().FindControl(u"listOutcomes"));
            auto gain = [&] {
                return Utf16ToUtf8(
                    static_cast<CContainerUI*>(list->GetItemAt(1))->GetItemAt(2)->GetText());
            };
            gains.push_back(gain());
            testing::TypeKeys(dlg, u"editAmount", u"15");
            gains.push_back(gain());
            testing::TypeKeys(dlg, u"editAmount", u"\b");
            gains.push_back(gain());
        });
    // Half of 15 x 0.9 = 6.75 on top of the stake.
    EXPECT_EQ(gains, (std::vector<std::string>{"", "+6.75", ""}));
}

// The server reads the bet and drops the connection before it answers: the bet may stand.
TEST_F(SingleBetTest, LostReplyWarnsThatTheBetMayStandAndKeepsTheAmount) {
    m_server.ShortBody(kPath, 64, 0);
    std::vector<std::pair<HWND, BetRecordList>> opened;
    // The hook records the owner window and the list instead of opening a records dialog, so the
    // test can see whether Yes opened it.
    SetUnsettledRecordsOpener(
        [&](HWND owner, BetRecordList list) { opened.emplace_back(owner, list); });
    struct Case {
        int mode;
        int answer;
        BetRecordList list;
    } cases[] = {
        {kSingleBetMode, IDYES, BetRecordList::kUnsettledSingle},
        {kTakeOfferMode, IDYES, BetRecordList::kUnsettledPeer},
        {kSingleBetMode, IDNO, BetRecordList::kUnsettledSingle},
    };
    for (const Case& c : cases) {
        opened.clear();
        m_boxes.Clear();
        // Preset answer to the Yes/No box; IDNO must leave the hook uncalled.
        m_boxes.Answer(c.answer);
        HWND window = nullptr;
        std::u16string kept;
        const std::size_t before = m_server.RequestCount();
        const UINT code = Run([&](CSingleBetDlg& dlg) { dlg.m_mode = c.mode; },
                              [&](CSingleBetDlg& dlg) {
                                  window = dlg.GetHWND();
                                  testing::TypeKeys(dlg, u"editAmount", u"100");
                                  testing::ClickControl(dlg, u"btnConfirm");
                                  kept = Text(dlg, u"editAmount");
                              });
        EXPECT_EQ(m_server.RequestCount(), before + 1) << c.mode;
        EXPECT_EQ(code, 99u) << "the dialog stays open";
        EXPECT_EQ(kept, u"100");
        ASSERT_EQ(m_boxes.Calls().size(), 1u);
        const MessageBoxRequest box = m_boxes.Last();
        EXPECT_EQ(box.caption, u"网络连接失败");
        EXPECT_EQ(box.type, MB_YESNO | MB_ICONERROR);
        EXPECT_NE(box.text.find(kUncertainBetText), std::u16string::npos);
        EXPECT_NE(box.text.find(kOpenUnsettledQuestion), std::u16string::npos);
        if (c.answer == IDYES) {
            ASSERT_EQ(opened.size(), 1u);
            // The records are opened over the bet dialog's own window, which is still open.
            EXPECT_EQ(opened[0].first, window) << "the records open over the bet dialog";
            EXPECT_EQ(opened[0].second, c.list);
        } else {
            EXPECT_TRUE(opened.empty());
        }
    }
    EXPECT_TRUE(testing::SaveMessageBoxShot(m_boxes.Last(), ShotPath("single-bet-lost-reply.png")));

    // Without a records dialog to offer the box only warns.
    SetUnsettledRecordsOpener(nullptr);
    m_boxes.Clear();
    // Without an opener, the same lost reply gives a plain OK error box without the question.
    Bet("100");
    EXPECT_EQ(m_boxes.Last().type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(m_boxes.Last().text.find(kOpenUnsettledQuestion), std::u16string::npos);
}

}  // namespace
}  // namespace ludora
