// The request API windows use, against a local HTTPS server on port 443 (as the server found by
// discovery is reached), offscreen.
#include "access/request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "access/net_wait.h"
#include "base/text.h"
#include "net/user_context.h"
#include "support/net/test_ca.h"
#include "support/net/test_server.h"
#include "support/ui/message_box_recorder.h"
#include "support/ui/modal_driver.h"

namespace ludora {
namespace {

// A bare window that serves as the owner the requests run under.
class Owner : public WindowImplBase {
public:
    std::u16string GetSkinFile() override {
        return u"<Window size=\"200,100\"><VerticalLayout/></Window>";
    }
    LPCTSTR GetWindowClassName() const override { return u"RequestOwner"; }
};

class RequestTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CPaintManagerUI::SetResourcePath(u"" LUDORA_SKIN_DIR);
        test::SharedTestCa();
    }
    RequestTest() : m_server(Options()) {
        // Points the process-wide server host at the local server, so that ServerRequest paths go
        // there. The destructor clears the host again.
        UserContext::Get().m_serverHost = Utf8ToUtf16(m_server.Address());
        // The body is encoded as GBK, and the tests expect the reply text to come back decoded as
        // u"1|好".
        m_server.Reply("/ok", 200, Utf16ToGbk(u"1|好"));
        m_server.Reply("/missing", 404, "gone");
        m_server.Handle("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            res.set_content("1|late", "text/plain");
        });
        m_server.Handle("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // The echo reply is the method, a space and the body, so both the verb and the body of
            // a request can be checked.
            res.set_content(req.method + " " + req.body, "text/plain");
        });
        m_owner.Create(nullptr, u"owner", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE);
    }
    ~RequestTest() override {
        // Closes the owner and clears the shared server host, so the next test starts from the
        // same state.
        m_owner.Close(IDOK);
        UserContext::Get().m_serverHost.clear();
    }
    static test::TestServer::Options Options() {
        test::TestServer::Options options;
        options.port = 443;
        return options;
    }

    testing::MessageBoxRecorder m_boxes;
    test::TestServer m_server;
    Owner m_owner;
};

TEST_F(RequestTest, UnderTheWaitTheReplyComesBackWithHowItEnded) {
    // RunUnderWait returns one Reply whatever the outcome, and it tells completed, failed and
    // cancelled apart.
    const Reply ok = RunUnderWait(m_owner.GetHWND(), ServerRequest(u"/ok"));
    EXPECT_TRUE(ok.Completed());
    EXPECT_EQ(ok.Text(), u"1|好");

    const Reply missing = RunUnderWait(m_owner.GetHWND(), ServerRequest(u"/missing"));
    EXPECT_TRUE(missing.Failed());
    EXPECT_FALSE(missing.Error().empty());
    EXPECT_EQ(missing.Status(), 404);

    // A POST to /echo with body "a=1" comes back as "POST a=1".
    Request post = ServerRequest(u"/echo");
    post.verb = u"POST";
    post.body = u"a=1";
    EXPECT_EQ(RunUnderWait(m_owner.GetHWND(), post).Text(), u"POST a=1");

    testing::ModalDriver driver;
    // Cancelling from inside the wait window ends the request as cancelled.
    driver.When(u"CNetWait",
                [](WindowImplBase& wait) { static_cast<CNetWait&>(wait).GetTask().Cancel(); });
    EXPECT_TRUE(RunUnderWait(m_owner.GetHWND(), ServerRequest(u"/slow")).Cancelled());
    // RunUnderWait shows no message box for any of the outcomes above.
    EXPECT_TRUE(m_boxes.Calls().empty());
}

TEST_F(RequestTest, ForReplyTellsAFailureAndPassesOverACancel) {
    const std::optional<Reply> ok = RunForReply(m_owner.GetHWND(), ServerRequest(u"/ok"));
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->Text(), u"1|好");
    EXPECT_TRUE(m_boxes.Calls().empty());

    // A failed request returns no reply and shows one error box under the network-failure caption.
    EXPECT_FALSE(RunForReply(m_owner.GetHWND(), ServerRequest(u"/missing")).has_value());
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_EQ(m_boxes.Last().caption, u"网络连接失败");
    EXPECT_EQ(m_boxes.Last().type, static_cast<UINT>(MB_OK | MB_ICONERROR));

    testing::ModalDriver driver;
    driver.When(u"CNetWait",
                [](WindowImplBase& wait) { static_cast<CNetWait&>(wait).GetTask().Cancel(); });
    // A cancelled request also returns no reply, but the box count stays at 1, so a cancel shows
    // nothing.
    EXPECT_FALSE(RunForReply(m_owner.GetHWND(), ServerRequest(u"/slow")).has_value());
    EXPECT_EQ(m_boxes.Calls().size(), 1u);
}

TEST_F(RequestTest, BackgroundReplyReachesItsHandlerOnTheUiThread) {
    const std::thread::id ui = std::this_thread::get_id();
    struct Heard {
        bool done = false;
        bool completed = false;
        bool onUiThread = false;
        std::u16string text;
        std::int32_t tag = 0;
    } heard;
    Request request = ServerRequest(u"/ok");
    request.tag = 5009;
    // The handler records the completion, the thread it ran on, the text and the request's tag,
    // which must come back as 5009 on the reply's task.
    RunInBackground(m_owner.GetHWND(), request, [&](const Reply& reply) {
        heard = {true, reply.Completed(), std::this_thread::get_id() == ui, reply.Text(),
                 reply.Task().Tag()};
    });
    // RunInBackground returns before any reply has arrived.
    EXPECT_FALSE(heard.done);  // it returned at once
    ASSERT_TRUE(testing::WaitUntil([&] { return heard.done; }));
    EXPECT_TRUE(heard.completed);
    EXPECT_TRUE(heard.onUiThread);
    EXPECT_EQ(heard.text, u"1|好");
    EXPECT_EQ(heard.tag, 5009);

    bool failed = false;
    RunInBackground(m_owner.GetHWND(), ServerRequest(u"/missing"),
                    [&](const Reply& reply) { failed = reply.Failed(); });
    // A failed background request also reaches its handler, marked as failed.
    EXPECT_TRUE(testing::WaitUntil([&] { return failed; }));
}

TEST_F(RequestTest, BackgroundReplyToAWindowThatIsGoneIsDroppedAndFreed) {
    Owner shortLived;
    ASSERT_NE(shortLived.Create(nullptr, u"gone", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
    bool ran = false;
    // The 400 ms delay on /slow lets the window be closed before this reply can arrive.
    RunInBackground(shortLived.GetHWND(), ServerRequest(u"/slow"),
                    [&](const Reply&) { ran = true; });
    shortLived.Close(IDOK);
    ASSERT_TRUE(testing::WaitUntil([&] { return !IsWindow(shortLived.GetHWND()); }));
    // Long enough for the reply to arrive; a later one to the live window shows it has.
    bool later = false;
    RunInBackground(m_owner.GetHWND(), ServerRequest(u"/slow"),
                    [&](const Reply&) { later = true; });
    ASSERT_TRUE(testing::WaitUntil([&] { return later; }));
    // The reply addressed to the closed window never ran its handler.
    EXPECT_FALSE(ran);
    // The dropped task is freed: the leak checker of the test build would report it.
}

}  // namespace
}  // namespace ludora
