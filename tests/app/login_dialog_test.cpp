// The login dialog offscreen: input checks, the login against the demo service and against
// scripted replies, guest entry, Enter in the edits, version label and download notice.
#include "app/login_dialog.h"

#include <map>

#include "app/browser_emulation.h"
#include "app/registry.h"
#include "app_fixture.h"

namespace ludora {
namespace {

using apptest::AppTest;

// Each test drives a real CLoginDlg through Run against the fixture's demo or scripted service;
// message boxes the dialog raises are recorded in m_boxes, and UserContext::Get() is the shared
// context the dialog fills on a successful login.
class LoginDialogTest : public AppTest {
protected:
    // What the dialog leaves behind once ShowModal has returned: the close code, its
    // private-message flag and the texts of the two labels, read while the closed dialog object
    // still exists.
    struct Outcome {
        UINT code = 0;
        std::int32_t privateMessages = -1;
        std::u16string downloadInfo;
        std::u16string version;
    };
    // Runs the dialog with `action` inside it; the action closes it or the dialog does.
    Outcome Run(const std::function<void(WindowImplBase&)>& action) {
        // The driver runs the action once a modal window of class CLoginDlg is up; Pending() at
        // the end is 0 only if that registration was used.
        testing::ModalDriver driver;
        driver.When(u"CLoginDlg", action);
        CLoginDlg dlg;
        EXPECT_NE(dlg.Create(nullptr, u"登陆", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
        dlg.CenterWindow();
        Outcome out;
        // Blocks in the modal loop until either the action or the dialog itself closes the window.
        out.code = dlg.ShowModal();
        out.privateMessages = dlg.m_privateMessageFlag;
        out.downloadInfo = dlg.GetPaintManager().FindControl(u"lblDownloadInfo")->GetText();
        out.version = dlg.GetPaintManager().FindControl(u"lblVersion")->GetText();
        EXPECT_EQ(driver.Pending(), 0u);
        return out;
    }
    // Sets the edit texts directly, with no keystrokes, so only the dialog's own checks on click
    // or Enter see them.
    static void Type(WindowImplBase& w, const char16_t* user, const char16_t* password) {
        w.GetPaintManager().FindControl(u"editUserName")->SetText(user);
        w.GetPaintManager().FindControl(u"editPassword")->SetText(password);
    }
    // Clicks "btnLogin"; if the dialog is still open afterwards, closes it with 2.
    static void LoginAndStay(WindowImplBase& w) {
        testing::ClickControl(w, u"btnLogin");
        // Gives the login reply time to be handled before the fallback close. When the dialog has
        // already closed itself with kLoginEntered, that code is the one ShowModal returns, as the
        // accepted reply cases below show.
        testing::RunEventsFor(10);
        w.Close(kLoginQuit);
    }
};

TEST_F(LoginDialogTest, DemoAccountLogsInAgainstTheDemoService) {
    // The demo service answers this login, and its store is read at the end.
    Demo();
    Outcome out = Run([](WindowImplBase& w) {
        Type(w, u"demo", u"demo123");
        testing::ClickControl(w, u"btnLogin");
    });
    EXPECT_EQ(out.code, kLoginEntered);
    const UserContext& c = UserContext::Get();
    EXPECT_EQ(c.m_userName, u"demo");
    EXPECT_EQ(c.m_password, u"demo123");
    EXPECT_FALSE(c.m_balance.empty());
    EXPECT_FALSE(c.m_frozenBalance.empty());
    // A successful login raises no box at all.
    EXPECT_TRUE(m_boxes.Calls().empty());
    // Reads the demo service's store directly: the count of accounts rows for name demo with
    // vendor '0' must be exactly 1.
    EXPECT_EQ(Demo().WithState([](demo::Store& store, demo::Book&) {
        return store.Scalar(-1,
                            "SELECT COUNT(*) FROM accounts WHERE name = 'demo' AND vendor = '0'");
    }),
              1);
}

TEST_F(LoginDialogTest, WrongPasswordShowsTheServersMessageAndStays) {
    Demo();
    Outcome out = Run([](WindowImplBase& w) {
        Type(w, u"demo", u"wrong123");
        // The dialog stays open on a rejected password, so the fallback close supplies kLoginQuit.
        LoginAndStay(w);
    });
    EXPECT_EQ(out.code, kLoginQuit);
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_EQ(m_boxes.Last().text, u"用户名或密码错误");
    EXPECT_EQ(m_boxes.Last().caption, u"提示");
    EXPECT_EQ(m_boxes.Last().type, MB_OK | MB_ICONERROR);
    // Nothing from the failed login reaches the user context.
    EXPECT_TRUE(UserContext::Get().m_userName.empty());
}

TEST_F(LoginDialogTest, NoticeAndVersionAreShown) {
    Demo();
    Outcome out = Run([](WindowImplBase& w) {
        testing::WaitUntil([&] {
            return w.GetPaintManager()
                .FindControl(u"lblDownloadInfo")
                ->GetText()
                .starts_with(u"最新客户端下载");
        });
        w.Close(kLoginQuit);
    });
    // Only the prefix is checked: the rest of the address comes from the service and is not
    // pinned.
    EXPECT_TRUE(out.downloadInfo.starts_with(u"最新客户端下载: https://"))
        << Utf16ToUtf8(out.downloadInfo);
    EXPECT_EQ(out.version, u"版本号: " + UserContext::Get().m_version);
}

TEST_F(LoginDialogTest, TypedTextsAreCheckedBeforeAnythingIsSent) {
    struct Case {
        const char16_t* user;
        const char16_t* password;
        const char16_t* message;
    };
    // User names fail with a space, with 21 characters or when empty; passwords fail with 5
    // characters, with a space or with 13 characters. Each case must raise exactly one warning
    // box.
    const Case cases[] = {
        {u"de mo", u"demo123", u"请输入正确的用户名"},
        {u"abcdefghijklmnopqrstu", u"demo123", u"请输入正确的用户名"},
        {u"", u"demo123", u"请输入正确的用户名"},
        {u"demo", u"12345", u"请输入正确的登陆密码"},
        {u"demo", u"abc 1234", u"请输入正确的登陆密码"},
        {u"demo", u"1234567890123", u"请输入正确的登陆密码"},
    };
    test::TestServer& server = Scripted();
    // No replies are scripted, so any request with subject 3001 would show up in the count checked
    // at the end.
    apptest::ScriptBetting(server, {});
    for (const Case& c : cases) {
        m_boxes.Clear();
        Outcome out = Run([&](WindowImplBase& w) {
            Type(w, c.user, c.password);
            LoginAndStay(w);
        });
        EXPECT_EQ(out.code, kLoginQuit);
        ASSERT_EQ(m_boxes.Calls().size(), 1u) << Utf16ToUtf8(c.user);
        EXPECT_EQ(m_boxes.Last().text, c.message);
        EXPECT_EQ(m_boxes.Last().type, MB_OK | MB_ICONWARNING);
    }
    // Zero requests of subject 3001 means every case was rejected inside the dialog before
    // anything was sent.
    EXPECT_EQ(apptest::CountSubject(server, 3001), 0u);
}

TEST_F(LoginDialogTest, LoginRepliesAreReadByTheirFields) {
    struct Case {
        std::string reply;
        UINT code;
        std::int32_t privateMessages;
        const char16_t* message;  // nullptr: none
    };
    // The accepted replies have 13 fields separated by '|' and yield flags 1 and 0. Dropping the
    // last field gives the format error, an empty reply gives the no-data message, and a leading 0
    // shows the text after the bar as the message.
    const Case cases[] = {
        {"1|ok|nick|1|demo|0|100.5|20|e|p|3|0|1", kLoginEntered, 1, nullptr},
        {"1|ok|nick|0|demo|0|100.5|20|e|p|3|0|0", kLoginEntered, 0, nullptr},
        {"1|ok|nick|0|demo|0|100.5|20|e|p|3|0", kLoginQuit, 0, u"服务器返回信息格式错误"},
        {"", kLoginQuit, 0, u"暂无数据!"},
        {"0|账户已冻结", kLoginQuit, 0, u"账户已冻结"},
    };
    for (const Case& c : cases) {
        test::TestServer& server = Scripted();
        // Each case scripts its own reply for subject 3001 before the dialog opens.
        apptest::ScriptBetting(server, {{3001, c.reply}});
        m_boxes.Clear();
        // Cleared so that the empty-name check below reflects this case alone and not an earlier
        // accepted one.
        UserContext::Get().m_userName.clear();
        Outcome out = Run([](WindowImplBase& w) {
            Type(w, u"demo", u"demo123");
            LoginAndStay(w);
        });
        EXPECT_EQ(out.code, c.code) << c.reply;
        EXPECT_EQ(out.privateMessages, c.privateMessages) << c.reply;
        if (c.message != nullptr) {
            ASSERT_EQ(m_boxes.Calls().size(), 1u) << c.reply;
            EXPECT_EQ(m_boxes.Last().text, c.message);
            EXPECT_EQ(m_boxes.Last().caption, u"提示");
            EXPECT_EQ(m_boxes.Last().type, MB_OK | MB_ICONERROR);
            EXPECT_TRUE(UserContext::Get().m_userName.empty());
        } else {
            EXPECT_TRUE(m_boxes.Calls().empty());
            // Balance and frozen balance are the 7th and 8th fields of the reply, 100.5 and 20,
            // kept as text.
            EXPECT_EQ(UserContext::Get().m_balance, u"100.5");
            EXPECT_EQ(UserContext::Get().m_frozenBalance, u"20");
        }
    }
    // Checked after the loop, once the failed cases have run after the accepted ones.
    EXPECT_EQ(UserContext::Get().m_privateRoom, u"0");
}

TEST_F(LoginDialogTest, NetworkFailureIsShownUnderItsCaption) {
    // Every request to this path gets status 503, so the failure comes from the HTTP layer and is
    // reported with its status code.
    Scripted().Reply("/betengine/ZOReroro220.dll", 503, "busy");
    Run([](WindowImplBase& w) {
        Type(w, u"demo", u"demo123");
        LoginAndStay(w);
    });
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_EQ(m_boxes.Last().text, u"HTTP状态错误[503]");
    EXPECT_EQ(m_boxes.Last().caption, u"网络连接失败");
    EXPECT_EQ(m_boxes.Last().type, MB_OK | MB_ICONERROR);
}

TEST_F(LoginDialogTest, EnterInAnEditLogsInOnlyWithTwoCharactersInEach) {
    test::TestServer& server = Scripted();
    // A rejection is scripted, so a login that did run would leave either a box or a counted
    // request.
    apptest::ScriptBetting(server, {{3001, "0|no"}});
    Run([](WindowImplBase& w) {
        CPaintManagerUI& pm = w.GetPaintManager();
        Type(w, u"d", u"demo123");
        // The "return" notification is what Enter in an edit sends; with a one-character user name
        // it does nothing.
        pm.SendNotify(pm.FindControl(u"editPassword"), u"return");
        Type(w, u"demo", u"d");
        // The same holds for a one-character password, this time from the other edit.
        pm.SendNotify(pm.FindControl(u"editUserName"), u"return");
        w.Close(kLoginQuit);
    });
    EXPECT_TRUE(m_boxes.Calls().empty());
    // Neither Enter produced a request or a box.
    EXPECT_EQ(apptest::CountSubject(server, 3001), 0u);

    Run([](WindowImplBase& w) {
        CPaintManagerUI& pm = w.GetPaintManager();
        Type(w, u"de", u"de");  // two each: the login runs and the password check answers
        pm.SendNotify(pm.FindControl(u"editPassword"), u"return");
        w.Close(kLoginQuit);
    });
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_EQ(m_boxes.Last().text, u"请输入正确的登陆密码");
}

TEST_F(LoginDialogTest, NoticeIsTakenOnlyFromAnOpeningAndALaterClosingElement) {
    // Points TLS verification at the test CA for any HTTPS use during this test.
    setenv("SSL_CERT_FILE", apptest::TestCaFile().c_str(), 1);
    struct Case {
        std::string body;
        const char16_t* shown;  // nullptr: the layout's text stays
    };
    // Only an opening tag followed later by its closing tag yields text. A closing tag that comes
    // first, or a missing closing tag, leaves the layout's default.
    const Case cases[] = {
        {"<x><LastSaveLocation>新版本</LastSaveLocation></x>", u"新版本"},
        {"</LastSaveLocation>old<LastSaveLocation>", nullptr},
        {"<LastSaveLocation>unfinished", nullptr},
    };
    for (const Case& c : cases) {
        test::TestServer::Options options;
        options.tls = false;
        options.port = 80;
        // A plain HTTP server on port 80 serves the notice file, and SetNoticeHost makes the
        // dialog fetch from it.
        test::TestServer notice(options);
        // The body is sent GBK-encoded, so the first case passes only if the dialog decodes GBK
        // back to the Chinese text.
        notice.Reply("/ZurAzuze.xml", 200, Utf16ToGbk(Utf8ToUtf16(c.body)));
        CLoginDlg::SetNoticeHost(Utf8ToUtf16(notice.Address()));
        std::u16string layoutText;
        Outcome out = Run([&](WindowImplBase& w) {
            // Waits for the dialog's fetch, then gives it 100 ms of events to put the text into
            // the label before closing.
            testing::WaitUntil([&] { return notice.RequestCount() > 0; });
            testing::RunEventsFor(100);
            w.Close(kLoginQuit);
        });
        if (c.shown != nullptr) {
            EXPECT_EQ(out.downloadInfo, c.shown);
        } else {
            EXPECT_EQ(out.downloadInfo, u"最新客户端请到官方网站下载") << c.body;
        }
    }
}

TEST_F(LoginDialogTest, GuestEntryClosesWithSixAndNoUser) {
    Scripted();
    // The guest button closes the dialog itself, so no fallback close is needed.
    Outcome out = Run([](WindowImplBase& w) { testing::ClickControl(w, u"btnFreeAccount"); });
    EXPECT_EQ(out.code, kLoginEntered);
    EXPECT_TRUE(UserContext::Get().IsGuest());
}

TEST_F(LoginDialogTest, ExitClosesWithTwoAndProxyOpensItsDialog) {
    Scripted();
    // A second driver answers the nested proxy dialog while the login dialog is still modal,
    // closing it with IDCANCEL so the exit click can run.
    testing::ModalDriver inner;
    bool proxyShown = false;
    inner.When(u"CSetProxyDlg", [&](WindowImplBase& w) {
        proxyShown = true;
        w.Close(IDCANCEL);
    });
    Outcome out = Run([](WindowImplBase& w) {
        testing::ClickControl(w, u"btnSetProxy");
        // Runs after the proxy dialog has closed, and closes the login dialog with kLoginQuit.
        testing::ClickControl(w, u"btnExit");
    });
    EXPECT_TRUE(proxyShown);
    EXPECT_EQ(out.code, kLoginQuit);
}

// A key of the Internet Explorer entry with some values.
class FakeKey : public RegistryKey {
public:
    // Holds values by name; any name not in the map reads as absent.
    explicit FakeKey(std::map<std::u16string, std::u16string> values)
        : m_values(std::move(values)) {}
    // The size limit is ignored, and a hit returns the stored text.
    std::optional<std::u16string> ReadText(std::u16string_view name, std::size_t) override {
        auto it = m_values.find(std::u16string(name));
        if (it == m_values.end()) {
            return std::nullopt;
        }
        return it->second;
    }
    // Writes always report failure.
    bool WriteDword(std::u16string_view, std::uint32_t) override { return false; }

private:
    std::map<std::u16string, std::u16string> m_values;
};

TEST(BrowserVersionCode, FromTheLargestVersionBeforeADot) {
    struct Case {
        std::map<std::u16string, std::u16string> values;
        std::uint32_t code;
    };
    // svcVersion 11.0.19041 wins over Version 9.11.19041 and gives 11001. Majors 10, 9 and 8 give
    // 10001, 9999 and 8888. Major 7, a value with its dot first, and no values at all each give
    // 7000.
    const Case cases[] = {
        {{{u"svcVersion", u"11.0.19041"}, {u"Version", u"9.11.19041"}}, 11001},
        {{{u"Version", u"8.0.6001"}}, 8888},
        {{{u"W2kVersion", u"9.0"}}, 9999},
        {{{u"Version", u"7.0.1"}}, 7000},
        {{{u"Version", u".11"}, {u"svcVersion", u"11"}}, 7000},  // no dot after the first char
        {{}, 7000},
        {{{u"svcUpdateVersion", u"10.0"}}, 10001},
    };
    for (const Case& c : cases) {
        FakeKey key(c.values);
        EXPECT_EQ(BrowserVersionCode(&key), c.code);
    }
    // A missing key falls back to the same 7000.
    EXPECT_EQ(BrowserVersionCode(nullptr), 7000u);
}

}  // namespace
}  // namespace ludora
