#include "net/heartbeat.h"

#include <gtest/gtest.h>

#include <atomic>

#include "base/text.h"
#include "net/post_recorder.h"
#include "net/test_server.h"

namespace ludora {
namespace {

using test::PostRecorder;
using test::TestServer;

class HeartbeatTest : public ::testing::Test {
protected:
    HeartbeatTest() : m_posts(PostRecorder::Install()), m_server(Options()) {
        m_server.Reply("/betengine/ZOReroro220.dll", 200, "1|0|欢迎光临");
    }
    static TestServer::Options Options() {
        TestServer::Options options;
        options.port = 443;  // beats always go to the standard port
        return options;
    }
    Heartbeat::HostSource Hosts() {
        return [this](WindowId owner) {
            m_owners.push_back(owner);
            return Utf8ToUtf16(m_server.Address());
        };
    }

    PostRecorder& m_posts;
    TestServer m_server;
    std::vector<WindowId> m_owners;  // written by the heartbeat thread, read after Stop
};

TEST_F(HeartbeatTest, FirstBeatAtOnceAndStopWakesTheWaitingThread) {
    WindowId window = m_posts.OpenWindow();
    Heartbeat heartbeat(Hosts(), std::chrono::hours(1));
    heartbeat.Start(window);
    test::Delivery beat = m_posts.Wait(window);
    ASSERT_TRUE(beat.task);
    EXPECT_EQ(beat.wparam, static_cast<std::uintptr_t>(kTagHeartbeat));
    EXPECT_TRUE(beat.task->Succeeded());
    // The thread now waits an hour; Stop must wake it (the test would time out otherwise).
    heartbeat.Stop();
    EXPECT_EQ(m_posts.Count(window), 1u);
    EXPECT_EQ(m_owners, std::vector<WindowId>{window});
    auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target,
              "/betengine/ZOReroro220.dll?DATA_ACQUIRE&txtLanguage=1&txtSubjectID=1001");
}

TEST_F(HeartbeatTest, BeatsRepeatUntilStopped) {
    WindowId window = m_posts.OpenWindow();
    Heartbeat heartbeat(Hosts(), std::chrono::milliseconds(20));
    heartbeat.Start(window);
    for (int i = 0; i < 3; ++i) {
        test::Delivery beat = m_posts.Wait(window);
        ASSERT_TRUE(beat.task);
        EXPECT_EQ(beat.wparam, static_cast<std::uintptr_t>(kTagHeartbeat));
    }
    heartbeat.Stop();
    EXPECT_GE(m_owners.size(), 3u);
    EXPECT_GE(m_server.RequestCount(), 3u);
}

TEST_F(HeartbeatTest, ABeatWithoutAHostReportsItsFailureToTheWindow) {
    WindowId window = m_posts.OpenWindow();
    Heartbeat heartbeat([](WindowId) { return std::u16string(); }, std::chrono::hours(1));
    heartbeat.Start(window);
    test::Delivery beat = m_posts.Wait(window);
    heartbeat.Stop();
    ASSERT_TRUE(beat.task);
    EXPECT_FALSE(beat.task->Succeeded());
    EXPECT_EQ(beat.wparam, static_cast<std::uintptr_t>(kTagHeartbeat));
}

}  // namespace
}  // namespace ludora
