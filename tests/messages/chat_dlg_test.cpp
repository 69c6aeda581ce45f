// The chat window against a scripted chat endpoint: bubbles in order and once each, the
// welcome text, the read index, sending, and no pile of polls behind a slow service.
#include "messages/chat_dlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/text.h"
#include "net/user_context.h"
#include "support/net/test_ca.h"
#include "support/net/test_server.h"
#include "support/ui/modal_driver.h"
#include "ui/container.h"
#include "ui/list.h"

namespace ludora {
namespace {

// Fixture for the chat dialog tests. Each test gets its own TLS test server with one handler for
// the chat service path, and UserContext's singleton is filled with the host and credentials that
// the expected request bodies contain. The dialog is then created and shown. The destructor closes
// the dialog and clears the same four context fields, so the next test starts from an empty
// context.
class ChatTest : public ::testing::Test {
protected:
    // Runs once for the whole suite: it points the skin loader at the test skin folder, so the
    // dialog layout and controls such as listMSG can load, and sets up the shared test certificate
    // authority.
    static void SetUpTestSuite() {
        CPaintManagerUI::SetResourcePath(u"" LUDORA_SKIN_DIR);
        test::SharedTestCa();
    }
    // Members are built in declaration order, so the server exists before m_dlg. The dialog is
    // destroyed first, before the server and the fields its handler reads.
    ChatTest() : m_server(Options()) {
        UserContext& c = UserContext::Get();
        c.m_serverHost = Utf8ToUtf16(m_server.Address());
        c.m_userName = u"demo";
        c.m_password = u"demo123";
        c.m_vendorCode = u"V1";
        // The handler records every body and treats one that starts with "Type=Get" as a poll and
        // any other as a send. It picks the reply and delay under the lock, then sleeps without
        // the lock, so the test thread can call Script or Bodies while a slow request is held
        // open.
        m_server.Handle("/cms/cms_service.aspx",
                        [this](const httplib::Request& req, httplib::Response& res) {
                            std::string reply;
                            int delay = 0;
                            {
                                std::lock_guard lock(m_lock);
                                m_bodies.push_back(req.body);
                                // rfind with position 0 can only match at the start, so this is a
                                // prefix test. "Type=Send..." and an empty body both count as
                                // sends.
                                const bool poll = req.body.rfind("Type=Get", 0) == 0;
                                reply = poll ? m_pollReply : m_sendReply;
                                delay = poll ? m_pollDelayMs : m_sendDelayMs;
                            }
                            ++m_inFlight;
                            // Keeps the highest number of requests seen open at once. Tests expect
                            // 1, which shows the dialog never overlaps two requests.
                            m_mostInFlight = std::max(m_mostInFlight.load(), m_inFlight.load());
                            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                            --m_inFlight;
                            res.set_content(reply, "application/json; charset=UTF-8");
                        });
        // Once shown, the dialog polls by itself. Every test therefore waits for that first reply
        // before it counts bubbles or bodies.
        m_dlg.Create(nullptr, u"在线客服", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE);
        m_dlg.ShowWindow();
    }
    // The dialog is closed before the context is cleared, so it never runs with an empty host or
    // user.
    ~ChatTest() override {
        m_dlg.Close(IDOK);
        UserContext& c = UserContext::Get();
        c.m_serverHost.clear();
        c.m_userName.clear();
        c.m_password.clear();
        c.m_vendorCode.clear();
    }
    // A fixed port, 443, because the context is given only a host.
    static test::TestServer::Options Options() {
        test::TestServer::Options options;
        options.port = 443;
        return options;
    }
    // Changes the replies for requests that arrive from now on. A request already in the handler
    // keeps the reply it copied. The send reply defaults to success, code 0.
    void Script(std::string pollReply, std::string sendReply = R"({"Code":0})") {
        std::lock_guard lock(m_lock);
        m_pollReply = std::move(pollReply);
        m_sendReply = std::move(sendReply);
    }
    // Returns a copy taken under the lock, so callers can loop over it while handler threads keep
    // appending.
    std::vector<std::string> Bodies() {
        std::lock_guard lock(m_lock);
        return m_bodies;
    }
    // Counts poll bodies. Waiting on this shows a request reached the server, not that the dialog
    // has handled the reply yet.
    std::size_t Polls() {
        std::size_t n = 0;
        for (const std::string& b : Bodies()) {
            n += b.rfind("Type=Get", 0) == 0 ? 1 : 0;
        }
        return n;
    }
    CListUI* List() {
        return static_cast<CListUI*>(m_dlg.GetPaintManager().FindControl(u"listMSG"));
    }
    // Side ("L" or "R" by the template's time alignment) and text of every bubble.
    std::vector<std::string> Bubbles() {
        std::vector<std::string> out;
        for (int i = 0; i < List()->GetCount(); ++i) {
            auto* row = static_cast<CContainerUI*>(List()->GetItemAt(i));
            CControlUI* text = row->FindSubControl(u"text");
            // The side is read from the text control's background colour: a bubble with exactly
            // this colour counts as R, any other as L.
            const bool right = text->GetBkColor() == 0xFF12355B;
            out.push_back((right ? "R " : "L ") + Utf16ToUtf8(text->GetText()));
        }
        return out;
    }
    // Fires the poll timer as the window's timer would.
    void TimerTick() {
        bool handled = false;
        // Calls the window procedure with the poll timer's id, so a poll starts at once instead of
        // after the real interval.
        m_dlg.HandleMessage(WM_TIMER, kTimerChatPoll, 0, handled);
    }
    void Type(const std::u16string& text) {
        // Sets the edit's text directly; no key events are involved.
        m_dlg.GetPaintManager().FindControl(u"editInput")->SetText(text);
    }

    // What the server's handler uses outlives the server.
    std::mutex m_lock;
    // The default poll reply carries only a welcome, so a test that does not script the first poll
    // starts with exactly one bubble.
    std::string m_pollReply = R"({"Code":0,"Welcome":"欢迎"})";
    std::string m_sendReply = R"({"Code":0})";
    int m_pollDelayMs = 0;
    int m_sendDelayMs = 0;
    std::vector<std::string> m_bodies;
    // These are atomic because the server handles requests on its own threads.
    std::atomic<int> m_inFlight{0};
    std::atomic<int> m_mostInFlight{0};
    test::TestServer m_server;
    CIM0Dlg m_dlg;
};

// Message 7 has an agent name and message 9 an empty one. The first test expects 7 on the L side
// and 9 on the R side, and a read index of 9, the id of the last message.
constexpr const char* kTwoMessages =
    R"({"Code":0,"Welcome":"欢迎光临","MessageList":[)"
    R"({"ID":"7","CSName":"客服小美","Time":"10:01","Body":"您好"},)"
    R"({"ID":"9","CSName":"","Time":"10:02","Body":"请问充值多久到账"}]})";

// Checks the bubbles from one poll in order (messages, then the welcome) and the read index.
// Repeated and bad replies must add nothing.
TEST_F(ChatTest, FirstPollShowsMessagesInOrderThenTheWelcomeOnce) {
    Script(kTwoMessages);
    // The window polls at its start: wait for that reply, then poll twice more.
    ASSERT_TRUE(testing::WaitUntil([&] { return List()->GetCount() == 3; }));
    const std::vector<std::string> first = Bubbles();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0], "L 您好");
    EXPECT_EQ(first[1], "R 请问充值多久到账");
    EXPECT_EQ(first[2], "L 欢迎光临");
    // The id "9" is read as the number 9. The next poll's body carries it.
    EXPECT_EQ(m_dlg.ReadIndex(), 9);
    // Before any message has been read, the first poll asks from ReadIndex=0.
    EXPECT_EQ(Bodies().front(), "Type=Get&Vendor=V1&Username=demo&Password=demo123&ReadIndex=0");

    // The same messages again: shown once; the poll asks from the newest id on.
    TimerTick();
    ASSERT_TRUE(testing::WaitUntil([&] { return Polls() == 2; }));
    // Gives the UI time to handle the reply: Polls() only shows the request arrived.
    testing::RunEventsFor(200);
    // The count stays 3: ids 7 and 9 are not added again, and the welcome is not shown a second
    // time.
    EXPECT_EQ(List()->GetCount(), 3);
    EXPECT_EQ(Bodies().back(), "Type=Get&Vendor=V1&Username=demo&Password=demo123&ReadIndex=9");

    // Not JSON, or a failure code: nothing happens.
    for (const char* bad :
         {"<html>busy</html>",
          R"({"Code":1,"Message":"x","MessageList":[{"ID":"20","Body":"no"}]})"}) {
        // The second bad reply has code 1 and holds a new id, 20. The count staying at 3 shows a
        // failing reply's messages are dropped, not only its welcome.
        Script(bad);
        const std::size_t before = Polls();
        TimerTick();
        ASSERT_TRUE(testing::WaitUntil([&] { return Polls() == before + 1; }));
        testing::RunEventsFor(200);
        EXPECT_EQ(List()->GetCount(), 3) << bad;
    }
}

TEST_F(ChatTest, SendingEncodesTheTextAndClearsItOnlyWhenAccepted) {
    // Waits for the welcome bubble so the initial poll is done before bodies are counted.
    ASSERT_TRUE(testing::WaitUntil([&] { return List()->GetCount() == 1; }));  // the welcome
    Type(u"");
    testing::ClickControl(m_dlg, u"btnSend");
    testing::RunEventsFor(200);
    // One body, the initial poll: clicking Send with empty text reaches no server.
    EXPECT_EQ(Bodies().size(), 1u);  // an empty text sends nothing

    // Polls keep the welcome-only reply; sends are refused with code 1.
    Script(R"({"Code":0,"Welcome":"欢迎"})", R"({"Code":1,"Message":"太快了"})");
    Type(u"a b+c");
    testing::ClickControl(m_dlg, u"btnSend");
    ASSERT_TRUE(testing::WaitUntil([&] { return Bodies().size() == 2; }));
    EXPECT_EQ(Bodies().back(),
              "Type=Send&Vendor=V1&Username=demo&Password=demo123&MessageBody=a%20b%2Bc");
    testing::RunEventsFor(300);
    // A refused send leaves the typed text in the edit.
    EXPECT_EQ(m_dlg.GetPaintManager().FindControl(u"editInput")->GetText(), u"a b+c");

    // Accepted: the edit empties and a poll follows at once, not ten seconds later.
    Script(R"({"Code":0,"MessageList":[{"ID":"30","Time":"10:05","Body":"a b+c"}]})");
    // The edit still holds "a b+c" from the refused try, so this click sends it again. Message 30
    // has no agent name, so it is drawn on the R side.
    testing::ClickControl(m_dlg, u"btnSend");
    // Two bubbles within 3 s means a poll followed the accepted send without waiting for the
    // timer.
    ASSERT_TRUE(testing::WaitUntil([&] { return List()->GetCount() == 2; }, 3000));
    EXPECT_EQ(m_dlg.GetPaintManager().FindControl(u"editInput")->GetText(), u"");
    EXPECT_EQ(Bubbles().back(), "R a b+c");
}

// A send still in flight blocks further sends. When it is accepted, only the text that was sent is
// removed from the edit.
TEST_F(ChatTest, ASecondSendWaitsForTheFirstAndOnlyTheSentTextLeavesTheEdit) {
    ASSERT_TRUE(testing::WaitUntil([&] { return List()->GetCount() == 1; }));  // the welcome
    {
        std::lock_guard lock(m_lock);
        // The delay keeps the first send open for 500 ms while the test acts.
        m_sendDelayMs = 500;
    }
    auto sends = [&] {
        std::size_t n = 0;
        for (const std::string& b : Bodies()) {
            n += b.rfind("Type=Send", 0) == 0 ? 1 : 0;
        }
        return n;
    };
    Type(u"你好");
    testing::ClickControl(m_dlg, u"btnSend");
    ASSERT_TRUE(testing::WaitUntil([&] { return sends() == 1; }));
    // While it runs: another click and Enter send nothing; the user goes on typing.
    testing::ClickControl(m_dlg, u"btnSend");
    // Builds the "return" notification the edit would raise and hands it to Notify directly, as if
    // Enter had been pressed.
    TNotifyUI enter;
    enter.sType = u"return";
    enter.pSender = m_dlg.GetPaintManager().FindControl(u"editInput");
    m_dlg.Notify(enter);
    // The new text begins with the text being sent, which is what lets only that prefix be removed
    // when the send is accepted.
    Type(u"你好, 请问");
    // 900 ms is longer than the 500 ms send delay, so the first send has finished and been
    // handled.
    testing::RunEventsFor(900);
    EXPECT_EQ(sends(), 1u);
    // Accepted: "你好" leaves the edit, what was typed after it stays.
    EXPECT_EQ(m_dlg.GetPaintManager().FindControl(u"editInput")->GetText(), u", 请问");
    // Over the whole test, including polls, at most one request was ever open.
    EXPECT_EQ(m_mostInFlight.load(), 1);

    // Once it is over the next send goes out.
    testing::ClickControl(m_dlg, u"btnSend");
    // The second send goes out only after the first is over.
    ASSERT_TRUE(testing::WaitUntil([&] { return sends() == 2; }));
    // Only the space is encoded; the comma and the Chinese characters pass through as they are, as
    // in EncodeChatText's cases.
    EXPECT_NE(Bodies().back().find("&MessageBody=,%20请问"), std::string::npos);
}

TEST_F(ChatTest, ASlowServiceGetsOnePollAtATime) {
    // Waits for the initial poll's welcome, so that later polls are counted from 1.
    ASSERT_TRUE(testing::WaitUntil([&] { return Polls() == 1 && List()->GetCount() == 1; }));
    {
        std::lock_guard lock(m_lock);
        // From now on each poll is held for 600 ms.
        m_pollDelayMs = 600;
    }
    // Five ticks about 20 ms apart all fall inside one slow poll.
    for (int i = 0; i < 5; ++i) {
        TimerTick();
        testing::RunEventsFor(20);
    }
    // One poll runs; the ticks meanwhile ask for one more, which follows it.
    ASSERT_TRUE(testing::WaitUntil([&] { return Polls() == 3; }, 5000));
    // The initial poll, the running one and a single queued follow-up make 3. The other ticks
    // merged into that one, and 800 ms more brings no fourth.
    testing::RunEventsFor(800);
    EXPECT_EQ(Polls(), 3u);
    EXPECT_EQ(m_mostInFlight.load(), 1);
}

TEST_F(ChatTest, BubblesGrowByWholeLinesAndShowAConversation) {
    // Heights are rounded up to whole lines: 50 with a 20-pixel line gives 3 lines, 60; 40 is
    // exactly 2 lines. A line height of 0 returns the height unchanged, 7.
    EXPECT_EQ(CIM0Dlg::BubbleTextHeight(50, 20), 60);
    EXPECT_EQ(CIM0Dlg::BubbleTextHeight(40, 20), 40);
    EXPECT_EQ(CIM0Dlg::BubbleTextHeight(7, 0), 7);
    // Long runs without a break get one every twelve characters; words and Chinese do not.
    EXPECT_EQ(WrappableText(u"a few short words"), u"a few short words");
    EXPECT_EQ(WrappableText(u"一二三四五六七八九十一二三四五"), u"一二三四五六七八九十一二三四五");
    // Breaks are added after characters 12 and 24 of the 26 letters, so the last piece is "yz".
    EXPECT_EQ(WrappableText(u"abcdefghijklmnopqrstuvwxyz"),
              u"abcdefghijkl\u200Bmnopqrstuvwx\u200Byz");

    ASSERT_TRUE(testing::WaitUntil([&] { return List()->GetCount() == 1; }));
    const char16_t* texts[] = {
        u"您好, 请问有什么可以帮您?",
        u"我想问一下过关投注最多可以选几场比赛, 另外同一场比赛能不能在一次过关里选两个投注项目?",
        u"OK",
        u"您好, 过关投注最多可选择十场比赛, 同一场比赛在一次过关中只能选择一个投注项目。",
        u"Thanks, and what about withdrawals on weekends?",
        u"https://example.invalid/a/very/long/unbroken/address/that/does/not/fit/on/one/line/at/"
        u"all",
        u"好的",
        u"周末提彩同样在30分钟内处理完毕。",
        u"谢谢!",
        u"不客气, 祝您好运!",
        u"123456789012345678901234567890123456789012345678901234567890",
        u"再见",
    };
    int i = 0;
    for (const char16_t* t : texts) {
        // Even entries are agent bubbles and odd entries user bubbles. The times run from 10:10 up
        // to 10:21.
        ASSERT_TRUE(m_dlg.AddBubble(i % 2 == 0 ? CIM0Dlg::Side::Agent : CIM0Dlg::Side::User,
                                    u"10:" + Utf8ToUtf16(std::to_string(10 + i)), t));
        ++i;
    }
    // The window is laid out first, so the heights read below are the final ones.
    m_dlg.UpdateWindow();
    for (int r = 0; r < List()->GetCount(); ++r) {
        auto* row = static_cast<CContainerUI*>(List()->GetItemAt(r));
        const int line = row->FindSubControl(u"msgTime")->GetFixedHeight();
        const int text = row->FindSubControl(u"text")->GetMinHeight();
        // The time label's height is taken as the line height, so every text block must be a whole
        // number of lines.
        EXPECT_EQ(text % line, 0) << r;
        // A row is one time line, the text block and 4 pixels more.
        EXPECT_EQ(row->GetFixedHeight(), line + text + 4) << r;
    }
    // Saves the drawn conversation as an image for a person to look over.
    EXPECT_TRUE(testing::SaveWindowShot(m_dlg, LUDORA_TEST_OUT "chat.png"));
}

}  // namespace
}  // namespace ludora
