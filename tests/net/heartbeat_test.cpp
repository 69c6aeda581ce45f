#include "net/heartbeat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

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
    // The owners the beats asked with. Shared with the beat thread: Stop does not wait for
    // a beat in progress, which may still record after it.
    struct Owners {
        std::mutex lock;
        std::vector<WindowId> list;
    };
    Heartbeat::HostSource Hosts() {
        return [owners = m_owners, host = Utf8ToUtf16(m_server.Address())](WindowId owner) {
            std::lock_guard guard(owners->lock);
            owners->list.push_back(owner);
            return host;
        };
    }
    std::vector<WindowId> OwnersSoFar() {
        std::lock_guard guard(m_owners->lock);
        return m_owners->list;
    }

    PostRecorder& m_posts;
    TestServer m_server;
    std::shared_ptr<Owners> m_owners = std::make_shared<Owners>();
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
    EXPECT_EQ(OwnersSoFar(), std::vector<WindowId>{window});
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
    EXPECT_GE(OwnersSoFar().size(), 3u);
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

// Closing the main window stops the heartbeat while a beat may be searching for a server
// (probes of 30 s each): Stop must come back at once, and the beat ends later on its own
// without reaching the closed window.
TEST_F(HeartbeatTest, StopReturnsAtOnceWhileABeatSearchesForTheHost) {
    struct Search {
        std::mutex lock;
        std::condition_variable changed;
        bool entered = false;
        bool released = false;
        bool returned = false;
    };
    auto search = std::make_shared<Search>();
    WindowId window = m_posts.OpenWindow();
    auto heartbeat = std::make_unique<Heartbeat>(
        [search](WindowId) {
            std::unique_lock lock(search->lock);
            search->entered = true;
            search->changed.notify_all();
            // The long search; bounded, so a Stop that waits for it fails rather than hangs.
            search->changed.wait_for(lock, std::chrono::seconds(20),
                                     [&] { return search->released; });
            search->returned = true;
            return std::u16string();
        },
        std::chrono::hours(1));
    heartbeat->Start(window);
    {
        std::unique_lock lock(search->lock);
        ASSERT_TRUE(search->changed.wait_for(lock, std::chrono::seconds(30),
                                             [&] { return search->entered; }));
    }
    m_posts.Close(window);
    heartbeat.reset();  // Stop, then the object is gone, as when the window is destroyed
    {
        std::lock_guard lock(search->lock);
        EXPECT_FALSE(search->returned) << "Stop waited for the search";
        search->released = true;
    }
    search->changed.notify_all();
    // The beat goes on alone: its failed task is dropped at the closed window, never delivered.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (m_posts.Refused() == 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(m_posts.Refused(), 1u);
    EXPECT_EQ(m_posts.Count(window), 0u);
}

}  // namespace
}  // namespace ludora
