// Kept connections: one connection serves the tasks of every thread, closes when idle or when
// the proxy settings change, never carries another proxy setting's requests, and never makes
// a request that changes something go out twice.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <optional>
#include <thread>

#include "base/text.h"
#include "net/http_task.h"
#include "net/post_recorder.h"
#include "net/recording_proxy.h"
#include "net/request_catalogue.h"
#include "net/slow_link.h"
#include "net/test_server.h"
#include "net/user_context.h"

namespace ludora {
namespace {

using namespace std::chrono_literals;
using test::Delivery;
using test::PostRecorder;
using test::SlowLink;
using test::TestServer;

// No proxy from the machine running the tests may get in the way.
class NoProxyEnvironment {
public:
    NoProxyEnvironment() {
        for (const char* name : kNames) {
            if (const char* value = std::getenv(name)) {
                m_saved[name] = value;
            }
            unsetenv(name);
        }
    }
    ~NoProxyEnvironment() {
        for (const auto& [name, value] : m_saved) {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }

private:
    static constexpr const char* kNames[] = {"https_proxy", "HTTPS_PROXY", "http_proxy",
                                             "all_proxy",   "ALL_PROXY",   "no_proxy",
                                             "NO_PROXY"};
    std::map<std::string, std::string> m_saved;
};

template <typename Condition>
bool WaitFor(Condition done, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class KeptConnectionTest : public ::testing::Test {
protected:
    KeptConnectionTest() : m_posts(PostRecorder::Install()) {
        UserContext::Get().SetProxy(ProxySettings{});
        m_server.Reply("/ok", 200, "1|ok");
    }
    ~KeptConnectionTest() override {
        UserContext::Get().SetProxy(ProxySettings{});
        HttpTask::SetConnectionIdleLimit(m_idleLimit);
    }

    // A task to the server through the link.
    HttpTask* NewTask(WindowId window, std::int32_t mode = kProxyNone, std::string proxy = "") {
        auto* task = new HttpTask(window, 1);
        task->m_host = Utf8ToUtf16(m_server.Address());
        task->m_port = static_cast<std::uint16_t>(m_link.Port());
        task->m_secure = 1;
        task->m_path = u"/ok";
        task->m_proxyMode = mode;
        task->m_proxyText = Utf8ToUtf16(proxy);
        return task;
    }

    Delivery Run(HttpTask* task) {
        const WindowId window = task->Target();
        task->Start();
        Delivery done = m_posts.Wait(window);
        EXPECT_TRUE(done.task && done.task->Succeeded())
            << (done.task ? Utf16ToUtf8(done.task->ErrorText()) : "no completion");
        return done;
    }

    NoProxyEnvironment m_noProxy;
    PostRecorder& m_posts;
    const std::chrono::milliseconds m_idleLimit = HttpTask::ConnectionIdleLimit();
    TestServer m_server{[] {
        TestServer::Options options;
        options.keepAliveRequests = 100;
        return options;
    }()};
    SlowLink m_link{m_server.Address(), 0, m_server.Address(), m_server.Port(), 0ms};
};

TEST_F(KeptConnectionTest, TasksOfEveryThreadGoOnOneConnection) {
    const WindowId window = m_posts.OpenWindow();
    Delivery first = Run(NewTask(window));
    ASSERT_TRUE(first.task);
    EXPECT_EQ(first.task->NewConnections(), 1);

    // A task started on another thread, as the heartbeat's are, and a waiting one.
    std::thread other([&] { NewTask(window)->Start(); });
    other.join();
    Delivery second = m_posts.Wait(window);
    ASSERT_TRUE(second.task);
    EXPECT_TRUE(second.task->Succeeded());
    EXPECT_EQ(second.task->NewConnections(), 0);
    std::unique_ptr<HttpTask> waited(NewTask(0));
    EXPECT_EQ(BlockingWait(*waited), kWaitCompleted);
    EXPECT_EQ(waited->NewConnections(), 0);

    // Started together, they take turns on the one connection rather than open more.
    for (int i = 0; i < 4; ++i) {
        NewTask(window)->Start();
    }
    for (int i = 0; i < 4; ++i) {
        Delivery done = m_posts.Wait(window);
        ASSERT_TRUE(done.task);
        EXPECT_TRUE(done.task->Succeeded());
    }
    EXPECT_EQ(m_link.Connections(), 1u);
    EXPECT_EQ(m_server.RequestCount(), 7u);
}

TEST_F(KeptConnectionTest, AnIdleConnectionClosesAfterTheLimit) {
    HttpTask::SetConnectionIdleLimit(300ms);
    const WindowId window = m_posts.OpenWindow();
    Run(NewTask(window));
    Run(NewTask(window));
    EXPECT_EQ(m_link.Connections(), 1u);
    // The client closes it by itself, without another request to notice the age.
    EXPECT_TRUE(WaitFor([&] { return m_link.OpenConnections() == 0; }));
    Delivery later = Run(NewTask(window));
    ASSERT_TRUE(later.task);
    EXPECT_EQ(later.task->NewConnections(), 1);
    EXPECT_EQ(m_link.Connections(), 2u);
}

TEST_F(KeptConnectionTest, EachProxySettingHasItsOwnConnectionsAndAChangeClosesTheOld) {
    test::RecordingProxy proxy;
    const WindowId window = m_posts.OpenWindow();
    Run(NewTask(window));
    Run(NewTask(window, kProxyUser, proxy.HostPort()));
    Run(NewTask(window, kProxyUser, proxy.HostPort()));
    Run(NewTask(window));
    // The direct connection never carried a proxied request, and the tunnel was kept.
    EXPECT_EQ(proxy.RequestLines().size(), 1u);
    EXPECT_EQ(m_link.Connections(), 2u);
    EXPECT_EQ(m_link.OpenConnections(), 2u);

    // The user picks the proxy: the direct connection closes, the tunnel stays.
    UserContext::Get().SetProxy(ProxySettings{kProxyUser, Utf8ToUtf16(proxy.HostPort())});
    EXPECT_TRUE(WaitFor([&] { return m_link.OpenConnections() == 1; }));
    Run(NewTask(window, kProxyUser, proxy.HostPort()));
    EXPECT_EQ(proxy.RequestLines().size(), 1u);
    // And back to direct: the tunnel closes in turn.
    UserContext::Get().SetProxy(ProxySettings{});
    EXPECT_TRUE(WaitFor([&] { return m_link.OpenConnections() == 0; }));
    EXPECT_EQ(m_link.Connections(), 2u);
}

// A plain HTTP server that answers the first request of each connection and keeps the
// connection; later requests on it are read, recorded and met with a close and no reply,
// the way a server that dies between two requests behaves. It answers `answers` requests in
// all; a fresh connection's first request beyond that is read and met with a close as well.
class DyingServer {
public:
    explicit DyingServer(int answers) : m_answers(answers) {
        m_address = test::FreshLoopbackAddress();
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        inet_pton(AF_INET, m_address.c_str(), &addr.sin_addr);
        socklen_t length = sizeof addr;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(m_listener, 8) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
            ADD_FAILURE() << "cannot listen";
            return;
        }
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~DyingServer() {
        shutdown(m_listener, SHUT_RDWR);
        shutdown(m_client, SHUT_RDWR);  // a kept connection the client has not closed yet
        m_thread.join();
        close(m_listener);
    }

    HttpTask* NewTask(WindowId window, const std::u16string& path, bool mayRepeat) const {
        auto* task = new HttpTask(window, 1);
        task->m_host = Utf8ToUtf16(m_address);
        task->m_port = static_cast<std::uint16_t>(m_port);
        task->m_path = path;
        task->m_proxyMode = kProxyNone;
        task->m_mayRepeat = mayRepeat;
        return task;
    }
    // How often a request line naming `target` arrived.
    int Received(const std::string& target) {
        std::lock_guard guard(m_lock);
        return m_received[target];
    }

private:
    void Serve() {
        for (;;) {
            const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                return;
            }
            m_client = client;
            std::string data;
            bool first = true;
            for (;;) {
                std::size_t end;
                while ((end = data.find("\r\n\r\n")) == std::string::npos) {
                    char buffer[4096];
                    const ssize_t got = recv(client, buffer, sizeof buffer, 0);
                    if (got <= 0) {
                        break;
                    }
                    data.append(buffer, static_cast<std::size_t>(got));
                }
                if (end == std::string::npos) {
                    break;
                }
                const std::string line = data.substr(0, data.find("\r\n"));
                data.erase(0, end + 4);
                const std::size_t space = line.find(' ');
                const std::string target = line.substr(space + 1, line.rfind(' ') - space - 1);
                bool answer = false;
                {
                    std::lock_guard guard(m_lock);
                    ++m_received[target];
                    answer = first && m_answers > 0;
                    m_answers -= answer ? 1 : 0;
                }
                if (!answer) {
                    break;  // read it, then close without a word
                }
                first = false;
                const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n1|ok";
                send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
            m_client = -1;
            close(client);
        }
    }

    std::string m_address;
    int m_port = 0;
    int m_listener = -1;
    std::atomic<int> m_client{-1};
    std::thread m_thread;
    std::mutex m_lock;
    int m_answers;
    std::map<std::string, int> m_received;
};

TEST(KeptConnectionDies, ABetIsNeverSentTwiceAndAReadGoesOnceMore) {
    NoProxyEnvironment noProxy;
    auto& posts = PostRecorder::Install();
    const Credentials user{u"demo", u"demo123"};
    const std::u16string bet = SingleBetRequest(user, u"0000123401", u"00001950", u"100");
    const std::u16string board = MarketListRequest(user, 0);
    struct Case {
        const char* name;
        std::u16string path;
        int answers;  // replies the server gives on fresh connections
        bool succeeds;
        int arrivals;  // times the request reached the server
    };
    const Case cases[] = {
        // The bet reaches the server on the kept connection, which then closes: the task
        // fails as a broken connection, and the bet is not sent again.
        {"bet", bet, 5, false, 1},
        // A board read is sent once more on a fresh connection, which answers.
        {"read", board, 5, true, 2},
        // ... but only once: the fresh connection dies too, and the read fails.
        {"read twice", board, 1, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DyingServer server(c.answers);
        const WindowId window = posts.OpenWindow();
        server.NewTask(window, u"/warm-up", true)->Start();
        Delivery warm = posts.Wait(window);
        ASSERT_TRUE(warm.task && warm.task->Succeeded());

        const bool mayRepeat = !RequestChangesState(u"GET", c.path, u"");
        server.NewTask(window, c.path, mayRepeat)->Start();
        Delivery done = posts.Wait(window);
        ASSERT_TRUE(done.task);
        EXPECT_EQ(done.task->Succeeded(), c.succeeds);
        if (!c.succeeds) {
            EXPECT_EQ(Utf16ToUtf8(done.task->ErrorText()),
                      "与服务器的连接意外终止, 请稍后再试(576-12030)");
        }
        EXPECT_EQ(server.Received(Utf16ToUtf8(c.path)), c.arrivals);
    }
}

}  // namespace
}  // namespace ludora
