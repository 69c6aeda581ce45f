// The proxy dialog offscreen: what it shows for stored settings, what it saves, what it refuses.
#include "access/proxy_dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

#include "access/net_wait.h"
#include "base/text.h"
#include "net/heartbeat.h"
#include "net/proxy_record.h"
#include "support/net/test_ca.h"
#include "support/net/test_server.h"
#include "support/temp_folder.h"
#include "support/ui/message_box_recorder.h"
#include "support/ui/modal_driver.h"

namespace ludora {
namespace {

// Every source is fixed (no adapter list, no hosts, the given proxy and a fixed version text), so
// the dialog's starting state depends only on proxy.
UserContext MakeContext(ProxySettings proxy) {
    UserContext::Sources sources;
    sources.adapters = [] { return std::optional<std::vector<NetAdapter>>(); };
    sources.hostList = [] { return std::vector<std::u16string>{}; };
    sources.proxy = [proxy] { return proxy; };
    sources.version = [] { return std::u16string(u"1.0.0.1(Dec 12 2026)"); };
    return UserContext(sources);
}

// The proxy list is always asked for on port 443.
test::TestServer::Options ListServer() {
    // The fixed port is the one the dialog uses to ask for the list, so this server can answer in
    // its place.
    test::TestServer::Options options;
    options.port = 443;
    return options;
}

class ProxyDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CPaintManagerUI::SetResourcePath(u"" LUDORA_SKIN_DIR);
        test::SharedTestCa();
    }

    // Opens the dialog on `context`, runs `action` in it, returns its close code.
    UINT Run(UserContext& context, const std::function<void(WindowImplBase&)>& action,
             const std::filesystem::path& folder) {
        // The driver is created before the dialog, so the action is already registered when
        // ShowModal starts its loop.
        testing::ModalDriver driver;
        driver.When(u"CSetProxyDlg", action);
        CSetProxyDlg dlg(context, folder);
        EXPECT_NE(dlg.Create(nullptr, u"设置代理", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
        UINT code = dlg.ShowModal();
        // A pending count of zero means the action really ran inside the dialog, not that the
        // dialog closed some other way.
        EXPECT_EQ(driver.Pending(), 0u);
        return code;
    }
    static void Type(WindowImplBase& w, std::u16string_view name, std::u16string_view text) {
        // The name must belong to a control in the dialog's skin, because the result of
        // FindControl is used without a check.
        w.GetPaintManager().FindControl(name)->SetText(text);
    }
    static bool Selected(WindowImplBase& w, std::u16string_view name) {
        // The cast assumes that the named control is an option control.
        return static_cast<COptionUI*>(w.GetPaintManager().FindControl(name))->IsSelected();
    }
    std::optional<ProxySettings> Stored() const {
        // Reads the record saved in the temp folder and decodes it. The optional is empty when the
        // record does not decode.
        return DecodeProxyRecord(m_folder.Read(kProxyFileName));
    }

    test::TempFolder m_folder;
    testing::MessageBoxRecorder m_boxes;
};

TEST_F(ProxyDialogTest, StoredUserProxyFillsTheEdits) {
    UserContext context = MakeContext({kProxyUser, u"10.0.0.1:8080"});
    std::u16string host, port;
    bool hostEnabled = false;
    bool userSelected = false;
    Run(
        context,
        [&](WindowImplBase& w) {
            host = w.GetPaintManager().FindControl(u"editHost")->GetText();
            port = w.GetPaintManager().FindControl(u"editPort")->GetText();
            hostEnabled = w.GetPaintManager().FindControl(u"editHost")->IsEnabled();
            userSelected = Selected(w, u"optionUserProxy");
            w.Close(IDCANCEL);
        },
        m_folder.Path());
    EXPECT_EQ(host, u"10.0.0.1");
    EXPECT_EQ(port, u"8080");
    EXPECT_TRUE(hostEnabled);
    EXPECT_TRUE(userSelected);
    // Opening the dialog and cancelling it leaves the stored user proxy as it was and writes no
    // file.
    EXPECT_FALSE(m_folder.Exists(kProxyFileName));
}

TEST_F(ProxyDialogTest, StoredUserProxyThatIsNotHostAndPortFallsBackToNone) {
    // "::1:8080" has more than one colon, so it does not split into a host and a port.
    UserContext context = MakeContext({kProxyUser, u"::1:8080"});
    bool noneSelected = false;
    bool userSelected = true;
    bool hostEnabled = true;
    Run(
        context,
        [&](WindowImplBase& w) {
            noneSelected = Selected(w, u"optionNoProxy");
            userSelected = Selected(w, u"optionUserProxy");
            hostEnabled = w.GetPaintManager().FindControl(u"editHost")->IsEnabled();
            w.Close(IDCANCEL);
        },
        m_folder.Path());
    EXPECT_TRUE(noneSelected);
    EXPECT_FALSE(userSelected);
    EXPECT_FALSE(hostEnabled);
    // Even though the dialog was cancelled, the fallback to no proxy has already reached the
    // context and the saved record.
    EXPECT_EQ(context.Proxy(), ProxySettings{});
    ASSERT_TRUE(Stored().has_value());
    EXPECT_EQ(*Stored(), ProxySettings{});
}

TEST_F(ProxyDialogTest, UserProxyIsTrimmedAndSaved) {
    UserContext context = MakeContext({});
    UINT code = Run(
        context,
        [&](WindowImplBase& w) {
            testing::ClickControl(w, u"optionUserProxy");
            Type(w, u"editHost", u"  10.0.0.1 ");
            Type(w, u"editPort", u"8080");
            testing::ClickControl(w, u"btnConfirm");
        },
        m_folder.Path());
    EXPECT_EQ(code, static_cast<UINT>(IDOK));
    ProxySettings expected{kProxyUser, u"10.0.0.1:8080"};
    EXPECT_EQ(context.Proxy(), expected);
    ASSERT_TRUE(Stored().has_value());
    EXPECT_EQ(*Stored(), expected);
    // A valid confirm shows no message box at all.
    EXPECT_TRUE(m_boxes.Calls().empty());
}

TEST_F(ProxyDialogTest, BadHostOrPortKeepsTheDialogOpenAndSavesNothing) {
    struct Case {
        const char16_t* host;
        const char16_t* port;
        const char16_t* message;
    };
    // The port cases refuse 0, 65536, trailing letters, an empty port and a minus sign. The host
    // cases refuse a single letter and a host made only of blanks.
    const Case cases[] = {
        {u"10.0.0.1", u"0", u"请输入正确的端口号"},
        {u"10.0.0.1", u"65536", u"请输入正确的端口号"},
        {u"10.0.0.1", u"80a", u"请输入正确的端口号"},
        {u"10.0.0.1", u"", u"请输入正确的端口号"},
        {u"10.0.0.1", u"-80", u"请输入正确的端口号"},
        {u"a", u"8080", u"请输入正确的地址"},
        {u"  ", u"8080", u"请输入正确的地址"},
    };
    for (const Case& c : cases) {
        m_boxes.Clear();
        UserContext context = MakeContext({});
        bool stayed = false;
        UINT code = Run(
            context,
            [&](WindowImplBase& w) {
                testing::ClickControl(w, u"optionUserProxy");
                Type(w, u"editHost", c.host);
                Type(w, u"editPort", c.port);
                testing::ClickControl(w, u"btnConfirm");
                // Lets pending events run briefly, so that a dialog which wrongly closed after the
                // error box would already be gone.
                testing::RunEventsFor(20);
                stayed = IsWindow(w.GetHWND());
                w.Close(IDCANCEL);
            },
            m_folder.Path());
        // The port text is printed so a failure can be traced to its case; the cases that differ
        // only in host repeat the same port.
        EXPECT_TRUE(stayed) << Utf16ToUtf8(c.port);
        EXPECT_EQ(code, static_cast<UINT>(IDCANCEL));
        // Each refused confirm shows exactly one box, with the message that matches the field that
        // failed.
        ASSERT_EQ(m_boxes.Calls().size(), 1u);
        EXPECT_EQ(m_boxes.Last().text, c.message);
        EXPECT_EQ(m_boxes.Last().caption, u"提示");
        EXPECT_EQ(m_boxes.Last().type, MB_OK | MB_ICONERROR);
        EXPECT_FALSE(m_folder.Exists(kProxyFileName));
        EXPECT_EQ(context.Proxy(), ProxySettings{});
    }
}

TEST_F(ProxyDialogTest, HighestPortIsAccepted) {
    UserContext context = MakeContext({});
    Run(
        context,
        [&](WindowImplBase& w) {
            testing::ClickControl(w, u"optionUserProxy");
            Type(w, u"editHost", u"proxy.example");
            // 65535 is accepted here and 65536 is refused above, which pins down the upper bound
            // of the port range. A dotted name also passes the host check, unlike "a".
            Type(w, u"editPort", u"65535");
            testing::ClickControl(w, u"btnConfirm");
        },
        m_folder.Path());
    EXPECT_EQ(context.Proxy().text, u"proxy.example:65535");
}

TEST_F(ProxyDialogTest, ChoicesWithoutEditsDisableThemAndSaveTheirMode) {
    UserContext context = MakeContext({kProxyUser, u"10.0.0.1:8080"});
    bool hostEnabled = true;
    Run(
        context,
        [&](WindowImplBase& w) {
            // The system choice disables the edits. Saving it stores the mode with empty text and
            // drops the stored user host and port.
            testing::ClickControl(w, u"optionSysProxy");
            hostEnabled = w.GetPaintManager().FindControl(u"editHost")->IsEnabled();
            testing::ClickControl(w, u"btnConfirm");
        },
        m_folder.Path());
    EXPECT_FALSE(hostEnabled);
    EXPECT_EQ(context.Proxy(), (ProxySettings{kProxySystem, u""}));
    EXPECT_EQ(*Stored(), (ProxySettings{kProxySystem, u""}));
}

TEST_F(ProxyDialogTest, CancelChangesNothing) {
    UserContext context = MakeContext({kProxySystem, u""});
    UINT code = Run(
        context,
        [&](WindowImplBase& w) {
            // The option changes in the dialog, but because the dialog is cancelled, nothing
            // reaches the context or the folder.
            testing::ClickControl(w, u"optionNoProxy");
            testing::ClickControl(w, u"btnCancel");
        },
        m_folder.Path());
    EXPECT_EQ(code, static_cast<UINT>(IDCANCEL));
    EXPECT_EQ(context.Proxy().mode, kProxySystem);
    EXPECT_FALSE(m_folder.Exists(kProxyFileName));
}

TEST_F(ProxyDialogTest, FailedWriteIsReportedButTheSettingsApply) {
    UserContext context = MakeContext({});
    UINT code = Run(
        context,
        [&](WindowImplBase& w) {
            testing::ClickControl(w, u"optionSysProxy");
            testing::ClickControl(w, u"btnConfirm");
        },
        m_folder / "no-such-folder");
    EXPECT_EQ(code, static_cast<UINT>(IDOK));
    EXPECT_EQ(m_boxes.Last().text, u"保存配置失败");
    EXPECT_EQ(m_boxes.Last().type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(context.Proxy().mode, kProxySystem);
}

TEST_F(ProxyDialogTest, OperatorsProxyListIsFetched) {
    test::TestServer server(ListServer());
    server.Reply("/betengine/ProxyList.htm", 200, "10.1.2.3|3128");
    CSetProxyDlg::SetProxyListHost(Utf8ToUtf16(server.Address()));
    UserContext context = MakeContext({});
    UINT code = Run(
        context,
        [&](WindowImplBase& w) {
            testing::ClickControl(w, u"optionAppProxy");
            testing::ClickControl(w, u"btnConfirm");
        },
        m_folder.Path());
    EXPECT_EQ(code, static_cast<UINT>(IDOK));
    EXPECT_EQ(context.Proxy(), (ProxySettings{kProxyList, u"10.1.2.3:3128"}));
    EXPECT_EQ(*Stored(), context.Proxy());
}

TEST_F(ProxyDialogTest, ProxyListFailureOrOverlongReplyIsShownAndNothingSaved) {
    test::TestServer server(ListServer());
    CSetProxyDlg::SetProxyListHost(Utf8ToUtf16(server.Address()));
    struct Case {
        int status;
        std::string body;
        const char16_t* text;
        const char16_t* caption;
    };
    // A 500 reply shows the HTTP status error under the network-failure caption. A 145-character
    // reply (140 'a' plus "|3128") and an empty body are both refused as an invalid list.
    const Case cases[] = {
        {500, "oops", u"HTTP状态错误[500]", u"网络连接失败"},
        {200, std::string(140, 'a') + "|3128", u"代理服务器列表无效", u"提示"},
        {200, "", u"代理服务器列表无效", u"提示"},
    };
    for (const Case& c : cases) {
        // Each case replaces the reply that the same server gives on the same path.
        server.Reply("/betengine/ProxyList.htm", c.status, c.body);
        m_boxes.Clear();
        UserContext context = MakeContext({});
        UINT code = Run(
            context,
            [&](WindowImplBase& w) {
                testing::ClickControl(w, u"optionAppProxy");
                testing::ClickControl(w, u"btnConfirm");
                // After the failed confirm the dialog is still open, so the action closes it. The
                // IDCANCEL code below shows that the confirm did not close it.
                w.Close(IDCANCEL);
            },
            m_folder.Path());
        EXPECT_EQ(code, static_cast<UINT>(IDCANCEL));
        ASSERT_EQ(m_boxes.Calls().size(), 1u);
        EXPECT_EQ(m_boxes.Last().text, c.text);
        EXPECT_EQ(m_boxes.Last().caption, c.caption);
        EXPECT_EQ(m_boxes.Last().type, MB_OK | MB_ICONERROR);
        EXPECT_EQ(context.Proxy(), ProxySettings{});
        EXPECT_FALSE(m_folder.Exists(kProxyFileName));
    }
}

// The heartbeat's tasks copy the process's proxy settings on their own thread while the
// dialog stores new ones: every copy must be whole (the sanitizer build sees the rest).
TEST_F(ProxyDialogTest, ConfirmingWhileTheHeartbeatBeatsEveryMillisecond) {
    // The process-wide context is used because it is the one the beat reads. Its settings are
    // saved here so they can be restored at the end.
    UserContext& context = UserContext::Get();
    const ProxySettings before = context.Proxy();
    // Shared with the beat thread, which may finish a beat after Stop has returned.
    struct Counts {
        std::atomic<int> beats{0};
        std::atomic<int> torn{0};
    };
    // The beat lambda captures the shared_ptr by value, so the counters outlive this frame if a
    // beat finishes late.
    auto counts = std::make_shared<Counts>();
    std::atomic<int>& beats = counts->beats;
    std::atomic<int>& torn = counts->torn;
    // A beat without a host copies the settings into its task and fails at once; window 0
    // is gone, so the failure is dropped.
    Heartbeat heartbeat(
        [counts](WindowId) {
            // Each beat counts itself and then copies the process's settings while the dialog may
            // be storing new ones.
            ++counts->beats;
            const ProxySettings seen = UserContext::Get().Proxy();
            // Every setting stored below pairs the user mode with a "proxy-N.example" text.
            if (seen.mode == kProxyUser && !seen.text.starts_with(u"proxy-")) {
                // A beat that sees user mode with any text other than one this loop stored counts
                // as a torn copy.
                ++counts->torn;
            }
            // An empty host makes each beat's task fail at once, as the comment above the
            // constructor describes.
            return std::u16string();
        },
        std::chrono::milliseconds(1));
    heartbeat.Start(0);
    int beatsBefore = 0;
    for (int i = 0; i < 20; ++i) {
        // Texts of changing length, so each store replaces the text's buffer.
        const std::u16string host =
            Format("proxy-%d.example%s", i, std::u16string((i % 5) * 9, u'x'));
        const std::u16string port = Format("%d", 3000 + i);
        // The count is sampled after the first dialog, so beatsDuring covers only dialogs 1
        // through 19.
        if (i == 1) {
            beatsBefore = beats.load();
        }
        Run(
            context,
            [&](WindowImplBase& w) {
                testing::ClickControl(w, u"optionUserProxy");
                Type(w, u"editHost", host);
                Type(w, u"editPort", port);
                testing::ClickControl(w, u"btnConfirm");
            },
            m_folder.Path());
        // For example, i = 2 must store "proxy-2.example" plus 18 'x', followed by ":3002".
        ASSERT_EQ(context.Proxy(), (ProxySettings{kProxyUser, host + u":" + port}));
    }
    const int beatsDuring = beats.load() - beatsBefore;
    heartbeat.Stop();
    // Restores the settings found at the start, so later tests see the process's context
    // unchanged.
    context.SetProxy(before);
    // If no beat ran, the torn check below would pass without testing anything.
    EXPECT_GT(beatsDuring, 0) << "the heartbeat never ran beside the dialog";
    EXPECT_EQ(torn.load(), 0);
    EXPECT_TRUE(m_boxes.Calls().empty());
}

}  // namespace
}  // namespace ludora
