/*
 * Checks the dialog that opens a betting market in three layers: the odds check and odds code on
 * their own, then reply parsing on a bare dialog, then the whole modal dialog against a local HTTP
 * test server. OpenBetTest points the shared UserContext at that server. Its handler answers each
 * request from m_replies, keyed by operation and parameter, and atomic flags can stall or drop an
 * answer. Run opens the dialog modally and hands it to a step function through a ModalDriver, so
 * each test works on live controls. Afterwards a test reads what the server was asked through
 * Asked and what was shown through the MessageBoxRecorder. Operation 4016 loads a page's events,
 * 4032 loads a match's outcomes and 3008 opens the market.
 */
#include "betentry/open_bet_dlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "access/net_wait.h"
#include "access/placed_bets.h"
#include "base/text.h"
#include "net/test_server.h"
#include "net/user_context.h"
#include "ui/message_box_recorder.h"
#include "ui/modal_driver.h"
#include "ui/paint_manager.h"

namespace ludora {
namespace {

using testing::MessageBoxRecorder;

// Only one refusal comes back, so the rows are grouped to show the order: format first, then the
// minimum, then the 20 % swing, then the stake cover. Each row reaches a rule only after passing
// the ones before it, and an empty refusal means accepted.
TEST(OfferedOdds, EveryRuleInItsOrderWithItsLimits) {
    constexpr const char* kFormat2 = "请输入正确的赔率(最多两位小数)！";
    constexpr const char* kFormat1 = "请输入正确的赔率(最多一位小数)！";
    constexpr const char* kMin = "赔率不能小于1.01！";
    constexpr const char* kMinScore = "赔率不能小于1.1！";
    constexpr const char* kSwing = "赔率上下浮动不能超过建议赔率的20%！";
    constexpr const char* kCover = "开盘彩金不能低于任意一个赔率减1乘以10！";
    struct Case {
        // Kind 1 is the win-draw-lose page, 2 the correct-score page and 3 over/under, as the page
        // tests below load them. Kind 2 allows one decimal and a minimum of 1.1, while kinds 6 and
        // 7 follow kind 1's rules in these rows.
        int kind;
        const char* entered;
        const char* suggested;
        int stake;
        const char* refusal;  // "" accepted
    } cases[] = {
        // format: at most two decimals, one on the correct-score kind
        {1, "1.01", "0.01", 100, ""},
        {1, "1.005", "0.005", 100, kFormat2},
        {1, "", "0.9", 100, kFormat2},
        {1, "abc", "0.9", 100, kFormat2},
        {1, " 1.90", "0.9", 100, kFormat2},
        {1, "-1.90", "0.9", 100, kFormat2},
        {1, "1,90", "0.9", 100, kFormat2},
        {7, "1.9.0", "0.9", 100, kFormat2},
        {1, "2.", "1.0", 100, ""},
        {2, "1.1", "0.1", 100, ""},
        {2, "1.05", "0.05", 100, kFormat1},
        {2, "12", "11", 200, ""},
        // minimum, checked before the swing
        {1, "1.00", "0.00", 100, kMin},
        {3, "1", "0.9", 100, kMin},
        {2, "1.0", "0.0", 100, kMinScore},
        {6, "1.09", "0.09", 100, ""},
        // at most 20 % from the suggested net odds 0.90: 1.72 to 2.08
        {1, "1.72", "0.900", 100, ""},
        {1, "1.71", "0.900", 100, kSwing},
        {1, "2.08", "0.900", 100, ""},
        {1, "2.09", "0.900", 100, kSwing},
        // exactly 20 % either way passes
        {3, "1.60", "0.5", 100, ""},
        {3, "1.40", "0.5", 100, ""},
        {1, "1.50", "-0.5", 100, kSwing},
        {1, "1.50", "", 100, kSwing},
        {1, "99999999999999999999", "0.9", 2147483647, kSwing},
        // a stake of at least ten times the net odds: 2.50 needs 15
        {1, "2.50", "1.5", 15, ""},
        {1, "2.50", "1.5", 14, kCover},
        {2, "30", "29", 290, ""},
        {2, "30", "29", 289, kCover},
    };
    // The text streamed after the check prints the row, so a failure names the case that broke.
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(CheckOfferedOdds(c.kind, Utf8ToUtf16(c.entered),
                                               Utf8ToUtf16(c.suggested), c.stake)),
                  c.refusal)
            << c.kind << " " << c.entered << " " << c.suggested << " " << c.stake;
    }
}

// The code is the net odds in thousandths, padded to seven digits. "1.95" is net 0.95, or 950
// thousandths, giving "0000950". "10" is net 9, giving "0009000", and "2." reads as 2.00, net 1,
// giving "0001000".
TEST(OfferedOdds, CodeIsTheNetOddsInThousandthsWithSevenDigits) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"1.95", u"0000950"}, {u"2.10", u"0001100"}, {u"1.01", u"0000010"}, {u"1.1", u"0000100"},
        {u"10", u"0009000"},   {u"2.", u"0001000"},   {u"1.29", u"0000290"}, {u"1.57", u"0000570"},
    };
    for (const auto& [entered, code] : cases) {
        EXPECT_EQ(OfferedOddsCode(entered), code) << Utf16ToUtf8(entered);
    }
}

TEST(OpenBetParse, RepliesAreGroupedOrRefusedWithTheirText) {
    COpenBetDlg dlg;
    std::u16string error;
    // The reply opens with a status and a count. Each later line is a match: id, event name, a day
    // number whose fraction is the time of day, then the home and away names. The line for 14 has
    // too few fields and is dropped, so only three of the four counted matches remain.
    ASSERT_TRUE(
        dlg.ParseEvents(u"1|4\n11|英超|46368.8125|0|主1|客1|0\n12|西甲|46368.8125|0|主2|"
                        u"客2|0\n13|英超|46369.8333333333|0|主3|客3|0\n14|英超|1|0|短",
                        error));
    // A fresh dialog files matches under kind 1 and groups them by event name in first-seen order:
    // 11 and 13 go under the first event, 12 under the second.
    const auto& events = dlg.m_events[1];
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, u"英超");
    ASSERT_EQ(events[0].matches.size(), 2u);
    const OpenMatch& m = events[0].matches[1];
    EXPECT_EQ(m.matchId, u"13");
    EXPECT_EQ(m.date, u"2026-12-13");
    // The fraction .8333333333 of the day number is 20 hours of 24, hence 20:00.
    EXPECT_EQ(m.time, u"20:00");
    EXPECT_EQ(m.homeName, u"主3");
    EXPECT_EQ(m.awayName, u"客3");
    EXPECT_EQ(events[1].name, u"西甲");

    dlg.m_currentKind = 3;
    ASSERT_TRUE(dlg.ParseOutcomes(u"1|3\n300|11|0.900\n301|-11|0.950\r\n302|9", error));
    const auto& outcomes = dlg.m_outcomes[3];
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].betItemId, u"300");
    EXPECT_EQ(outcomes[0].selectionText, u"2.5 大");
    EXPECT_EQ(outcomes[1].selection, u"-11");
    EXPECT_EQ(outcomes[1].suggestedNet, u"0.950");  // the carriage return is gone
    EXPECT_EQ(outcomes[1].selectionText, u"2.5 小");

    // An empty reply or a lone status gives the no-data text with "!". Status 0 gives the server's
    // text after the bar, and status 1 with a count of 0 gives no-data without the mark. Both
    // parsers report the same way.
    const std::pair<const char16_t*, const char16_t*> failures[] = {
        {u"", u"暂无数据!"},
        {u"1", u"暂无数据!"},
        {u"0|该赛事已停止开盘", u"该赛事已停止开盘"},
        {u"1|0", u"暂无数据"}};
    for (const auto& [reply, text] : failures) {
        EXPECT_FALSE(dlg.ParseEvents(reply, error));
        EXPECT_EQ(error, text);
        EXPECT_FALSE(dlg.ParseOutcomes(reply, error));
        EXPECT_EQ(error, text);
    }
    // A failed reply leaves what was loaded.
    EXPECT_EQ(dlg.m_outcomes[3].size(), 2u);
}

// --- The dialog against a server that answers by operation --------------------------------

constexpr char kPath[] = "/betengine/ZOReroro220.dll";

class OpenBetTest : public ::testing::Test {
protected:
    // The shared UserContext is filled here and cleared in the destructor, so a test that changes
    // it, such as the guest test clearing the password, leaves nothing for the next test.
    OpenBetTest() : m_server(Options()) {
        CPaintManagerUI::SetResourcePath(u"" LUDORA_SKIN_DIR);
        UserContext& context = UserContext::Get();
        context.m_serverHost = Utf8ToUtf16(m_server.Address());
        context.m_userName = u"banker";
        context.m_password = u"pw";
        // Keys are "operation|parameter": the event lists of kinds 1 and 3 and the outcomes of
        // matches 101 and 201. The market reply sits under the bare 3008, whose parameter differs
        // on every request. The 101 outcome reply ends in a carriage return the parser has to
        // strip.
        m_replies["4016|1"] =
            "1|3\n101|英超|46368.8125|0|曼城|利物浦|0\n102|英超|46368.875|0|阿森纳|切尔西|0\n"
            "103|西甲|46369.8333333333|0|皇家马德里|巴塞罗那|0";
        m_replies["4016|3"] = "1|1\n201|意甲|46368.8125|0|AC米兰|国际米兰|0";
        m_replies["4032|101"] =
            "1|6\n123|1|0.950\n4567|3|1.100\n130|2|2.300\n131|4|2.100\n132|5|0.300\n133|6|0.500\r";
        m_replies["4032|201"] = "1|2\n300|-11|0.800\n301|11|1.000";
        m_replies["3008"] = "1|开盘成功! 盘口编号: 9, 冻结彩金 100.00 元";
        m_server.Handle(
            kPath, [this](const httplib::Request& request, httplib::Response& response) {
                // The handler tries the exact key first, then the operation alone, and answers
                // status 0 for anything else, so an unexpected request shows up as a refusal text.
                const std::string subject = request.get_param_value("txtSubjectID");
                const std::string para = request.get_param_value("txtPara");
                auto it = m_replies.find(subject + "|" + para);
                if (it == m_replies.end()) {
                    it = m_replies.find(subject);
                }
                const std::string body = it != m_replies.end() ? it->second : "0|未知请求";
                const bool market = subject == "3008";
                // Holding the market answer for 400 ms gives a test time to cancel the wait while
                // the request is on its way.
                if (market && m_stallMarket.load()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(400));
                }
                // Only the market request, or outcome requests, can be dropped; event loads are
                // always answered.
                if ((market && m_dropMarket.load()) || (subject == "4032" && m_dropOutcomes)) {
                    // Read, then the connection drops before a byte of the answer.
                    response.set_content_provider(
                        64, "text/plain",
                        [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
                    return;
                }
                // Replies are written in UTF-8 here and sent as GBK.
                response.set_content(Utf16ToGbk(Utf8ToUtf16(body)), "text/plain");
            });
    }
    ~OpenBetTest() override {
        UserContext& context = UserContext::Get();
        context.m_serverHost.clear();
        context.m_userName.clear();
        context.m_password.clear();
    }
    static test::TestServer::Options Options() {
        test::TestServer::Options options;
        options.port = 443;
        return options;
    }
    // Opens the dialog over `owner`, runs `steps` once it is up, then cancels it if still open;
    // returns its close code.
    UINT Run(const std::function<void(COpenBetDlg&)>& steps, HWND owner = nullptr) {
        testing::ModalDriver driver;
        driver.When(u"COpenBetDlg", [&](WindowImplBase& w) {
            auto& dlg = static_cast<COpenBetDlg&>(w);
            steps(dlg);
            // Steps may close the dialog themselves, as a successful market does. Only a dialog
            // still open is cancelled, so the close code tells which happened.
            if (!FindWindowsByClass(u"COpenBetDlg").empty()) {
                dlg.Close(IDCANCEL);
            }
        });
        COpenBetDlg dlg;
        const UINT code = RunDialog(dlg, owner, u"开盘");
        EXPECT_EQ(driver.Pending(), 0u);
        return code;
    }
    // Operation and parameter of every request, in order ("4016|1").
    std::vector<std::string> Asked() const {
        std::vector<std::string> asked;
        for (const test::RecordedRequest& r : m_server.Requests()) {
            const auto subject = r.target.find("txtSubjectID=");
            const auto para = r.target.find("txtPara=");
            // 13 and 8 are the lengths of "txtSubjectID=" and "txtPara=". The operation is taken
            // as four characters and the parameter as the rest of the target, so txtPara is read
            // as the last query field. A market parameter keeps its own bars, giving
            // "3008|101|3|50|...".
            asked.push_back(r.target.substr(subject + 13, 4) + "|" + r.target.substr(para + 8));
        }
        return asked;
    }
    static CControlUI* Find(COpenBetDlg& dlg, std::u16string_view name) {
        return dlg.GetPaintManager().FindControl(name);
    }
    static CCheckBoxUI* Check(COpenBetDlg& dlg, std::u16string_view name) {
        return static_cast<CCheckBoxUI*>(Find(dlg, name));
    }
    // The odds edit is the second child of the row holding the check box. Its text is the shown
    // odds and its user data the suggested net odds from the reply.
    static CControlUI* EditOf(COpenBetDlg& dlg, std::u16string_view check) {
        CControlUI* row = Find(dlg, check)->GetParent();
        return row->GetChildAt(1);
    }
    static void PickMatch(COpenBetDlg& dlg, std::u16string_view list, int row) {
        static_cast<CListUI*>(Find(dlg, list))->SelectItem(row);
    }
    // The box is ticked before the odds are typed, so the dialog's clearing of overlapping
    // outcomes runs first. A later tick elsewhere can untick this one again.
    static void Offer(COpenBetDlg& dlg, std::u16string_view check, std::u16string_view odds) {
        Check(dlg, check)->SetCheck(true);
        EditOf(dlg, check)->SetText(odds);
    }
    // The stake is typed before the click, because the check reads the amount edit when Confirm is
    // pressed.
    static void Confirm(COpenBetDlg& dlg, std::u16string_view stake) {
        Find(dlg, u"editAmount")->SetText(stake);
        testing::ClickControl(dlg, u"btnConfirm");
    }

    // Records every message box the dialog shows, and can be told what a box returns.
    MessageBoxRecorder m_boxes;
    // Read by the server's handler: they outlive the server.
    std::atomic<bool> m_stallMarket{false};
    std::atomic<bool> m_dropMarket{false};
    std::atomic<bool> m_dropOutcomes{false};
    test::TestServer m_server;
    // Reply bodies by key. Tests overwrite entries before or during Run to change what the server
    // says next.
    std::map<std::string, std::string> m_replies;
};

// The main window as the dialog's owner: it hears when a market was opened.
class OwnerWindow : public WindowImplBase {
public:
    std::u16string GetSkinFile() override {
        // An inline skin: an empty 300×200 window, enough to own the dialog.
        return u"<Window size=\"300,200\"><VerticalLayout/></Window>";
    }
    LPCTSTR GetWindowClassName() const override { return u"COwnerWindow"; }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM, LPARAM, bool&) override {
        // Counts each notice that a market was opened.
        if (uMsg == kMsgBetAccepted) {
            ++accepted;
        }
        return 0;
    }
    int accepted = 0;
};

TEST_F(OpenBetTest, EventsMatchesAndOutcomesFillThePage) {
    // The dialog loads kind 1 events as it opens, selects the first event and lists its matches.
    // Outcome rows stay hidden until a match is picked.
    Run([&](COpenBetDlg& dlg) {
        EXPECT_EQ(Asked(), std::vector<std::string>{"4016|1"});
        auto* combo = static_cast<CComboUI*>(Find(dlg, u"comboEventsSPF"));
        ASSERT_EQ(combo->GetCount(), 2);
        EXPECT_EQ(combo->GetCurSel(), 0);
        EXPECT_EQ(combo->GetItemAt(0)->GetText(), u"英超");
        EXPECT_EQ(combo->GetItemAt(1)->GetText(), u"西甲");
        auto* list = static_cast<CListUI*>(Find(dlg, u"listSPF"));
        ASSERT_EQ(list->GetCount(), 2);
        auto* row = static_cast<CListTextElementUI*>(list->GetItemAt(1));
        EXPECT_EQ(row->GetUserData(), u"102");
        // Columns are date, event, time and "home vs away". The fraction .875 of 46368.875 is 21
        // hours of 24, hence 21:00.
        EXPECT_EQ(std::u16string(row->GetText(0)), u"2026-12-12");
        EXPECT_EQ(std::u16string(row->GetText(1)), u"英超");
        EXPECT_EQ(std::u16string(row->GetText(2)), u"21:00");
        EXPECT_EQ(std::u16string(row->GetText(3)), u"阿森纳 vs 切尔西");
        EXPECT_FALSE(Find(dlg, u"optionSPF1")->GetParent()->IsVisible());

        // Picking a row asks 4032 for that match and remembers its id under the current kind.
        PickMatch(dlg, u"listSPF", 0);
        EXPECT_EQ(Asked().back(), "4032|101");
        EXPECT_EQ(dlg.m_selectedMatch[1], u"101");
        // Shown odds are the suggested net plus one, with two decimals: 0.950 gives 1.95 and 2.300
        // gives 3.30. Each edit stays disabled until its box is ticked.
        const std::tuple<const char16_t*, const char16_t*, const char16_t*, const char16_t*>
            shown[] = {{u"optionSPF1", u"主队(左选项)胜", u"1.95", u"123"},
                       {u"optionSPF3", u"主队(左选项)胜或平", u"2.10", u"4567"},
                       {u"optionSPF2", u"主队(左选项)平", u"3.30", u"130"},
                       {u"optionSPF6", u"主队(左选项)平或负", u"1.50", u"133"}};
        for (const auto& [name, text, odds, id] : shown) {
            CCheckBoxUI* check = Check(dlg, name);
            EXPECT_TRUE(check->GetParent()->IsVisible()) << Utf16ToUtf8(name);
            EXPECT_FALSE(check->GetCheck());
            EXPECT_EQ(check->GetText(), text);
            EXPECT_EQ(check->GetUserData(), id);
            EXPECT_EQ(EditOf(dlg, name)->GetText(), odds);
            EXPECT_FALSE(EditOf(dlg, name)->IsEnabled());
        }
        // The edit keeps the raw suggested net text, which the odds check compares against.
        EXPECT_EQ(EditOf(dlg, u"optionSPF6")->GetUserData(), u"0.500");

        // Choosing another event refills the list and hides the outcomes again.
        combo->SelectItem(1);
        // The second event holds only match 103.
        ASSERT_EQ(list->GetCount(), 1);
        EXPECT_EQ(list->GetItemAt(0)->GetUserData(), u"103");
        EXPECT_FALSE(Find(dlg, u"optionSPF1")->GetParent()->IsVisible());
    });
}

TEST_F(OpenBetTest, WinDrawLoseTicksClearTheChoicesTheyOverlap) {
    // For each code, all six boxes are set without the dialog reacting, the code's own box is
    // cleared, and then it is ticked normally, so only that tick's clearing is measured. For
    // example, ticking 3 keeps only 4 and clears 1, 2, 5 and 6.
    Run([&](COpenBetDlg& dlg) {
        PickMatch(dlg, u"listSPF", 0);
        // Every page row exists, so all six codes can be ticked here.
        const int codes[] = {1, 2, 3, 4, 5, 6};
        const std::map<int, std::vector<int>> kept = {{1, {2, 4, 6}}, {2, {1, 4, 5}}, {3, {4}},
                                                      {4, {1, 2, 3}}, {5, {2}},       {6, {1}}};
        for (int code : codes) {
            for (int other : codes) {
                Check(dlg, Format("optionSPF%d", other))->SetCheck(true, false);
            }
            Check(dlg, Format("optionSPF%d", code))->SetCheck(false, false);
            Check(dlg, Format("optionSPF%d", code))->SetCheck(true);
            std::vector<int> ticked;
            for (int other : codes) {
                if (other != code && Check(dlg, Format("optionSPF%d", other))->GetCheck()) {
                    ticked.push_back(other);
                }
            }
            EXPECT_EQ(ticked, kept.at(code)) << code;
            EXPECT_TRUE(EditOf(dlg, Format("optionSPF%d", code))->IsEnabled());
        }
        Check(dlg, u"optionSPF3")->SetCheck(false);
        // Unticking a box disables its edit again.
        EXPECT_FALSE(EditOf(dlg, u"optionSPF3")->IsEnabled());
        // Only a tick of code 5 cleared code 3: its edit went with it.
        Check(dlg, u"optionSPF3")->SetCheck(true);
        Check(dlg, u"optionSPF5")->SetCheck(true);
        EXPECT_FALSE(Check(dlg, u"optionSPF3")->GetCheck());
        EXPECT_FALSE(EditOf(dlg, u"optionSPF3")->IsEnabled());
    });
}

TEST_F(OpenBetTest, ConfirmSendsTheTickedOutcomesAndClosesAfterSuccess) {
    const UINT code = Run([&](COpenBetDlg& dlg) {
        PickMatch(dlg, u"listSPF", 0);
        Offer(dlg, u"optionSPF1", u"1.95");
        Offer(dlg, u"optionSPF3", u"2.10");  // clears 1
        Offer(dlg, u"optionSPF1", u"1.95");
        Offer(dlg, u"optionSPF4", u"3.10");
        Check(dlg, u"optionSPF4")->SetCheck(false);
        EXPECT_FALSE(Check(dlg, u"optionSPF3")->GetCheck());
        Offer(dlg, u"optionSPF6", u"1.50");
        Offer(dlg, u"optionSPF1", u"1.95");
        Offer(dlg, u"optionSPF2", u"3.30");  // clears 6
        Offer(dlg, u"optionSPF5", u"1.30");  // clears 1
        Offer(dlg, u"optionSPF1", u"1.95");  // clears 5
        Offer(dlg, u"optionSPF4", u"3.10");
        // Trace of the ticks: 3 clears 1, 1 clears 3, 6 clears 2 to 5, 2 clears 6, 5 clears 1, 1
        // clears 5, and 4 keeps 1 and 2. The final set is codes 1, 2 and 4.
        Confirm(dlg, u"50");
    });
    EXPECT_EQ(code, kMarketOpened);
    // The parameter is match 101, three outcomes and stake 50, then ids 123, 130 and 131 padded to
    // ten digits in page order. Then come the codes: 1.95 gives 0000950, 3.30 gives 0002300 and
    // 3.10 gives 0002100. The widest net odds, 2.30, need a stake of 23, which 50 covers.
    EXPECT_EQ(Asked().back(), "3008|101|3|50|000000012300000001300000000131|000095000023000002100");
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_EQ(m_boxes.Last().text, u"开盘成功! 盘口编号: 9, 冻结彩金 100.00 元");
    EXPECT_EQ(m_boxes.Last().type, static_cast<UINT>(MB_ICONINFORMATION));
}

TEST_F(OpenBetTest, IdsArePaddedAndCodesRunTogether) {
    // 4567 pads to 0000004567, and 2.10 against a suggested 1.100 is net 1.1, code 0001100. Ids
    // and codes each run together with no separator.
    m_replies["4032|101"] = "1|2\n123|1|0.950\n4567|2|1.100";
    Run([&](COpenBetDlg& dlg) {
        PickMatch(dlg, u"listSPF", 0);
        Offer(dlg, u"optionSPF1", u"1.95");
        Offer(dlg, u"optionSPF2", u"2.10");
        Confirm(dlg, u"100");
    });
    const std::string last = Asked().back();
    EXPECT_EQ(last, "3008|101|2|100|00000001230000004567|00009500001100");
}

TEST_F(OpenBetTest, RefusalsSendNothingAndKeepTheDialog) {
    // The stake is checked before the odds. Anything but a whole number from 1 to int max gets the
    // same text, and 2147483648 is one past int max. For the odds, 2.20 is net 1.20 against 0.95,
    // about 26 % over. Stake 9 falls short of 0.95 × 10 = 9.5.
    struct Case {
        const char16_t* stake;
        const char16_t* odds;
        const char* box;  // nullptr: nothing shown
    } cases[] = {
        {u"0", u"1.95", "开盘彩金不能小于1！"},
        {u"", u"1.95", "开盘彩金不能小于1！"},
        {u"abc", u"1.95", "开盘彩金不能小于1！"},
        {u"-10", u"1.95", "开盘彩金不能小于1！"},
        // Never another stake than the one typed: nothing is read from these.
        {u"50abc", u"1.95", "开盘彩金不能小于1！"},
        {u"100.5", u"1.95", "开盘彩金不能小于1！"},
        {u"2147483648", u"1.95", "开盘彩金不能小于1！"},
        {u"99999999999", u"1.95", "开盘彩金不能小于1！"},
        {u"100", u"1.955", "请输入正确的赔率(最多两位小数)！"},
        {u"100", u"1.00", "赔率不能小于1.01！"},
        {u"100", u"2.20", "赔率上下浮动不能超过建议赔率的20%！"},
        {u"9", u"1.95", "开盘彩金不能低于任意一个赔率减1乘以10！"},
    };
    Run([&](COpenBetDlg& dlg) {
        PickMatch(dlg, u"listSPF", 0);
        // No case below may add a request.
        const std::size_t before = m_server.RequestCount();
        for (const Case& c : cases) {
            m_boxes.Clear();
            Offer(dlg, u"optionSPF1", c.odds);
            Confirm(dlg, c.stake);
            ASSERT_EQ(m_boxes.Calls().size(), 1u) << Utf16ToUtf8(c.stake) << Utf16ToUtf8(c.odds);
            EXPECT_EQ(Utf16ToUtf8(m_boxes.Last().text), c.box);
            EXPECT_EQ(m_boxes.Last().type, static_cast<UINT>(MB_ICONERROR));
        }
        // The first refused outcome stops the check: a good one after it is not sent either.
        m_boxes.Clear();
        // 9.99 is net 8.99 against 0.95, far outside the swing, so the valid 3.30 on code 2 goes
        // unsent too.
        Offer(dlg, u"optionSPF1", u"9.99");
        Offer(dlg, u"optionSPF2", u"3.30");
        Confirm(dlg, u"100");
        EXPECT_EQ(m_boxes.Calls().size(), 1u);
        // Nothing ticked: nothing sent and nothing said.
        m_boxes.Clear();
        Check(dlg, u"optionSPF1")->SetCheck(false);
        Check(dlg, u"optionSPF2")->SetCheck(false);
        Confirm(dlg, u"100");
        EXPECT_TRUE(m_boxes.Calls().empty());
        EXPECT_EQ(m_server.RequestCount(), before);
        // Every refusal leaves the dialog open.
        EXPECT_FALSE(FindWindowsByClass(u"COpenBetDlg").empty());
    });
}

TEST_F(OpenBetTest, ServerAnswersToTheMarket) {
    // Status 0 shows the server text with an exclamation icon and keeps the dialog open, so Run
    // cancels it. A lone "1" has no message field. An empty reply gives no-data. Only "1|text"
    // shows information and closes with kMarketOpened.
    struct Case {
        const char* reply;
        const char* box;
        UINT icon;
        UINT code;
    } cases[] = {
        {"0|同一帐户、同一赛事相同盘口最多可开出三个盘",
         "同一帐户、同一赛事相同盘口最多可开出三个盘", MB_ICONEXCLAMATION, IDCANCEL},
        {"1", "服务器返回信息格式错误", MB_ICONEXCLAMATION, IDCANCEL},
        {"", "暂无数据!", MB_ICONEXCLAMATION, IDCANCEL},
        {"1|开盘成功", "开盘成功", MB_ICONINFORMATION, kMarketOpened},
    };
    for (const Case& c : cases) {
        m_replies["3008"] = c.reply;
        m_boxes.Clear();
        const UINT code = Run([&](COpenBetDlg& dlg) {
            PickMatch(dlg, u"listSPF", 0);
            Offer(dlg, u"optionSPF1", u"1.95");
            Confirm(dlg, u"100");
        });
        EXPECT_EQ(code, c.code) << c.reply;
        ASSERT_EQ(m_boxes.Calls().size(), 1u) << c.reply;
        EXPECT_EQ(Utf16ToUtf8(m_boxes.Last().text), c.box);
        EXPECT_EQ(m_boxes.Last().type, c.icon) << c.reply;
    }
}

TEST_F(OpenBetTest, OverUnderPageLoadsOnceAndPutsUnderOutcomesOnTheUnderRow) {
    Run([&](COpenBetDlg& dlg) {
        // btnDXQ switches to kind 3 and tab 1, loading that page's events only on its first visit.
        // Here the shown odds have one decimal: 0.800 gives 1.8 and 1.000 gives 2.0.
        ASSERT_TRUE(testing::ClickControl(dlg, u"btnDXQ"));
        EXPECT_EQ(dlg.m_currentKind, 3);
        EXPECT_EQ(static_cast<CTabLayoutUI*>(Find(dlg, u"tabList"))->GetCurSel(), 1);
        EXPECT_EQ(Asked(), (std::vector<std::string>{"4016|1", "4016|3"}));
        PickMatch(dlg, u"listDXQ", 0);
        EXPECT_EQ(Check(dlg, u"optionDXQ2")->GetText(), u"2.5 小");
        EXPECT_EQ(Check(dlg, u"optionDXQ2")->GetUserData(), u"300");
        EXPECT_EQ(EditOf(dlg, u"optionDXQ2")->GetText(), u"1.8");
        EXPECT_EQ(Check(dlg, u"optionDXQ1")->GetText(), u"2.5 大");
        EXPECT_EQ(EditOf(dlg, u"optionDXQ1")->GetText(), u"2.0");

        // Back and forth: each page keeps what it loaded.
        ASSERT_TRUE(testing::ClickControl(dlg, u"btnSPF"));
        ASSERT_TRUE(testing::ClickControl(dlg, u"btnDXQ"));
        // Three requests: kind 1 events, kind 3 events and match 201's outcomes. Returning to a
        // loaded page asks nothing.
        EXPECT_EQ(Asked().size(), 3u);
        Offer(dlg, u"optionDXQ1", u"2.05");
        Confirm(dlg, u"20");
    });
    // 2.05 is net 1.05 against a suggested 1.000, inside 20 %, code 0001050. There is one outcome,
    // and stake 20 covers 10.5.
    EXPECT_EQ(Asked().back(), "3008|201|1|20|0000000301|0001050");
}

TEST_F(OpenBetTest, LoadFailuresAreToldAndLeaveThePageEmpty) {
    m_replies["4016|1"] = "0|系统维护中";
    m_replies["4016|3"] = "1|0";
    m_replies["4032|103"] = "0|该赛事已停止开盘";
    Run([&](COpenBetDlg& dlg) {
        ASSERT_EQ(m_boxes.Calls().size(), 1u);
        EXPECT_EQ(m_boxes.Last().text, u"系统维护中");
        EXPECT_EQ(m_boxes.Last().type, static_cast<UINT>(MB_ICONEXCLAMATION));
        EXPECT_EQ(static_cast<CComboUI*>(Find(dlg, u"comboEventsSPF"))->GetCount(), 0);

        // Status 1 with a count of 0 gives the no-data text.
        ASSERT_TRUE(testing::ClickControl(dlg, u"btnDXQ"));
        EXPECT_EQ(m_boxes.Last().text, u"暂无数据");
        // An empty combo asks again when its page comes back.
        ASSERT_TRUE(testing::ClickControl(dlg, u"btnSPF"));
        EXPECT_EQ(Asked(), (std::vector<std::string>{"4016|1", "4016|3", "4016|1"}));

        // With a good event reply, leaving the page and returning reloads the still-empty kind 1
        // combo. It now lists only match 103, whose outcome request is refused.
        m_replies["4016|1"] = "1|1\n103|西甲|46369.8333333333|0|皇家马德里|巴塞罗那|0";
        ASSERT_TRUE(testing::ClickControl(dlg, u"btnDXQ"));
        ASSERT_TRUE(testing::ClickControl(dlg, u"btnSPF"));
        m_boxes.Clear();
        PickMatch(dlg, u"listSPF", 0);
        EXPECT_EQ(m_boxes.Last().text, u"该赛事已停止开盘");
        // The refused outcome load forgets the match, so the Confirm below has nothing to send.
        EXPECT_TRUE(dlg.m_selectedMatch[1].empty());
        EXPECT_FALSE(Find(dlg, u"optionSPF1")->GetParent()->IsVisible());
        // Without a loaded match nothing is sent.
        m_boxes.Clear();
        Confirm(dlg, u"100");
        EXPECT_TRUE(m_boxes.Calls().empty());
        EXPECT_EQ(Asked().back(), "4032|103");
    });
}

TEST_F(OpenBetTest, OpenedMarketHasTheMainWindowFetchTheBalances) {
    OwnerWindow owner;
    ASSERT_NE(owner.Create(nullptr, u"体育", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
    const struct {
        const char* reply;
        int accepted;
    } cases[] = {{"0|同一帐户、同一赛事相同盘口最多可开出三个盘", 0}, {"1|开盘成功", 1}};
    for (const auto& c : cases) {
        m_replies["3008"] = c.reply;
        owner.accepted = 0;
        Run(
            [&](COpenBetDlg& dlg) {
                PickMatch(dlg, u"listSPF", 0);
                Offer(dlg, u"optionSPF1", u"1.95");
                Confirm(dlg, u"100");
            },
            owner.GetHWND());
        // The owner is told only after a success. Running events lets its message loop deliver the
        // notice before it is counted.
        testing::RunEventsFor(50);
        EXPECT_EQ(owner.accepted, c.accepted) << c.reply;
    }
    owner.Close(IDOK);
}

// The market request may reach the server although no answer comes back: the connection
// drops after the server read it, or the wait is cancelled while it is on its way.
TEST_F(OpenBetTest, UnansweredMarketIsToldAsUncertainWithTheOpenedMarketsAtHand) {
    std::vector<BetRecordList> opened;
    // The opener is replaced by a recorder, so answering yes to the uncertain box records which
    // list would be shown instead of opening it.
    SetUnsettledRecordsOpener([&](HWND, BetRecordList list) { opened.push_back(list); });
    for (const bool cancelled : {false, true}) {
        // Dropped: the server reads the request and closes without answering. Cancelled: the
        // answer is held while a nested driver cancels the wait window's task.
        m_dropMarket = !cancelled;
        m_stallMarket = cancelled;
        m_boxes.Clear();
        // Yes is the answer that leads to the opener, with kUnsettledOpened each time.
        m_boxes.Answer(IDYES);
        const std::size_t before = m_server.RequestCount();
        bool open = false;
        std::u16string stake;
        const UINT code = Run([&](COpenBetDlg& dlg) {
            PickMatch(dlg, u"listSPF", 0);
            Offer(dlg, u"optionSPF1", u"1.95");
            testing::ModalDriver waits;
            if (cancelled) {
                waits.When(u"CNetWait",
                           [](WindowImplBase& w) { static_cast<CNetWait&>(w).GetTask().Cancel(); });
            }
            Confirm(dlg, u"100");
            open = !FindWindowsByClass(u"COpenBetDlg").empty();
            // The dialog stays open with the stake as typed.
            stake = Find(dlg, u"editAmount")->GetText();
        });
        const char* what = cancelled ? "cancelled" : "dropped";
        EXPECT_EQ(code, static_cast<UINT>(IDCANCEL)) << what;  // closed by the test
        EXPECT_TRUE(open) << what;
        EXPECT_EQ(stake, u"100") << what;
        // 4016, 4032 and one 3008 (a cancel may come before it reaches the server).
        EXPECT_LE(m_server.RequestCount(), before + 3) << what;
        // Only a drop guarantees that the market request reached the server.
        EXPECT_TRUE(cancelled || m_server.RequestCount() == before + 3) << what;
        ASSERT_EQ(m_boxes.Calls().size(), 1u) << what;
        EXPECT_EQ(m_boxes.Last().caption, u"网络连接失败") << what;
        EXPECT_EQ(m_boxes.Last().type, static_cast<UINT>(MB_YESNO | MB_ICONERROR)) << what;
        EXPECT_NE(m_boxes.Last().text.find(kUncertainBetText), std::u16string::npos) << what;
    }
    SetUnsettledRecordsOpener(nullptr);
    EXPECT_EQ(opened, (std::vector<BetRecordList>{BetRecordList::kUnsettledOpened,
                                                  BetRecordList::kUnsettledOpened}));
}

// A match whose outcomes did not load is asked for again when it is clicked again.
TEST_F(OpenBetTest, ClickingTheSameMatchAfterAFailedLoadAsksAgain) {
    const std::string good = m_replies["4032|101"];
    for (const bool network : {false, true}) {
        // The first round has the server refuse the outcomes, shown under the plain caption. The
        // second drops the connection, shown under the network caption. Either way a second click
        // on the same row asks again.
        m_replies["4032|101"] = network ? good : "0|系统繁忙";
        m_dropOutcomes = network;
        m_boxes.Clear();
        const std::size_t start = m_server.RequestCount();
        Run([&](COpenBetDlg& dlg) {
            auto* list = static_cast<CListUI*>(Find(dlg, u"listSPF"));
            // The row itself is clicked; the second click lands on the row that is already
            // selected.
            ASSERT_TRUE(testing::ClickControl(list->GetItemAt(0)));
            ASSERT_EQ(m_boxes.Calls().size(), 1u);
            EXPECT_EQ(m_boxes.Last().caption, network ? u"网络连接失败" : u"提示");
            EXPECT_FALSE(Find(dlg, u"optionSPF1")->GetParent()->IsVisible());

            m_replies["4032|101"] = good;
            m_dropOutcomes = false;
            ASSERT_TRUE(testing::ClickControl(list->GetItemAt(0)));
            const std::vector<std::string> asked = Asked();
            // Only this round's requests are compared, from start onward.
            EXPECT_EQ(
                std::vector<std::string>(asked.begin() + static_cast<long>(start), asked.end()),
                (std::vector<std::string>{"4016|1", "4032|101", "4032|101"}));
            EXPECT_EQ(dlg.m_selectedMatch[1], u"101");
            EXPECT_TRUE(Find(dlg, u"optionSPF1")->GetParent()->IsVisible());
            EXPECT_EQ(list->GetCurSel(), 0);
        });
    }
}

TEST_F(OpenBetTest, GuestConfirmDoesNothingAndCancelCloses) {
    const UINT code = Run([&](COpenBetDlg& dlg) {
        PickMatch(dlg, u"listSPF", 0);
        Offer(dlg, u"optionSPF1", u"1.95");
        // An empty password makes Confirm do nothing: no box and no market request. The fixture
        // refills the context for each test.
        UserContext::Get().m_password.clear();
        Confirm(dlg, u"100");
        EXPECT_TRUE(m_boxes.Calls().empty());
        EXPECT_EQ(Asked().back(), "4032|101");
        testing::ClickControl(dlg, u"btnCancel");
    });
    EXPECT_EQ(code, static_cast<UINT>(IDCANCEL));
}

TEST_F(OpenBetTest, CorrectScorePageShowsWholeOdds) {
    // Kind 2 reuses the kind 1 event list. Selections name scores, with 1 shown as "1 : 0" and 26
    // as the other-scores row. Only rows present in the reply are shown.
    m_replies["4016|2"] = m_replies["4016|1"];
    m_replies["4032|101"] = "1|3\n501|1|7.500\n502|12|5.000\n526|26|30.000";
    Run([&](COpenBetDlg& dlg) {
        ASSERT_TRUE(testing::ClickControl(dlg, u"btnBFP"));
        PickMatch(dlg, u"listBFP", 0);
        EXPECT_EQ(Check(dlg, u"optionBFP1")->GetText(), u"1 : 0");
        EXPECT_EQ(EditOf(dlg, u"optionBFP1")->GetText(), u"8");  // 8.5 written "%.0f"
        EXPECT_EQ(EditOf(dlg, u"optionBFP12")->GetText(), u"6");
        EXPECT_EQ(Check(dlg, u"optionBFP26")->GetText(), u"其他比分");
        EXPECT_FALSE(Find(dlg, u"optionBFP2")->GetParent()->IsVisible());
        // 6.5 is net 5.5 against 5.000, 10 % over, code 0005500. 31 is net 30 against 30.000, code
        // 0030000, and it needs a stake of 300, exactly the stake typed.
        Offer(dlg, u"optionBFP12", u"6.5");
        Offer(dlg, u"optionBFP26", u"31");
        Find(dlg, u"editAmount")->SetText(u"300");
        // Events run for 100 ms so the window is painted before the shot is taken.
        testing::RunEventsFor(100);
        std::filesystem::create_directories(LUDORA_TEST_OUT);
        EXPECT_TRUE(testing::SaveWindowShot(
            dlg, std::string(LUDORA_TEST_OUT) + "betentry-open-bet-score.png"));
        testing::ClickControl(dlg, u"btnConfirm");
    });
    // Ids 502 and 526 are padded, with two outcomes and stake 300.
    EXPECT_EQ(Asked().back(), "3008|101|2|300|00000005020000000526|00055000030000");
}

// Pictures for people to look at: the label "screenshot" keeps them apart from the checks.
class OpenBetScreenshots : public OpenBetTest {};

TEST_F(OpenBetScreenshots, TheWinDrawLosePage) {
    // Only saves a picture of the page with two ticked outcomes into LUDORA_TEST_OUT; nothing is
    // checked but the save.
    Run([&](COpenBetDlg& dlg) {
        PickMatch(dlg, u"listSPF", 0);
        Offer(dlg, u"optionSPF1", u"1.98");
        Offer(dlg, u"optionSPF6", u"1.50");
        Find(dlg, u"editAmount")->SetText(u"500");
        testing::RunEventsFor(100);
        std::filesystem::create_directories(LUDORA_TEST_OUT);
        EXPECT_TRUE(
            testing::SaveWindowShot(dlg, std::string(LUDORA_TEST_OUT) + "betentry-open-bet.png"));
    });
}

}  // namespace
}  // namespace ludora
