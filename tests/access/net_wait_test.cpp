// The wait indicator with real tasks against a local HTTPS server, offscreen.
#include "access/net_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/text.h"
#include "support/net/test_ca.h"
#include "support/net/test_server.h"
#include "support/ui/modal_driver.h"

namespace ludora {
namespace {

using namespace std::chrono_literals;

// A plain window that counts its timer ticks and the messages posted to it.
class BusyWindow : public WindowImplBase {
public:
    // The skin is handed over as layout markup in place of a file name, so this window needs only
    // a single empty vertical layout.
    std::u16string GetSkinFile() override {
        return u"<Window size=\"200,100\"><VerticalLayout/></Window>";
    }
    LPCTSTR GetWindowClassName() const override { return u"BusyWindow"; }
    // Only timer id 7, the one the test below sets, and the WM_APP + 1 post are counted and marked
    // handled; every other message leaves handled untouched and returns 0.
    LRESULT HandleCustomMessage(UINT msg, WPARAM wp, LPARAM, bool& handled) override {
        if (msg == WM_TIMER && wp == 7) {
            ++ticks;
            handled = true;
        } else if (msg == WM_APP + 1) {
            ++posts;
            handled = true;
        }
        return 0;
    }
    // The test reads these counters only after Run and the poster's join have both returned.
    std::atomic<int> ticks{0};
    std::atomic<int> posts{0};
};

class NetWaitTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before any test: it points the paint manager at the skin
    // folder and sets up the shared test certificate authority the local HTTPS servers use.
    static void SetUpTestSuite() {
        CPaintManagerUI::SetResourcePath(u"" LUDORA_SKIN_DIR);
        test::SharedTestCa();
    }

    test::TestServer m_server;
    // The server's address is UTF-8, while the wait and its tasks take UTF-16 hosts.
    std::u16string Host() const { return Utf8ToUtf16(m_server.Address()); }
    std::uint16_t Port() const { return static_cast<std::uint16_t>(m_server.Port()); }
};

TEST_F(NetWaitTest, ResultsOfRealRequests) {
    m_server.Reply("/ok", 200, "1|fine");
    m_server.Reply("/missing", 404, "gone");
    CNetWait ok(Host(), u"/ok", 0, 1, Port(), u"GET");
    EXPECT_EQ(ok.Run(), kWaitCompleted);
    // A 200 reply counts as completed, and its body comes back as the task's reply text unchanged.
    EXPECT_EQ(ok.GetTask().ReplyText(), u"1|fine");

    CNetWait missing(Host(), u"/missing", 0, 1, Port(), u"GET");
    // A 404 ends the wait as a failure, not a completion, while the task still keeps the status
    // and a formatted error text.
    EXPECT_EQ(missing.Run(), kWaitFailed);
    EXPECT_EQ(missing.GetTask().Status(), 404);
    EXPECT_EQ(missing.GetTask().ErrorText(), u"HTTP状态错误[404]");
}

TEST_F(NetWaitTest, StartThatFailsAtOnceEndsFailed) {
    CNetWait wait(Host(), u"/never", 0, 1, Port(), u"GET");
    // The engine rejects the mode as soon as it is asked to start, so Run has to end as failed
    // without ever reaching the server.
    wait.GetTask().m_proxyMode = 99;  // a damaged mode: the engine refuses to start
    EXPECT_EQ(wait.Run(), kWaitFailed);
    EXPECT_FALSE(wait.GetTask().ErrorText().empty());
    // A request count of zero proves that the failure came before any connection was made.
    EXPECT_EQ(m_server.RequestCount(), 0u);
}

TEST_F(NetWaitTest, OtherWindowsKeepRunningWhileItWaits) {
    m_server.Handle("/slow", [](const httplib::Request&, httplib::Response& res) {
        // The 700 ms delay keeps Run's message loop busy long enough for several 20 ms ticks, and
        // for the post made at 100 ms, to be delivered to the other window.
        std::this_thread::sleep_for(700ms);
        res.set_content("1|late", "text/plain");
    });
    BusyWindow busy;
    ASSERT_NE(busy.Create(nullptr, u"busy", UI_WNDSTYLE_DIALOG, 0), nullptr);
    busy.ShowWindow();
    SetTimer(busy.GetHWND(), 7, 20);
    // The post comes from another thread, so this checks that messages queued to the UI thread are
    // still delivered while Run is waiting.
    std::thread poster([&] {
        std::this_thread::sleep_for(100ms);
        PostMessage(busy.GetHWND(), WM_APP + 1);
    });

    CNetWait wait(Host(), u"/slow", 0, 1, Port(), u"GET");
    EXPECT_EQ(wait.Run(), kWaitCompleted);
    // Joining first ensures the post has been made before the count is checked.
    poster.join();
    EXPECT_GT(busy.ticks.load(), 0);
    EXPECT_EQ(busy.posts.load(), 1);
    KillTimer(busy.GetHWND(), 7);
}

TEST_F(NetWaitTest, CloseRequestsOfEscapeAndTheCloseBoxDoNotEndTheWait) {
    m_server.Handle("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(400ms);
        res.set_content("1|late", "text/plain");
    });
    testing::ModalDriver driver;
    bool asked = false;
    driver.When(u"CNetWait", [&](WindowImplBase& w) {
        // Escape and the close box reach a window as close requests with these codes.
        w.Close(IDOK);
        w.Close(IDCANCEL);
        // Even a close request that carries the completion code does not end the wait. The late
        // reply text below shows that Run returned only when the task itself finished.
        w.Close(kWaitCompleted);
        asked = true;
    });
    CNetWait wait(Host(), u"/slow", 0, 1, Port(), u"GET");
    EXPECT_EQ(wait.Run(), kWaitCompleted);
    EXPECT_TRUE(asked);
    EXPECT_EQ(wait.GetTask().ReplyText(), u"1|late");
}

TEST_F(NetWaitTest, OwnerIsDisabledWhileWaitingAndTheCancelButtonIsHidden) {
    m_server.Handle("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(300ms);
        res.set_content("1|late", "text/plain");
    });
    BusyWindow owner;
    ASSERT_NE(owner.Create(nullptr, u"owner", UI_WNDSTYLE_DIALOG, 0), nullptr);
    testing::ModalDriver driver;
    int result = -1;
    bool ownerEnabledDuringWait = true;
    bool cancelVisible = true;
    bool ownerEnabledAfterWait = false;
    driver.When(u"BusyWindow", [&](WindowImplBase& w) {
        // The wait is started inside the owner's own modal loop, so the owner is the window it has
        // to disable and later re-enable.
        CNetWait wait(Host(), u"/slow", 0, 1, Port(), u"GET");
        result = wait.Run();
        // Looked at while the owner still exists: the wait must have given it back.
        ownerEnabledAfterWait = IsWindow(w.GetHWND()) && IsWindowEnabled(w.GetHWND());
        w.Close(IDOK);
    });
    // A second driver: the first one is busy inside the owner's action while the wait runs.
    testing::ModalDriver inner;
    inner.When(u"CNetWait", [&](WindowImplBase& w) {
        ownerEnabledDuringWait = IsWindowEnabled(owner.GetHWND());
        CControlUI* cancel = w.GetPaintManager().FindControl(u"btnCancel");
        // This stays true if btnCancel is missing, visible or enabled. For the expectation of
        // false to pass, the button must exist and be both hidden and disabled.
        cancelVisible = cancel == nullptr || cancel->IsVisible() || cancel->IsEnabled();
    });
    owner.ShowModal();
    EXPECT_EQ(result, kWaitCompleted);
    EXPECT_FALSE(ownerEnabledDuringWait);
    EXPECT_FALSE(cancelVisible);
    // No pending action on the inner driver shows that its check ran, so the two captured flags
    // were actually measured rather than left at their defaults.
    EXPECT_EQ(inner.Pending(), 0u);
    EXPECT_TRUE(ownerEnabledAfterWait);
}

TEST_F(NetWaitTest, CancelledTaskEndsWithTwo) {
    // The server never sends headers, so the Cancel call from inside the wait window is the only
    // thing that can end this task.
    m_server.StallBeforeHeaders("/stall");
    testing::ModalDriver driver;
    CNetWait wait(Host(), u"/stall", 0, 1, Port(), u"GET");
    driver.When(u"CNetWait", [&](WindowImplBase&) { wait.GetTask().Cancel(); });
    EXPECT_EQ(wait.Run(), kWaitCancelled);
}

TEST_F(NetWaitTest, WaitingRequestsOfTheUiThreadShowTheWindowOthersBlock) {
    m_server.Reply("/ok", 200, "1|fine");
    // Once the waiter is installed, RunAndWait shows the wait window for a call made on the UI
    // thread and blocks for a call made on any other thread. It is cleared at the end of the test
    // so that later tests start without it.
    InstallNetWait();
    testing::ModalDriver driver;
    bool shown = false;
    driver.When(u"CNetWait", [&](WindowImplBase&) { shown = true; });
    HttpTask onUi(0, 0);
    onUi.m_host = Host();
    onUi.m_path = u"/ok";
    onUi.m_secure = 1;
    onUi.m_port = Port();
    EXPECT_EQ(RunAndWait(onUi), kWaitCompleted);
    EXPECT_TRUE(shown);

    int offUiResult = -1;
    std::thread worker([&] {
        HttpTask task(0, 0);
        task.m_host = Host();
        task.m_path = u"/ok";
        task.m_secure = 1;
        task.m_port = Port();
        offUiResult = RunAndWait(task);
    });
    worker.join();  // the UI thread runs no loop meanwhile: the worker must not need it
    EXPECT_EQ(offUiResult, kWaitCompleted);
    // Removes the installed waiter so that later tests do not inherit it.
    SetTaskWaiter(nullptr);
}

}  // namespace
}  // namespace ludora
