// The main window offscreen against a scripted server: board selection by button and by key,
// guest and member buttons, exit confirmation, balances, heartbeat notice, the refresh timer
// and the in-play link.
#include "app/main_window.h"
#include "access/proxy_dialog.h"

#include "app_fixture.h"

namespace ludora {
namespace {

using apptest::AppTest;
using namespace std::chrono_literals;

class MainWindowTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // SetOpenUrlHandler hands back the handler it replaces, which is kept so TearDown can put
        // it back; the new one records every URL and reports success, so no page is really opened
        // and tests compare m_opened.
        m_previousOpen = SetOpenUrlHandler([this](const std::u16string& url) {
            m_opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        SetOpenUrlHandler(m_previousOpen);
        // The heartbeat interval is a static setting that the heartbeat test shortens to 150ms, so
        // it is reset here or every later test would run with the short interval.
        LudoraDlg::SetHeartbeatInterval(Heartbeat::kInterval);
        AppTest::TearDown();
    }
    // Runs the main window with `action` inside it; returns the close code.
    UINT Run(const std::function<void(LudoraDlg&)>& action) {
        // The step is registered before the window exists and runs once the window named LudoraDlg
        // is up inside its modal loop, so `action` always sees a created, shown window.
        testing::ModalDriver driver;
        driver.When(u"LudoraDlg", [&](WindowImplBase& w) { action(static_cast<LudoraDlg&>(w)); });
        LudoraDlg dlg;
        EXPECT_NE(dlg.Create(nullptr, u"体育", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
        // ShowModal blocks until something calls Close, normally the action itself or a button it
        // clicks, and returns the code given to Close.
        UINT code = dlg.ShowModal();
        // A step still pending means the window closed before the driver reached it, so the
        // action's checks never ran.
        EXPECT_EQ(driver.Pending(), 0u);
        return code;
    }
    static CControlUI* Find(WindowImplBase& w, std::u16string_view name) {
        return w.GetPaintManager().FindControl(name);
    }

    std::vector<std::u16string> m_opened;
    OpenUrlHandler m_previousOpen;
};

// BoardNeedsRefresh takes the last fetch time, whether the board holds sections, and the current
// time. Age 120 is still fresh and 121 is stale, so the limit is strictly more than 120 seconds.
// An empty board reloads even at age 100, and age equal to `now` gives a fetch time of 0, which
// counts as never fetched.
TEST(BoardThrottle, ReloadsAfterTwoMinutesOrWhenEmpty) {
    const std::int64_t now = 1'800'000'000;
    struct Case {
        std::int64_t age;
        bool hasSections;
        bool reload;
    };
    const Case cases[] = {
        {100, true, false}, {120, true, false}, {121, true, true},
        {100, false, true}, {now, true, true},  // never fetched
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BoardNeedsRefresh(now - c.age, c.hasSections, now), c.reload) << c.age;
    }
}

TEST_F(MainWindowTest, TabButtonsSelectTheirPagesAndNameThePosition) {
    Scripted();
    // A private room is set so that every position label ends with the private-room suffix seen in
    // the expectations below.
    UserContext::Get().m_privateRoom = u"1";
    std::vector<std::pair<int, std::u16string>> seen;
    int initial = -1;
    Run([&](LudoraDlg& w) {
        initial = static_cast<CTabLayoutUI*>(Find(w, u"tabPK"))->GetCurSel();
        // The buttons are clicked from the last down to the first, so the first click already
        // moves away from the initial tab 0.
        for (int i = kBoardCount - 1; i >= 0; --i) {
            testing::ClickControl(w, kBoardTable[static_cast<std::size_t>(i)].selectButton);
            seen.emplace_back(static_cast<CTabLayoutUI*>(Find(w, u"tabPK"))->GetCurSel(),
                              Find(w, u"lblYourPosition")->GetText());
        }
        w.Close(kMainRelogin);
    });
    EXPECT_EQ(initial, 0);
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kBoardCount));
    // seen.front() comes from i = kBoardCount - 1, seen[8] from i = 2 and seen.back() from i = 0,
    // so the button at table index i selects tab i.
    EXPECT_EQ(seen.front(), (std::pair<int, std::u16string>(10, u"您现在的位置:指数私人房间")));
    EXPECT_EQ(seen[8], (std::pair<int, std::u16string>(2, u"您现在的位置:足球-让球盘私人房间")));
    EXPECT_EQ(seen.back(), (std::pair<int, std::u16string>(0, u"您现在的位置:过关私人房间")));
}

TEST_F(MainWindowTest, SelectingABoardReloadsItOnlyWhenStaleOrEmpty) {
    // The demo service's market answers, counted on the way through a scripted server.
    demo::DemoServer& market = Demo();
    test::TestServer& server = Scripted();
    server.Handle("/betengine/ZOReroro220.dll",
                  [&](const httplib::Request& req, httplib::Response& res) {
                      res.set_content(market.BettingReply(req.target), "text/plain");
                  });
    std::int64_t offset = 0;
    // The board clock is the wall clock plus `offset`, so a board's age can be set without
    // waiting.
    SetBoardClock([&] { return static_cast<std::int64_t>(std::time(nullptr)) + offset; });
    std::vector<std::size_t> fetches;
    bool hasRows = false;
    Run([&](LudoraDlg& w) {
        auto select = [&](std::int64_t age) {
            // The offset is set before the clicks, so the staleness check made on selection
            // already sees the shifted time.
            offset = age;
            // Going to the parlay page first and then back to the handicap page makes every call a
            // fresh selection of the handicap page, so its staleness check runs each time.
            testing::ClickControl(w, u"btnGG");
            testing::ClickControl(w, u"btn_ZQ_RQP");
            fetches.push_back(apptest::CountSubject(server, 4027));
        };
        select(0);  // first visit: nothing loaded yet
        hasRows = w.Board(2) != nullptr && w.Board(2)->HasSections();
        select(100);
        select(121);
        w.Close(kMainRelogin);
    });
    SetBoardClock(nullptr);
    EXPECT_TRUE(hasRows);
    // The parlay page fetches once when the window opens and again when it is stale, like
    // the handicap page.
    EXPECT_EQ(fetches, (std::vector<std::size_t>{2, 2, 4}));
    // No message box means no fetch failed or was reported along the way.
    EXPECT_TRUE(m_boxes.Calls().empty());
}

TEST_F(MainWindowTest, KeysSelectPagesRefreshAndOpenTheEventFilter) {
    // Two events on the parlay page, so that its event filter opens.
    test::TestServer& server = Scripted();
    // Subject 4027 answers with a status line and two events, 7001 and 7002, each with one header
    // row and two odds rows.
    apptest::ScriptBetting(
        server, {{4027,
                  "1|\n7001|1|英超|46368.8125|0|主队|客队|0|1\n7001|0|0|700101|3|0.85|190|0|0|0\n"
                  "7001|0|0|700102|-3|0.95|0|0|0|0\n7002|1|西甲|46368.8125|0|主二|客二|0|0\n"
                  "7002|0|0|700201|3|0.85|190|0|0|0\n7002|0|0|700202|-3|0.95|0|0|0|0"}});
    std::vector<int> pages;
    std::size_t fetchesBefore = 0;
    std::size_t fetchesAfter = 0;
    int pageUnderTheFilter = -1;
    std::u16string afterEscape;
    std::u16string afterEnter;
    Run([&](LudoraDlg& w) {
        // Every select button lists its own key and the window's others.
        for (int page = 0; page < kBoardCount; ++page) {
            const std::u16string tip =
                Find(w, kBoardTable[static_cast<std::size_t>(page)].selectButton)->GetToolTip();
            for (const KeyChord key : {kPageKeys[static_cast<std::size_t>(page)], kRefreshKey,
                                       kEventFilterKey, kSearchKey, kFavouriteKey}) {
                EXPECT_NE(tip.find(KeyName(key)), std::u16string::npos)
                    << page << " " << Utf16ToUtf8(KeyName(key));
            }
        }
        // Each page key is pressed from the last page down, so the selection changes on every
        // press. The expected order is 10 down to 0.
        for (int page = kBoardCount - 1; page >= 0; --page) {
            testing::PressKey(w, kPageKeys[static_cast<std::size_t>(page)]);
            pages.push_back(static_cast<CTabLayoutUI*>(Find(w, u"tabPK"))->GetCurSel());
        }
        fetchesBefore = apptest::CountSubject(server, 4027);
        // After the loop page 0 is selected, and the refresh key must fetch it exactly once.
        testing::PressKey(w, kRefreshKey);
        fetchesAfter = apptest::CountSubject(server, 4027);

        // One driver per opening: a step queued for the second dialog could otherwise run on
        // the first while its close is still on the way.
        {
            testing::ModalDriver driver;
            driver.When(u"CSelectEventsDlg", [&](WindowImplBase& dlg) {
                // The main window under the dialog takes no keys.
                testing::PressKey(w, kPageKeys[2]);
                pageUnderTheFilter = w.CurrentBoard();
                // Escape closes the filter without applying it, so the button keeps its plain
                // label.
                testing::PressKey(dlg, KeyChord{VK_ESCAPE});
            });
            testing::PressKey(w, kEventFilterKey);
            EXPECT_EQ(driver.Pending(), 0u);
        }
        afterEscape = Find(w, u"btnEventsFilter")->GetText();
        {
            testing::ModalDriver driver;
            driver.When(u"CSelectEventsDlg", [](WindowImplBase& dlg) {
                auto* tiles = static_cast<CContainerUI*>(
                    dlg.GetPaintManager().FindControl(u"tileLayoutContainer"));
                ASSERT_TRUE(tiles != nullptr && tiles->GetCount() > 0);
                // Selecting the first event tile and pressing Return applies the filter.
                static_cast<COptionUI*>(tiles->GetItemAt(0))->Selected(true);
                testing::PressKey(dlg, KeyChord{VK_RETURN});
            });
            testing::PressKey(w, kEventFilterKey);
            EXPECT_EQ(driver.Pending(), 0u);
        }
        // The label is awaited rather than read right after the dialog returns, because it is not
        // expected to change at once.
        testing::WaitUntil([&] { return Find(w, u"btnEventsFilter")->GetText() != afterEscape; });
        afterEnter = Find(w, u"btnEventsFilter")->GetText();
        w.Close(kMainRelogin);
    });
    EXPECT_EQ(pages, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(fetchesAfter, fetchesBefore + 1);
    EXPECT_EQ(pageUnderTheFilter, 0);
    EXPECT_EQ(afterEscape, u"赛事列表");
    EXPECT_EQ(afterEnter, u"已启用筛选");
}

// Without LogIn the window runs as a guest: the member-only buttons are disabled, and the login
// button closes with kMainRelogin without any confirmation box.
TEST_F(MainWindowTest, GuestLoginButtonReturnsToTheLoginWithoutAsking) {
    Scripted();
    bool membersDisabled = false;
    UINT code = Run([&](LudoraDlg& w) {
        membersDisabled = !Find(w, u"btnPrivateMessage")->IsEnabled() &&
                          !Find(w, u"btnCustomService")->IsEnabled() &&
                          !Find(w, u"btnBetRecords")->IsEnabled() &&
                          !Find(w, u"btnMoneyRecords")->IsEnabled();
        testing::ClickControl(w, u"btnLogin");
    });
    EXPECT_EQ(code, kMainRelogin);
    EXPECT_TRUE(membersDisabled);
    EXPECT_TRUE(m_boxes.Calls().empty());
}

TEST_F(MainWindowTest, MemberExitAsksAndNoKeepsTheWindow) {
    Scripted();
    LogIn();
    // The answers are queued in order: the first confirmation gets No and the second gets Yes.
    m_boxes.Answer(IDNO);
    m_boxes.Answer(IDYES);
    bool stayedAfterNo = false;
    std::u16string loginText, reloadText;
    bool exitHidden = false;
    UINT code = Run([&](LudoraDlg& w) {
        loginText = Find(w, u"btnLogin")->GetText();
        reloadText = Find(w, u"btnReload")->GetText();
        // For a member the login button shows the refresh label, the reload button shows the exit
        // label, and the separate exit button is hidden.
        exitHidden = !Find(w, u"btnExit")->IsVisible();
        testing::ClickControl(w, u"btnReload");  // labelled "退出"
        // Events run briefly so that a close, had the No answer posted one, would be processed
        // before the window is checked.
        testing::RunEventsFor(20);
        stayedAfterNo = IsWindow(w.GetHWND());
        testing::ClickControl(w, u"btnReload");
    });
    EXPECT_EQ(loginText, u"刷新");
    EXPECT_EQ(reloadText, u"退出");
    EXPECT_TRUE(exitHidden);
    EXPECT_TRUE(stayedAfterNo);
    EXPECT_EQ(code, kMainExit);
    // Both clicks asked. Only the second one, answered Yes, closed the window with kMainExit.
    ASSERT_EQ(m_boxes.Calls().size(), 2u);
    EXPECT_EQ(m_boxes.Last().text, u"您确定要退出吗?");
    EXPECT_EQ(m_boxes.Last().caption, u"确认");
    EXPECT_EQ(m_boxes.Last().type, MB_YESNO | MB_ICONQUESTION);
}

TEST_F(MainWindowTest, BalancesComeFromTheUserInformationReply) {
    test::TestServer& server = Scripted();
    // In the reply, field 3 (12.5) is the frozen balance and field 4 (3456.789) is the balance.
    apptest::ScriptBetting(server, {{4012, "1|demo|Demo|12.5|3456.789|0|3469.289"}});
    LogIn();
    // Seeded context values make the first label read 50000.00 and 0.00, which shows that the
    // label is built from the context before any reply arrives.
    UserContext::Get().m_balance = u"50000";
    UserContext::Get().m_frozenBalance = u"0";
    std::u16string before, after;
    Run([&](LudoraDlg& w) {
        before = Find(w, u"lblUserInfo")->GetText();
        testing::ClickControl(w, u"btnLogin");  // labelled "刷新"
        testing::WaitUntil([&] { return Find(w, u"lblUserInfo")->GetText() != before; });
        after = Find(w, u"lblUserInfo")->GetText();
        w.Close(kMainRelogin);
    });
    EXPECT_EQ(before, u"Hi demo, 账户彩金:50000.00元, 冻结彩金:0.00元");
    // The label rounds to two decimals (3456.789 becomes 3456.79, 12.5 becomes 12.50), while the
    // context keeps the reply's raw text.
    EXPECT_EQ(after, u"Hi demo, 账户彩金:3456.79元, 冻结彩金:12.50元");
    EXPECT_EQ(UserContext::Get().m_balance, u"3456.789");
}

TEST_F(MainWindowTest, UserInformationToggleHidesAndShowsTheLabel) {
    Scripted();
    LogIn();
    std::vector<bool> visible;
    Run([&](LudoraDlg& w) {
        visible.push_back(Find(w, u"lblUserInfo")->IsVisible());
        testing::ClickControl(w, u"btnUserInfo");
        visible.push_back(Find(w, u"lblUserInfo")->IsVisible());
        testing::ClickControl(w, u"btnUserInfo");
        visible.push_back(Find(w, u"lblUserInfo")->IsVisible());
        w.Close(kMainRelogin);
    });
    // Each click of the toggle flips the label's visibility, starting from visible.
    EXPECT_EQ(visible, (std::vector<bool>{true, false, true}));
}

TEST_F(MainWindowTest, HeartbeatNoticeRestartsTheTickerOnlyWhenItChanges) {
    test::TestServer& server = Scripted();
    std::mutex lock;
    std::string notice = "欢迎光临";
    // Every request to the endpoint, heartbeats included, gets "1|0|" plus the current notice in
    // GBK. The mutex guards `notice`, which the handler reads on the server's thread while the
    // test changes it.
    server.Handle("/betengine/ZOReroro220.dll",
                  [&](const httplib::Request&, httplib::Response& res) {
                      std::lock_guard guard(lock);
                      res.set_content(Utf16ToGbk(Utf8ToUtf16("1|0|" + notice)), "text/plain");
                  });
    LudoraDlg::SetHeartbeatInterval(150ms);
    bool restartedForSameText = true;
    bool restartedForNewText = false;
    std::u16string shown;
    Run([&](LudoraDlg& w) {
        auto* roll = static_cast<CRollTextUI*>(Find(w, u"rolltext"));
        ASSERT_TRUE(testing::WaitUntil([&] { return roll->GetText() == u"欢迎光临"; }));
        // The ticker is stopped first, so a later IsRolling() of true can only come from a
        // restart.
        roll->EndRoll();
        const std::size_t beats = apptest::CountSubject(server, 1001);
        // At least two more heartbeats (subject 1001) arrive carrying the same text. The short
        // event run then lets any reaction to them take effect before the check.
        testing::WaitUntil([&] { return apptest::CountSubject(server, 1001) >= beats + 2; });
        testing::RunEventsFor(50);
        restartedForSameText = roll->IsRolling();
        {
            std::lock_guard guard(lock);
            // From now on heartbeats carry a new notice, which should both replace the text and
            // restart the ticker.
            notice = "周末英超开放走地";
        }
        testing::WaitUntil([&] { return roll->GetText() == u"周末英超开放走地"; });
        restartedForNewText = roll->IsRolling();
        shown = roll->GetText();
        w.Close(kMainRelogin);
    });
    EXPECT_FALSE(restartedForSameText);
    EXPECT_TRUE(restartedForNewText);
    EXPECT_EQ(shown, u"周末英超开放走地");
}

// WM_TIMER with kTimerRefresh is sent directly so the test decides when the refresh fires, once
// while the proxy dialog is modal and once after it closes.
TEST_F(MainWindowTest, RefreshTimerDoesNothingWhileADialogIsOpen) {
    test::TestServer& server = Scripted();
    apptest::ScriptBetting(server, {{4012, "1|demo|Demo|0|1|0|1"}});
    LogIn();
    std::size_t duringDialog = 0;
    std::size_t afterDialog = 0;
    Run([&](LudoraDlg& w) {
        // Startup requests are given time to settle before the baseline count is taken.
        testing::RunEventsFor(50);
        const std::size_t before = apptest::CountSubject(server, 4012);
        testing::ModalDriver inner;
        inner.When(u"CSetProxyDlg", [&](WindowImplBase& proxy) {
            bool handled = false;
            w.HandleMessage(WM_TIMER, kTimerRefresh, 0, handled);
            // The 200ms wait gives a refresh, had it started, time to reach the server before the
            // count is taken.
            testing::RunEventsFor(200);
            duringDialog = apptest::CountSubject(server, 4012) - before;
            proxy.Close(IDCANCEL);
        });
        CSetProxyDlg proxy;
        // The proxy dialog is owned by the main window and runs its own modal loop inside the
        // action, and the `inner` step runs there.
        proxy.Create(w.GetHWND(), u"设置代理", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE);
        proxy.ShowModal();
        bool handled = false;
        w.HandleMessage(WM_TIMER, kTimerRefresh, 0, handled);
        testing::WaitUntil([&] { return apptest::CountSubject(server, 4012) > before; });
        afterDialog = apptest::CountSubject(server, 4012) - before;
        w.Close(kMainRelogin);
    });
    EXPECT_EQ(duringDialog, 0u);
    EXPECT_EQ(afterDialog, 1u);
}

TEST_F(MainWindowTest, InPlayLinkIsBuiltFromTheConfigurationOnceAndAFreshSignature) {
    test::TestServer& server = Scripted();
    // The configuration has a comment line starting with ';', spaces around the value, CRLF
    // endings and a second zdurl. The expected link uses the first value, trimmed.
    server.Reply("/pcupdate/config.txt", 200,
                 "; client\r\n   zdurl=https://live.example/zd?a=1  \r\nzdurl=https://second\r\n");
    apptest::ScriptBetting(server, {{4061, "1|ok|SIG42"}});
    LogIn();
    // Two clicks fetch the configuration only once but ask subject 4061 for a signature each time.
    Run([&](LudoraDlg& w) {
        testing::ClickControl(w, u"btnZD");
        testing::ClickControl(w, u"btnZD");
        w.Close(kMainRelogin);
    });
    std::size_t configFetches = 0;
    for (const auto& r : server.Requests()) {
        configFetches += r.target == "/pcupdate/config.txt";
    }
    EXPECT_EQ(configFetches, 1u);
    EXPECT_EQ(apptest::CountSubject(server, 4061), 2u);
    ASSERT_EQ(m_opened.size(), 2u);
    // The user name and signature are appended after the configured address's own query, joined
    // with '&'.
    EXPECT_EQ(m_opened[0], u"https://live.example/zd?a=1&username=QZQZ_demo&sign=SIG42");
    EXPECT_TRUE(m_boxes.Calls().empty());
}

TEST_F(MainWindowTest, InPlayFailuresAreShown) {
    struct Case {
        int configStatus;
        std::string config;
        std::string signature;
        const char16_t* text;
        const char16_t* caption;
        UINT type;
    };
    // Three failure cases: a configuration without zdurl gives an error box with empty text, a 404
    // puts the status code in the text, and a refused signature ("0|...") shows the reply's
    // message as a warning.
    const Case cases[] = {
        {200, "nothing=here\n", "1|ok|S", u"", u"获取信息失败，请联系客服", MB_OK | MB_ICONERROR},
        {404, "", "1|ok|S", u"HTTP状态错误[404]", u"获取信息失败，请联系客服",
         MB_OK | MB_ICONERROR},
        {200, "zdurl=https://z", "0|请先登陆", u"请先登陆", u"提示", MB_OK | MB_ICONWARNING},
    };
    LogIn();
    for (const Case& c : cases) {
        test::TestServer& server = Scripted();
        server.Reply("/pcupdate/config.txt", c.configStatus, c.config);
        apptest::ScriptBetting(server, {{4061, c.signature}});
        // The in-play address is static and outlives each window, so it is cleared for every case;
        // otherwise the configuration would not be fetched again.
        LudoraDlg::InPlayAddress().clear();
        m_boxes.Clear();
        Run([&](LudoraDlg& w) {
            testing::ClickControl(w, u"btnZD");
            w.Close(kMainRelogin);
        });
        ASSERT_EQ(m_boxes.Calls().size(), 1u);
        EXPECT_EQ(m_boxes.Last().text, c.text);
        EXPECT_EQ(m_boxes.Last().caption, c.caption);
        EXPECT_EQ(m_boxes.Last().type, c.type);
        // No case opens a link.
        EXPECT_TRUE(m_opened.empty());
    }
}

TEST_F(MainWindowTest, WebButtonsOpenTheServerHostsPages) {
    Scripted();
    const std::u16string host = UserContext::Get().m_serverHost;
    Run([&](LudoraDlg& w) {
        for (auto name : {u"btnMainWeb", u"btnFinacialCenter", u"btnPromotion", u"btnNews",
                          u"btnPhoneWebSite"}) {
            testing::ClickControl(w, name);
        }
        testing::ClickControl(w, u"btnMarquee");
        w.Close(kMainRelogin);
    });
    // The main-site button opens the bare host, and each other button opens one path under it, in
    // click order.
    EXPECT_EQ(m_opened, (std::vector<std::u16string>{
                            u"https://" + host, u"https://" + host + u"/FC/login.aspx",
                            u"https://" + host + u"/promotion/index.aspx",
                            u"https://" + host + u"/news", u"https://" + host + u"/mobile.aspx"}));
    // The marquee button opens nothing, since m_opened holds only the five pages, and shows an
    // information box instead.
    EXPECT_EQ(m_boxes.Last().text, u"暂无数据");
    EXPECT_EQ(m_boxes.Last().type, MB_OK | MB_ICONINFORMATION);
}

}  // namespace
}  // namespace ludora
