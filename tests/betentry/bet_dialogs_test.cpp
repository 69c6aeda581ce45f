// The correct-score and the outright/index bet dialogs: their list replies as tables, and the
// dialogs against a scripted server (odds query, stake checks, the bet sent, cancels).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "access/net_wait.h"
#include "access/placed_bets.h"
#include "base/text.h"
#include "betentry/correct_score_dlg.h"
#include "betentry/outright_bet_dlg.h"
#include "domain/amounts.h"
#include "net/test_server.h"
#include "net/user_context.h"
#include "ui/controls.h"
#include "ui/message_box_recorder.h"
#include "ui/modal_driver.h"
#include "ui/native_controls.h"
#include "ui/paint_manager.h"

namespace ludora {
namespace {

using testing::MessageBoxRecorder;
using namespace std::chrono_literals;

// Builds a successful list reply: the status "1|", then one line per entry joined with "\n",
// converted to UTF-16. For example, {"a", "b"} gives "1|\na\nb".
std::u16string Lines(const std::vector<std::string>& lines) {
    std::string text = "1|";
    for (const std::string& line : lines) {
        text += "\n" + line;
    }
    return Utf8ToUtf16(text);
}

// In the "scores" case only the first two lines become options: the others are of match 6, carry 0
// in the second field, or lack the last field. Shown odds are net odds plus one, so 7.5 becomes
// "8.500" and 20 becomes "21.000". A code of 27 fails the whole parse with no message, while a
// reply with no line of this match still succeeds with no options.
TEST(ScoreOddsParse, RepliesAndLines) {
    struct Case {
        const char* what;
        std::u16string reply;
        bool ok;
        const char* error;
        std::vector<std::u16string> texts;
    } cases[] = {
        {"empty", u"", false, "暂无数据!", {}},
        {"refused", u"0|该赛事已停止投注", false, "该赛事已停止投注", {}},
        {"status only", u"1|", false, "暂无数据", {}},
        {"scores",
         Lines({"5|2|51|3|7.5|0", "5|2|52|26|20|0", "6|2|61|1|3.0|0", "5|0|53|1|0.9|0",
                "5|2|54|2|4.0"}),
         true,
         "",
         {u"2 : 1 (8.500)", u"其他比分 (21.000)"}},
        {"score 27", Lines({"5|2|51|3|7.5|0", "5|2|59|27|9|0"}), false, "", {}},
        {"no line of the match", Lines({"6|2|61|1|3.0|0"}), true, "", {}},
    };
    for (const Case& c : cases) {
        std::vector<ScoreOdds> scores;
        // The error starts as "unchanged" so a failure that forgets to set it shows up in the
        // comparison; it is not checked on success.
        std::u16string error = u"unchanged";
        EXPECT_EQ(ParseScoreOdds(c.reply, u"5", scores, error), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(Utf16ToUtf8(error), c.error) << c.what;
        }
        std::vector<std::u16string> texts;
        for (const ScoreOdds& s : scores) {
            texts.push_back(s.text);
        }
        EXPECT_EQ(texts, c.texts) << c.what;
    }
    std::vector<ScoreOdds> scores;
    std::u16string error;
    // One line is checked field by field: the fourth field is the code, the third the bet item id
    // and the fifth the net odds.
    ASSERT_TRUE(ParseScoreOdds(Lines({"5|2|51|3|7.5|0"}), u"5", scores, error));
    EXPECT_EQ(scores[0].code, u"3");
    EXPECT_EQ(scores[0].betItemId, u"51");
    EXPECT_EQ(scores[0].netOdds, u"7.5");
    EXPECT_EQ(scores[0].shownOdds, u"8.500");
}

TEST(OutrightItemsParse, RepliesAndLines) {
    std::vector<std::string> thirty;
    for (int i = 1; i <= 30; ++i) {
        // Line i reads "81|1|(800+i)|i|i.5|0|队i|0|0", so the first item has id 801, key 1 and net
        // odds 1.5, shown as "2.500".
        thirty.push_back("81|1|" + std::to_string(800 + i) + "|" + std::to_string(i) + "|" +
                         std::to_string(i) + ".5|0|队" + std::to_string(i) + "|0|0");
    }
    thirty.push_back("82|1|900|1|2.5|0|别的盘口|0|0");  // another market
    thirty.push_back("81|1|901|31|2.5|0|短");           // fewer than 9 fields
    std::vector<OutrightItem> items;
    std::u16string error;
    ASSERT_TRUE(ParseOutrightItems(Lines(thirty), u"81", items, error));
    // Only the thirty nine-field lines of market 81 are kept, in reply order.
    ASSERT_EQ(items.size(), 30u);
    EXPECT_EQ(items[0].key, u"1");
    EXPECT_EQ(items[0].name, u"队1");
    EXPECT_EQ(items[0].betItemId, u"801");
    EXPECT_EQ(items[0].netOdds, u"1.5");
    EXPECT_EQ(items[0].shownOdds, u"2.500");
    EXPECT_EQ(items[29].name, u"队30");
    // Every selection keeps a key of its own, also when the reply repeats one.
    ASSERT_TRUE(
        ParseOutrightItems(Lines({"81|1|801|7|4.5|0|曼城|0|0", "81|1|802|7|6.0|0|阿森纳|0|0",
                                  "81|1|803|7|9|0|切尔西|0|0"}),
                           u"81", items, error));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].key, u"7");
    // A repeated key gets "#n" from its second appearance on, where n counts the appearances, so
    // the three lines keyed 7 become "7", "7#2" and "7#3".
    EXPECT_EQ(items[1].key, u"7#2");
    EXPECT_EQ(items[2].key, u"7#3");

    struct Case {
        std::u16string reply;
        const char* error;
    } failures[] = {{u"", "暂无数据!"}, {u"0|盘口不存在", "盘口不存在"}, {u"1|", "暂无数据"}};
    // An empty reply gives "暂无数据!", a "0|" refusal gives the server's text after the bar, and a
    // bare success status gives "暂无数据" without the mark.
    for (const Case& c : failures) {
        EXPECT_FALSE(ParseOutrightItems(c.reply, u"81", items, error));
        EXPECT_EQ(Utf16ToUtf8(error), c.error);
    }
}

// --- The dialogs against a scripted server ---------------------------------------------------

constexpr char kPath[] = "/betengine/ZOReroro220.dll";
// The close code of a dialog the test closed because it was still open.
constexpr UINT kClosedByTest = 99;

// Fixture: a scripted server answers every request to kPath. The shared user context gets the
// server's address, a login and a balance, and is cleared again in the destructor.
class BetDialogTest : public ::testing::Test {
protected:
    BetDialogTest() : m_server(Options()) {
        // The u"" in front makes the narrow LUDORA_SKIN_DIR literal concatenate into a UTF-16
        // literal.
        CPaintManagerUI::SetResourcePath(u"" LUDORA_SKIN_DIR);
        UserContext& context = UserContext::Get();
        context.m_serverHost = Utf8ToUtf16(m_server.Address());
        context.m_userName = u"u1";
        context.m_password = u"p1";
        context.m_balance = u"1000";
        m_server.Handle(kPath, [this](const httplib::Request& req, httplib::Response& res) {
            const std::string subject = req.get_param_value("txtSubjectID");
            // Subjects 4028 and 5002 are the correct-score and outright list queries; any other
            // subject is answered as a bet.
            const bool list = subject == "4028" || subject == "5002";
            // A stalled answer waits 400 ms, so the wait window is still up when a test cancels
            // it.
            if (list ? m_stallList.load() : m_stallBet.load()) {
                std::this_thread::sleep_for(400ms);
            }
            if (list ? m_dropList.load() : m_dropBet.load()) {
                // The bet is read, then the connection drops before a byte of the answer.
                res.set_content_provider(
                    64, "text/plain",
                    [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
                return;
            }
            // Replies are stored as UTF-8 and converted through UTF-16 into GBK before sending.
            res.set_content(Utf16ToGbk(Utf8ToUtf16(list ? m_list : m_bet)), "text/plain");
        });
    }
    // Clears the shared context so a later test does not start logged in as u1 with a balance.
    ~BetDialogTest() override {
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
    // Returns the target of the newest request, query string included, or "" when nothing has been
    // asked yet.
    std::string LastQuery() const {
        auto requests = m_server.Requests();
        return requests.empty() ? "" : requests.back().target;
    }
    // Runs `dlg` modally; `act` runs once it is shown (not at all when it closed while loading).
    // A dialog still open after `act` is closed with kClosedByTest.
    UINT Run(WindowImplBase& dlg, const std::u16string& className,
             const std::function<void(WindowImplBase&)>& act) {
        testing::ModalDriver driver;
        driver.When(className, [&](WindowImplBase& w) {
            // act is captured by reference; it stays alive because ShowModal returns before Run
            // does.
            act(w);
            // act may already have closed the window, as a confirmed bet does. Only a window still
            // alive is closed, and with kClosedByTest, so it can be told apart from the dialog's
            // own codes.
            if (IsWindow(w.GetHWND())) {
                w.Close(kClosedByTest);
            }
        });
        dlg.Create(nullptr, u"投注", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE);
        return dlg.ShowModal();
    }
    // Sets the amount through SetText; the tests that follow the return label as the amount
    // changes type keys instead.
    static void Type(WindowImplBase& w, const char16_t* amount) {
        w.GetPaintManager().FindControl(u"editAmount")->SetText(amount);
    }
    static void Pick(WindowImplBase& w, std::u16string_view name) {
        static_cast<COptionUI*>(w.GetPaintManager().FindControl(name))->Selected(true);
    }
    // The next wait window that opens has its task cancelled at once.
    static void CancelNextWait(testing::ModalDriver& driver) {
        driver.When(u"CNetWait",
                    [](WindowImplBase& w) { static_cast<CNetWait&>(w).GetTask().Cancel(); });
    }

    // Collects every message box the dialogs raise, with text, caption and type, and supplies the
    // answer set through Answer.
    MessageBoxRecorder m_boxes;
    // What the server's handler reads outlives the server: a stalled request still being
    // answered when a test ends must not read freed members.
    std::string m_list = "1|\n5|2|51|3|7.5|0\n5|2|52|26|20|0\n5|2|53|11|5|0";
    std::string m_bet = "1|投注成功";
    std::atomic<bool> m_stallList{false};
    std::atomic<bool> m_stallBet{false};
    std::atomic<bool> m_dropBet{false};
    std::atomic<bool> m_dropList{false};
    // Declared last, so it is destroyed first, while the fields above are still alive.
    test::TestServer m_server;
};

TEST_F(BetDialogTest, CorrectScoreShowsTheScoresAndBetsOnThePick) {
    CSelectPKBFPDlg dlg;
    dlg.m_matchId = u"5";
    dlg.m_matchTitle = u"曼城 vs 利物浦";
    std::vector<bool> visible;
    const UINT code = Run(dlg, u"CSelectPKBFPDlg", [&](WindowImplBase& w) {
        CPaintManagerUI& pm = w.GetPaintManager();
        EXPECT_EQ(pm.FindControl(u"lblMatchInfo")->GetText(), u"曼城 vs 利物浦");
        // Scores 1 to 26 map to OptionUI1 to OptionUI26; their visibility is compared after the
        // run.
        for (int score = 1; score <= 26; ++score) {
            visible.push_back(
                pm.FindControl(u"OptionUI" + U16(std::to_string(score)))->IsVisible());
        }
        EXPECT_EQ(pm.FindControl(u"OptionUI3")->GetText(), u"2 : 1 (8.500)");
        EXPECT_EQ(pm.FindControl(u"OptionUI26")->GetText(), u"其他比分 (21.000)");
        // The option text shows score and odds, while the user data keeps the code.
        EXPECT_EQ(pm.FindControl(u"OptionUI3")->GetUserData(), u"3");
        // "0010" still means 10, sent in the bet as 000010.
        Type(w, u"0010");
        Pick(w, u"OptionUI26");
        // Lets the window paint before the screenshot.
        testing::RunEventsFor(50);
        std::filesystem::create_directories(LUDORA_TEST_OUT);
        EXPECT_TRUE(testing::SaveWindowShot(w, LUDORA_TEST_OUT "correct-score-dialog.png"));
        // Confirming sends the bet; the success reply closes the dialog with IDOK and shows the
        // server's text in an information box.
        testing::ClickControl(w, u"btnConfirm");
    });
    EXPECT_EQ(code, static_cast<UINT>(IDOK));
    // Codes 3, 11 and 26 sit at indices 2, 10 and 25.
    std::vector<bool> expected(26, false);
    expected[2] = expected[10] = expected[25] = true;
    EXPECT_EQ(visible, expected);
    // The first request is the list query: subject 4028 with the match id padded to ten digits, so
    // 5 becomes 0000000005.
    EXPECT_EQ(m_server.Requests().front().target,
              "/betengine/ZOReroro220.dll?DATA_QUERY&txtLanguage=1&txtSubjectID=4028"
              "&txtUserName=u1&txtPwd=p1&txtPara=1|0000000005|0|0");
    // txtPara carries the item id in ten digits (52 becomes 0000000052), the net odds times 1000
    // in eight (20 becomes 00020000) and the stake in six (10 becomes 000010); the fields between
    // are fixed here.
    EXPECT_EQ(LastQuery(),
              "/betengine/ZOReroro220.dll?DATA_TRANS&txtLanguage=1&txtSubjectID=3010"
              "&txtUserName=u1&txtPwd=p1&txtPara=1|0000000052|00020000|1|00000001|000010|0");
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_EQ(m_boxes.Last().text, u"投注成功");
    EXPECT_EQ(m_boxes.Last().type, MB_ICONINFORMATION);
}

// The checks before a bet, shared by both dialogs, in their order.
struct StakeCase {
    const char* what;
    // An empty user name is guest mode.
    const char16_t* user;
    const char16_t* amount;
    const char16_t* balance;
    // Whether an option is selected before confirming.
    bool pick;
    const char* box;  // nullptr: the bet is sent
    // The expected box flags; unused when the bet is sent.
    UINT type;
};
// Two rows show the limits: "0009" counts as 9 and is below the minimum of 10, and 1000000 is
// refused even under a balance of 9999999. A stake equal to the balance passes, so the last row
// sends its bet.
const StakeCase kStakeCases[] = {
    {"guest", u"", u"100", u"1000", true, "游客模式无法进行投注,请登陆", MB_OK},
    {"nine", u"u1", u"9", u"1000", true, "请输入正确的金额", MB_ICONEXCLAMATION},
    {"leading zeros under ten", u"u1", u"0009", u"1000", true, "请输入正确的金额",
     MB_ICONEXCLAMATION},
    {"seven digits", u"u1", u"1000000", u"9999999", true, "请输入正确的金额", MB_ICONEXCLAMATION},
    {"above the balance", u"u1", u"101", u"100", true, "投注彩金不能超过可用金",
     MB_ICONEXCLAMATION},
    {"no pick", u"u1", u"100", u"100", false, "请选择投注内容", MB_ICONEXCLAMATION},
    // Rows that fail two checks: the earlier check speaks.
    {"guest with nine", u"", u"9", u"1000", true, "游客模式无法进行投注,请登陆", MB_OK},
    {"guest without a pick", u"", u"100", u"1000", false, "游客模式无法进行投注,请登陆", MB_OK},
    {"nine above the balance", u"u1", u"9", u"5", true, "请输入正确的金额", MB_ICONEXCLAMATION},
    {"nine without a pick", u"u1", u"9", u"1000", false, "请输入正确的金额", MB_ICONEXCLAMATION},
    {"above the balance without a pick", u"u1", u"101", u"100", false, "投注彩金不能超过可用金",
     MB_ICONEXCLAMATION},
    {"the whole balance", u"u1", u"100", u"100", true, nullptr, 0},
};

TEST_F(BetDialogTest, BothDialogsCheckLoginAmountBalanceAndPickInOrder) {
    // The outright round switches m_list to two market-81 lines, and it stays switched for every
    // row of that round.
    for (bool outright : {false, true}) {
        if (outright) {
            m_list = "1|\n81|1|801|1|4.5|0|曼城|0|0\n81|1|802|2|6.0|0|阿森纳|0|0";
        }
        for (const StakeCase& c : kStakeCases) {
            // The dialogs take the login and balance checks from this shared context.
            UserContext::Get().m_userName = c.user;
            UserContext::Get().m_balance = c.balance;
            m_boxes.Clear();
            // Counting from here isolates each row from the requests of earlier rows.
            const std::size_t before = m_server.RequestCount();
            const auto act = [&](WindowImplBase& w) {
                Type(w, c.amount);
                if (c.pick && outright) {
                    auto* tiles = static_cast<CContainerUI*>(
                        w.GetPaintManager().FindControl(u"tileLayoutContainer"));
                    // Tile 1 is 阿森纳, item 802 at net odds 6.0, sent as 00006000.
                    static_cast<COptionUI*>(tiles->GetItemAt(1))->Selected(true);
                } else if (c.pick) {
                    // OptionUI3 is item 51 at net odds 7.5, sent as 00007500.
                    Pick(w, u"OptionUI3");
                }
                testing::ClickControl(w, u"btnConfirm");
            };
            UINT code = 0;
            if (outright) {
                CSelectPKGJZSDlg dlg;
                dlg.m_marketId = u"81";
                dlg.m_marketTitle = u"英超总冠军";
                code = Run(dlg, u"CSelectPKGJZSDlg", act);
            } else {
                CSelectPKBFPDlg dlg;
                dlg.m_matchId = u"5";
                code = Run(dlg, u"CSelectPKBFPDlg", act);
            }
            ASSERT_FALSE(m_boxes.Calls().empty()) << c.what;
            if (c.box != nullptr) {
                EXPECT_EQ(Utf16ToUtf8(m_boxes.Last().text), c.box) << c.what;
                EXPECT_EQ(m_boxes.Last().type, c.type) << c.what;
                // A refused row adds only the list query loaded when the dialog opened; no bet
                // reaches the server.
                EXPECT_EQ(m_server.RequestCount(), before + 1) << c.what;  // the list alone
                // A failed check leaves the dialog open, so Run closes it with kClosedByTest.
                EXPECT_EQ(code, kClosedByTest) << c.what << ": the dialog stays open";
            } else {
                // A passing row adds the list query and the bet.
                EXPECT_EQ(m_server.RequestCount(), before + 2) << c.what;
                EXPECT_EQ(code, static_cast<UINT>(IDOK)) << c.what;
                // Correct-score bets go out as subject 3010 and outright bets as 3050.
                EXPECT_NE(LastQuery().find(outright ? "txtSubjectID=3050" : "txtSubjectID=3010"),
                          std::string::npos);
                EXPECT_NE(LastQuery().find(
                              outright ? "txtPara=1|0000000802|00006000|1|00000001|000100|0"
                                       : "txtPara=1|0000000051|00007500|1|00000001|000100|0"),
                          std::string::npos)
                    << LastQuery();
            }
        }
    }
}

// A "0|" refusal shows the server's text, a status with no bar is a format error, and an empty
// reply gives the no-data message. Each appears as one exclamation box, and the dialog stays open.
TEST_F(BetDialogTest, RefusedOrMalformedBetRepliesKeepTheDialogOpen) {
    struct Case {
        const char* reply;
        const char* box;
    } cases[] = {{"0|余额不足", "余额不足"}, {"1", "服务器返回信息格式错误"}, {"", "暂无数据!"}};
    for (const Case& c : cases) {
        m_bet = c.reply;
        m_boxes.Clear();
        CSelectPKBFPDlg dlg;
        dlg.m_matchId = u"5";
        bool open = false;
        Run(dlg, u"CSelectPKBFPDlg", [&](WindowImplBase& w) {
            Type(w, u"50");
            Pick(w, u"OptionUI3");
            testing::ClickControl(w, u"btnConfirm");
            // Gives the dialog time to handle the reply before the window is checked.
            testing::RunEventsFor(50);
            open = IsWindow(w.GetHWND());
        });
        EXPECT_TRUE(open) << c.reply;
        ASSERT_EQ(m_boxes.Calls().size(), 1u) << c.reply;
        EXPECT_EQ(Utf16ToUtf8(m_boxes.Last().text), c.box);
        EXPECT_EQ(m_boxes.Last().type, MB_ICONEXCLAMATION);
    }
}

// These lists make the dialog end itself with kLoadFailed while loading, so the empty callbacks
// never run, and exactly one exclamation box gives the reason.
TEST_F(BetDialogTest, ListsThatCannotBeShownCloseTheDialogWithSeven) {
    struct Case {
        bool outright;
        const char* list;
        const char* box;
    } cases[] = {
        {false, "0|该赛事没有比分盘", "该赛事没有比分盘"},
        {false, "1|\n5|2|51|3|7.5|0\n5|2|59|27|9|0", ""},
        {false, "1", "暂无数据!"},
        {true, "0|盘口不存在", "盘口不存在"},
        {true, "1|", "暂无数据"},
    };
    // The list holding code 27 fails the parse with an empty error, and the box is still shown,
    // with that empty text.
    for (const Case& c : cases) {
        m_list = c.list;
        m_boxes.Clear();
        UINT code = 0;
        if (c.outright) {
            CSelectPKGJZSDlg dlg;
            dlg.m_marketId = u"81";
            code = Run(dlg, u"CSelectPKGJZSDlg", [](WindowImplBase&) {});
        } else {
            CSelectPKBFPDlg dlg;
            dlg.m_matchId = u"5";
            code = Run(dlg, u"CSelectPKBFPDlg", [](WindowImplBase&) {});
        }
        EXPECT_EQ(code, kLoadFailed) << c.list;
        ASSERT_EQ(m_boxes.Calls().size(), 1u) << c.list;
        EXPECT_EQ(Utf16ToUtf8(m_boxes.Last().text), c.box) << c.list;
        EXPECT_EQ(m_boxes.Last().type, MB_ICONEXCLAMATION) << c.list;
    }
}

TEST_F(BetDialogTest, CancelledListQueriesEndTheDialogsOppositely) {
    // Every list answer is held back 400 ms so the wait window is open when it is cancelled.
    m_stallList = true;
    // Correct score: a cancelled odds query leaves it open and empty ...
    {
        // This driver stays in scope for the dialog's whole run, so it catches the wait window the
        // list query opens.
        testing::ModalDriver waits;
        CancelNextWait(waits);
        CSelectPKBFPDlg dlg;
        dlg.m_matchId = u"5";
        bool empty = false;
        EXPECT_EQ(Run(dlg, u"CSelectPKBFPDlg",
                      [&](WindowImplBase& w) {
                          // The cancelled query filled nothing in, so the score options stay
                          // hidden.
                          empty = !w.GetPaintManager().FindControl(u"OptionUI3")->IsVisible();
                      }),
                  kClosedByTest);
        EXPECT_TRUE(empty);
    }
    // ... and an outright one closes itself with 2, never holding a selection. (Its close is
    // posted, so the test driver may still see the window for a moment: only what it holds is
    // checked, and the test's own close then comes too late to count.)
    {
        testing::ModalDriver waits;
        CancelNextWait(waits);
        CSelectPKGJZSDlg dlg;
        dlg.m_marketId = u"81";
        int options = 0;
        EXPECT_EQ(Run(dlg, u"CSelectPKGJZSDlg",
                      [&](WindowImplBase& w) {
                          options = static_cast<CContainerUI*>(
                                        w.GetPaintManager().FindControl(u"tileLayoutContainer"))
                                        ->GetCount();
                      }),
                  static_cast<UINT>(IDCANCEL));
        // The tile container was never filled.
        EXPECT_EQ(options, 0);
    }
    // Neither cancel raises a message box.
    EXPECT_TRUE(m_boxes.Calls().empty());
}

// A list query that fails on the network leaves either dialog open and empty after the box.
TEST_F(BetDialogTest, ListNetworkFailuresLeaveTheDialogsOpenAndEmpty) {
    // Every list query now ends with the connection dropped before any reply byte.
    m_dropList = true;
    for (bool outright : {false, true}) {
        m_boxes.Clear();
        bool empty = false;
        UINT code = 0;
        if (outright) {
            CSelectPKGJZSDlg dlg;
            dlg.m_marketId = u"81";
            code = Run(dlg, u"CSelectPKGJZSDlg", [&](WindowImplBase& w) {
                empty = static_cast<CContainerUI*>(
                            w.GetPaintManager().FindControl(u"tileLayoutContainer"))
                            ->GetCount() == 0;
            });
        } else {
            CSelectPKBFPDlg dlg;
            dlg.m_matchId = u"5";
            code = Run(dlg, u"CSelectPKBFPDlg", [&](WindowImplBase& w) {
                empty = !w.GetPaintManager().FindControl(u"OptionUI3")->IsVisible();
            });
        }
        const char* which = outright ? "outright" : "correct score";
        EXPECT_EQ(code, kClosedByTest) << which << ": the dialog stays open";
        EXPECT_TRUE(empty) << which;
        ASSERT_EQ(m_boxes.Calls().size(), 1u) << which;
        EXPECT_EQ(m_boxes.Last().caption, u"网络连接失败") << which;
        // The type is masked because other flags may come with the error icon.
        EXPECT_NE(m_boxes.Last().type & MB_ICONERROR, 0u) << which;
        // The count is never reset, so the outright run's 2 is the earlier correct-score list plus
        // its own list; neither run adds a bet.
        EXPECT_EQ(m_server.RequestCount(), outright ? 2u : 1u) << which;  // no bet
    }
}

// A reply that repeats a selection key: each option still bets on the line it shows.
TEST_F(BetDialogTest, OutrightOptionsWithOneKeyEachSendTheirOwnLine) {
    // Both lines carry key 7, so finding an option's line by key alone would return the same line
    // for both.
    m_list = "1|\n81|1|801|7|4.5|0|曼城|0|0\n81|1|802|7|6.0|0|阿森纳|0|0";
    const struct {
        int option;
        const char* text;
        const char* para;
    } cases[] = {
        {0, "曼城 (5.500)", "txtPara=1|0000000801|00004500|1|00000001|000100|0"},
        {1, "阿森纳 (7.000)", "txtPara=1|0000000802|00006000|1|00000001|000100|0"},
    };
    // Option 0 is item 801 at net odds 4.5, shown as 5.500 and sent as 00004500. Option 1 is item
    // 802 at 6.0, shown as 7.000 and sent as 00006000.
    for (const auto& c : cases) {
        std::u16string text;
        CSelectPKGJZSDlg dlg;
        dlg.m_marketId = u"81";
        const UINT code = Run(dlg, u"CSelectPKGJZSDlg", [&](WindowImplBase& w) {
            auto* tiles =
                static_cast<CContainerUI*>(w.GetPaintManager().FindControl(u"tileLayoutContainer"));
            auto* option = static_cast<COptionUI*>(tiles->GetItemAt(c.option));
            text = option->GetText();
            option->Selected(true);
            Type(w, u"100");
            testing::ClickControl(w, u"btnConfirm");
        });
        EXPECT_EQ(code, static_cast<UINT>(IDOK)) << c.option;
        EXPECT_EQ(Utf16ToUtf8(text), c.text);
        EXPECT_NE(LastQuery().find(c.para), std::string::npos) << LastQuery();
    }
}

TEST_F(BetDialogTest, OutrightOptionsAreCheckBoxesOfOneGroupInReplyOrder) {
    std::string list = "1|";
    // Line i is item 800 + i with key i and net odds i.25, so the first option shows 2.250 and the
    // thirtieth shows 31.250.
    for (int i = 1; i <= 30; ++i) {
        list += "\n81|1|" + std::to_string(800 + i) + "|" + std::to_string(i) + "|" +
                std::to_string(i) + ".25|0|球队" + std::to_string(i) + "|0|0";
    }
    m_list = list;
    CSelectPKGJZSDlg dlg;
    dlg.m_marketId = u"81";
    dlg.m_marketTitle = u"2026/27赛季 英超总冠军";
    std::vector<std::u16string> texts;
    Run(dlg, u"CSelectPKGJZSDlg", [&](WindowImplBase& w) {
        EXPECT_EQ(w.GetPaintManager().FindControl(u"lblMatchInfo")->GetText(),
                  u"2026/27赛季 英超总冠军");
        auto* tiles =
            static_cast<CContainerUI*>(w.GetPaintManager().FindControl(u"tileLayoutContainer"));
        for (int i = 0; i < tiles->GetCount(); ++i) {
            auto* option = static_cast<COptionUI*>(tiles->GetItemAt(i));
            texts.push_back(option->GetText());
            // All options share group "GJ", and each option's user data is its key, 1 to 30.
            EXPECT_EQ(option->GetGroup(), u"GJ");
            EXPECT_EQ(option->GetUserData(), U16(std::to_string(i + 1)));
        }
        static_cast<COptionUI*>(tiles->GetItemAt(0))->Selected(true);
        static_cast<COptionUI*>(tiles->GetItemAt(4))->Selected(true);
        // Selecting tile 4 after tile 0 deselects tile 0, because the options work as one group.
        EXPECT_FALSE(static_cast<COptionUI*>(tiles->GetItemAt(0))->IsSelected());
        // The play instructions open over the dialog, from the server over plain HTTP.
        testing::ModalDriver browser;
        std::u16string title;
        std::u16string url;
        browser.When(u"CWebBrowserDlg", [&](WindowImplBase& page) {
            title = page.GetPaintManager().FindControl(u"lblTitle")->GetText();
            url = static_cast<CWebBrowserUI*>(page.GetPaintManager().FindControl(u"ie"))->GetUrl();
            page.Close(IDOK);
        });
        testing::ClickControl(w, u"btnInstructions");
        EXPECT_EQ(title, u"LUDORA · 玩法说明");
        // The page comes over plain http from the same host the bets go to.
        EXPECT_EQ(url, u"http://" + UserContext::Get().m_serverHost + u"/instructions.asp");
        std::filesystem::create_directories(LUDORA_TEST_OUT);
        EXPECT_TRUE(testing::SaveWindowShot(w, LUDORA_TEST_OUT "outright-dialog.png"));
    });
    ASSERT_EQ(texts.size(), 30u);
    EXPECT_EQ(texts[0], u"球队1 (2.250)");
    EXPECT_EQ(texts[29], u"球队30 (31.250)");
    // The outright list is subject 5002, with the market id padded to ten digits.
    EXPECT_EQ(m_server.Requests().front().target,
              "/betengine/ZOReroro220.dll?DATA_QUERY&txtLanguage=1&txtSubjectID=5002"
              "&txtUserName=u1&txtPwd=p1&txtPara=1|0000000081|0|0");
}

// Both dialogs, correct score first: the options their lists give, the odds of the second.
struct DialogCase {
    bool outright;
    const char* list;
    // Net odds of the second option; it is the factor in the return label once that option is
    // picked.
    const char16_t* secondOdds;  // net
};
const DialogCase kDialogs[] = {
    {false, "1|\n5|2|51|3|7.5|0\n5|2|52|26|20|0", u"20"},
    {true, "1|\n81|1|801|1|4.5|0|曼城|0|0\n81|1|802|2|6.0|0|阿森纳|0|0", u"6.0"},
};

TEST_F(BetDialogTest, BothDialogsShowWhatThePickCanWinAsTheAmountIsTyped) {
    // With a balance of 1000, the final stake of 10000 goes over it and the label hides.
    UserContext::Get().m_balance = u"1000";
    for (const DialogCase& d : kDialogs) {
        m_list = d.list;
        std::vector<std::string> seen;
        const auto act = [&](WindowImplBase& w) {
            CPaintManagerUI& pm = w.GetPaintManager();
            CControlUI* label = pm.FindControl(u"lblReturn");
            // A hidden label reads as "", so a hidden label and an empty one count the same.
            auto shown = [&] { return label->IsVisible() ? Utf16ToUtf8(label->GetText()) : ""; };
            auto option = [&](int index) {
                return d.outright
                           ? static_cast<COptionUI*>(
                                 static_cast<CContainerUI*>(pm.FindControl(u"tileLayoutContainer"))
                                     ->GetItemAt(index))
                           : static_cast<COptionUI*>(
                                 pm.FindControl(index == 0 ? u"OptionUI3" : u"OptionUI26"));
            };
            seen.push_back(shown());
            // TypeKeys appends to the edit, so "10", then "0", then "00" make stakes of 10, 100
            // and 10000.
            testing::TypeKeys(w, u"editAmount", u"10");
            seen.push_back(shown());  // no pick yet
            option(0)->Selected(true);
            seen.push_back(shown());
            testing::TypeKeys(w, u"editAmount", u"0");
            seen.push_back(shown());
            option(1)->Selected(true);
            seen.push_back(shown());
            if (d.outright) {
                // Lets the window paint before the screenshot.
                testing::RunEventsFor(50);
                EXPECT_TRUE(testing::SaveWindowShot(w, LUDORA_TEST_OUT "outright-return.png"));
            }
            testing::TypeKeys(w, u"editAmount", u"00");  // 10000: more than the balance
            seen.push_back(shown());
        };
        if (d.outright) {
            CSelectPKGJZSDlg dlg;
            dlg.m_marketId = u"81";
            Run(dlg, u"CSelectPKGJZSDlg", act);
        } else {
            CSelectPKBFPDlg dlg;
            dlg.m_matchId = u"5";
            Run(dlg, u"CSelectPKBFPDlg", act);
        }
        // The label shows stake times net odds, not the shown odds. For the outright, 10 × 4.5 =
        // 45.00 and 100 × 6.0 = 600.00; for correct score, 10 × 7.5 = 75.00 and 100 × 20 =
        // 2000.00.
        const std::vector<std::string> expected =
            d.outright ? std::vector<std::string>{"",
                                                  "",
                                                  "可赢 45.00 元",
                                                  "可赢 450.00 元",
                                                  "可赢 600.00 元",
                                                  ""}
                       : std::vector<std::string>{
                             "", "", "可赢 75.00 元", "可赢 750.00 元", "可赢 2000.00 元", ""};
        EXPECT_EQ(seen, expected) << (d.outright ? "outright" : "correct score");
    }
}

// The server reads the bet and drops the connection before it answers, or the wait window is
// closed while the bet is on its way: either way the bet may stand.
TEST_F(BetDialogTest, UnansweredBetOffersTheUnsettledListAndKeepsTheDialog) {
    std::vector<BetRecordList> opened;
    // The opener is replaced, so each offer to open an unsettled list is recorded by its kind
    // instead of opened.
    SetUnsettledRecordsOpener([&](HWND, BetRecordList list) { opened.push_back(list); });
    for (const bool cancelled : {false, true}) {
        // The answer is lost in one of two ways: dropped after the bet is read, or stalled so
        // CancelNextWait can close the wait window first.
        m_dropBet = !cancelled;
        m_stallBet = cancelled;
        for (const DialogCase& d : kDialogs) {
            m_list = d.list;
            m_boxes.Clear();
            // Answering yes to the box asks for the unsettled list, which the opener above
            // records.
            m_boxes.Answer(IDYES);
            bool open = false;
            std::u16string kept;
            const std::size_t before = m_server.RequestCount();
            const auto act = [&](WindowImplBase& w) {
                testing::ModalDriver waits;
                if (cancelled) {
                    CancelNextWait(waits);
                }
                testing::TypeKeys(w, u"editAmount", u"100");
                if (d.outright) {
                    static_cast<COptionUI*>(
                        static_cast<CContainerUI*>(
                            w.GetPaintManager().FindControl(u"tileLayoutContainer"))
                            ->GetItemAt(1))
                        ->Selected(true);
                } else {
                    Pick(w, u"OptionUI3");
                }
                testing::ClickControl(w, u"btnConfirm");
                testing::RunEventsFor(50);
                open = IsWindow(w.GetHWND());
                // The typed amount must still be in the edit.
                kept = w.GetPaintManager().FindControl(u"editAmount")->GetText();
            };
            UINT code = 0;
            if (d.outright) {
                CSelectPKGJZSDlg dlg;
                dlg.m_marketId = u"81";
                code = Run(dlg, u"CSelectPKGJZSDlg", act);
            } else {
                CSelectPKBFPDlg dlg;
                dlg.m_matchId = u"5";
                code = Run(dlg, u"CSelectPKBFPDlg", act);
            }
            const std::string which = std::string(d.outright ? "outright" : "correct score") +
                                      (cancelled ? ", cancelled" : ", dropped");
            EXPECT_TRUE(open) << which;
            EXPECT_EQ(code, kClosedByTest) << which;
            EXPECT_EQ(kept, u"100") << which;
            // The list and one bet (a cancel may come before the bet reaches the server).
            EXPECT_LE(m_server.RequestCount(), before + 2) << which;
            EXPECT_TRUE(cancelled || m_server.RequestCount() == before + 2) << which;
            ASSERT_EQ(m_boxes.Calls().size(), 1u) << which;
            EXPECT_EQ(m_boxes.Last().caption, u"网络连接失败") << which;
            // A yes/no box with the error icon; its yes is what opens the unsettled list.
            EXPECT_EQ(m_boxes.Last().type, MB_YESNO | MB_ICONERROR) << which;
            EXPECT_NE(m_boxes.Last().text.find(kUncertainBetText), std::u16string::npos) << which;
        }
    }
    // Reset before opened goes out of scope, so the hook no longer refers to it.
    SetUnsettledRecordsOpener(nullptr);
    // There is one offer per run, in loop order: the dropped runs come first, then the cancelled
    // ones. Within each, correct score comes before outright, and each dialog names its own
    // unsettled list.
    EXPECT_EQ(opened, (std::vector<BetRecordList>{
                          BetRecordList::kUnsettledSingle, BetRecordList::kUnsettledOutright,
                          BetRecordList::kUnsettledSingle, BetRecordList::kUnsettledOutright}));
}

// Odds whose code is zero or below are never sent, whatever the list offered.
TEST_F(BetDialogTest, OddsNoBetCanBeSentAtAreRefusedInBothDialogs) {
    // Net odds of 0 for the score and -0.5 for the outright item, both listed and selectable.
    const DialogCase lists[] = {
        {false, "1|\n5|2|51|3|0|0", u"0"},
        {true, "1|\n81|1|801|1|-0.5|0|曼城|0|0", u"-0.5"},
    };
    for (const DialogCase& d : lists) {
        m_list = d.list;
        m_boxes.Clear();
        const std::size_t before = m_server.RequestCount();
        const auto act = [&](WindowImplBase& w) {
            Type(w, u"100");
            if (d.outright) {
                static_cast<COptionUI*>(static_cast<CContainerUI*>(
                                            w.GetPaintManager().FindControl(u"tileLayoutContainer"))
                                            ->GetItemAt(0))
                    ->Selected(true);
            } else {
                Pick(w, u"OptionUI3");
            }
            testing::ClickControl(w, u"btnConfirm");
        };
        UINT code = 0;
        if (d.outright) {
            CSelectPKGJZSDlg dlg;
            dlg.m_marketId = u"81";
            code = Run(dlg, u"CSelectPKGJZSDlg", act);
        } else {
            CSelectPKBFPDlg dlg;
            dlg.m_matchId = u"5";
            code = Run(dlg, u"CSelectPKBFPDlg", act);
        }
        EXPECT_EQ(code, kClosedByTest) << d.list;
        // Only the list query reaches the server; the dialog stops the bet itself.
        EXPECT_EQ(m_server.RequestCount(), before + 1) << d.list;  // the list alone
        ASSERT_EQ(m_boxes.Calls().size(), 1u) << d.list;
        // One box with the fixed unusable-odds text, and the dialog stays open for the test to
        // close.
        EXPECT_EQ(m_boxes.Last().text, kUnusableOddsText) << d.list;
    }
}

}  // namespace
}  // namespace ludora
