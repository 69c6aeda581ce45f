/*
 * Exercises HttpTask end to end: each test builds a task aimed at a TestServer, a scripted
 * RawServer or an address nobody serves, starts it and waits on the PostRecorder for the one
 * completion posted to the task's window. The checks cover status, error text, byte count, reply
 * text and the cancelled and complete flags. ScopedEnv and NoProxyEnvironment remove proxy
 * variables for the length of each test, so the machine's own proxy cannot reroute requests.
 * RawServer sends byte-exact replies with timed pauses, for malformed and stalled replies no HTTP
 * library would produce. Further tests cover the blocking RunAndWait path, cancellation, windows
 * closed mid-run and the fixed defaults of a new task.
 */
#include "net/http_task.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <optional>
#include <thread>

#include "base/text.h"
#include "net/post_recorder.h"
#include "net/recording_proxy.h"
#include "net/test_ca.h"
#include "net/test_server.h"
#include "net/user_context.h"

namespace ludora {
namespace {

using test::Delivery;
using test::PostRecorder;
using test::RecordingProxy;
using test::TestServer;

// Sets or removes an environment variable for one scope.
class ScopedEnv {
public:
    // Reads the old value before overwriting it, so the destructor can put it back; a null value
    // unsets the variable instead of setting it.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Restores the value seen at construction, or removes the variable if it was unset then, so
    // nested scopes unwind in reverse order.
    ~ScopedEnv() {
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive this object; every caller here passes a
    // string literal.
    const char* m_name;
    // Empty when the variable did not exist at construction, which is how the destructor tells
    // "restore" from "remove".
    std::optional<std::string> m_old;
};

// No proxy from the machine running the tests may get in the way.
class NoProxyEnvironment {
    // Members are built in declaration order and destroyed in reverse, so each variable is unset
    // for the fixture's lifetime and restored afterwards.
    ScopedEnv m_a{"https_proxy", nullptr};
    ScopedEnv m_b{"HTTPS_PROXY", nullptr};
    ScopedEnv m_c{"http_proxy", nullptr};
    ScopedEnv m_d{"all_proxy", nullptr};
    ScopedEnv m_e{"ALL_PROXY", nullptr};
    ScopedEnv m_f{"no_proxy", nullptr};
    ScopedEnv m_g{"NO_PROXY", nullptr};
};

class HttpTaskTest : public ::testing::Test {
protected:
    // The recorder catches every completion posted to a window, so tests can wait for a window's
    // deliveries or count them.
    HttpTaskTest() : m_posts(PostRecorder::Install()) {}

    // Allocates with new and does not delete: once started, the task reaches the test through its
    // Delivery, or the poster frees it when the window is closed. The defaults are TLS, no proxy
    // and tag 7.
    HttpTask* NewTask(const TestServer& server, const std::string& path, WindowId window,
                      std::int32_t tag = 7) {
        auto* task = new HttpTask(window, tag);
        task->m_host = Utf8ToUtf16(server.Address());
        task->m_port = static_cast<std::uint16_t>(server.Port());
        task->m_secure = 1;
        task->m_path = Utf8ToUtf16(path);
        task->m_proxyMode = kProxyNone;
        return task;
    }

    // Starts the task and returns its one completion.
    Delivery Run(HttpTask* task) {
        // The window is read before Start, since the completion may already be posted when Start
        // returns.
        WindowId window = task->Target();
        task->Start();
        // Blocks until the window receives a delivery; a missing completion shows up as a null
        // task.
        Delivery delivery = m_posts.Wait(window);
        EXPECT_TRUE(delivery.task) << "no completion";
        return delivery;
    }

    // Declared first so the proxy variables are gone before any other member or test body runs.
    NoProxyEnvironment m_noProxy;
    PostRecorder& m_posts;
};

// Waits until `done` holds, up to `limit`; false when it never did.
template <typename Condition>
bool WaitFor(Condition done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    // The deadline is fixed once; the condition is polled every 5 ms, and a condition that already
    // holds returns true without sleeping.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A plain TCP server on a fresh loopback address that answers every connection from a
// script: it reads the request head, then sends each step's bytes after the step's pause,
// then closes. For replies no HTTP library would send.
class RawServer {
public:
    // One scripted write: sleep for pause, then send bytes as they are.
    struct Step {
        std::chrono::milliseconds pause;
        std::string bytes;
    };

    // Each server gets its own loopback address, so servers built one after another in a loop do
    // not share a listener.
    explicit RawServer(std::vector<Step> script) : m_script(std::move(script)) {
        m_address = test::FreshLoopbackAddress();
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        inet_pton(AF_INET, m_address.c_str(), &addr.sin_addr);
        socklen_t length = sizeof addr;
        // sin_port is still zero from value-initialisation, so bind takes any free port and
        // getsockname reads back which one. On failure the test is marked failed and no thread
        // starts.
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(m_listener, 8) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
            ADD_FAILURE() << "raw server could not listen";
            return;
        }
        m_port = ntohs(addr.sin_port);
        // Started last, after the listener and port are ready, since Serve reads m_listener and
        // m_script.
        m_thread = std::thread([this] { Serve(); });
    }
    ~RawServer() {
        // Shutting down the listener makes the blocked accept fail, so Serve returns and the join
        // below can finish.
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    HttpTask* NewTask(WindowId window) const {
        auto* task = new HttpTask(window, 1);
        task->m_host = Utf8ToUtf16(m_address);
        task->m_port = static_cast<std::uint16_t>(m_port);
        task->m_secure = 0;
        task->m_path = u"/";
        task->m_proxyMode = kProxyNone;
        return task;
    }

private:
    // Serves one connection at a time and plays the whole script to each; a second connection
    // waits until the first is closed.
    void Serve() {
        for (;;) {
            int client = accept(m_listener, nullptr, nullptr);
            if (client < 0) {
                return;
            }
            std::string head;
            char buffer[1024];
            // Reads only up to the blank line that ends the request head, since these tasks send
            // no body. A peer that hangs up early still gets the script.
            while (head.find("\r\n\r\n") == std::string::npos) {
                ssize_t got = recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    break;
                }
                head.append(buffer, static_cast<std::size_t>(got));
            }
            for (const Step& step : m_script) {
                std::this_thread::sleep_for(step.pause);
                // MSG_NOSIGNAL makes a client that already gave up, for example after its
                // time-out, cause an error return rather than SIGPIPE; the rest of the script is
                // then skipped.
                if (send(client, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL) < 0) {
                    break;
                }
            }
            // Closing marks the end of the reply, which is the only end a reply without a valid
            // length has.
            close(client);
        }
    }

    std::vector<Step> m_script;
    std::string m_address;
    int m_port = 0;
    int m_listener = -1;
    std::thread m_thread;
};

// The expected UTF-8 error texts for a stalled reply and for a connection that ended early, shared
// by several tables below.
std::string Timeout() {
    return "操作超时, 请稍后再试(576-12002)";
}
std::string Reset() {
    return "与服务器的连接意外终止, 请稍后再试(576-12030)";
}

// Every case uses its own window, so the final loop can check that each one got exactly one
// completion, whatever went wrong.
TEST_F(HttpTaskTest, FaultModesEachEndWithOneCompletion) {
    TestServer server;
    // The body is GBK-encoded, so the expected byte count is the GBK length, not the character
    // count.
    std::string gbk_ok = Utf16ToGbk(U16("1|你好|赛事"));
    server.Reply("/ok", 200, gbk_ok);
    server.Reply("/missing", 404, "not here");
    // kCapacity - 1 bytes still fit with the terminating zero checked below; exactly kCapacity
    // bytes (/full) must be refused.
    server.Reply("/max", 200, std::string(HttpTask::kCapacity - 1, 'a'));
    server.Reply("/full", 200, std::string(HttpTask::kCapacity, 'a'));
    // The explicit length keeps the embedded zero: the reply text stops at it ("1|ab"), but all 7
    // bytes count as received.
    server.Reply("/zero", 200, std::string("1|ab\0cd", 7));
    // Seven bytes with invalid GBK sequences; the table expects each bad sequence to become
    // U+FFFD, not to fail the task.
    server.Reply("/badgbk", 200, "1|\x81 x|\xFF");
    // Per the table, 40 bytes arrive and the task ends with the reset error rather than as
    // complete.
    server.ShortBody("/short", 100, 40);
    server.CutChunked("/chunked", "1|part of a reply");
    // Per the table, /stall delivers 10 bytes and /silent none before the time-out; /mute sends no
    // status line, so its status stays 0.
    server.StallAfterHeaders("/stall", 100, 10);
    server.StallAfterHeaders("/silent", 100, 0);
    server.StallBeforeHeaders("/mute");
    // The redirect to /ok is followed on the same server, so the result equals /ok's and the
    // redirect's own body is discarded.
    server.Handle("/moved", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/ok", 302);
        res.set_content("moved away", "text/plain");
    });
    // A redirect to another host and port is not followed; the task fails with the redirect status
    // 301.
    server.Handle("/down", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("http://127.0.0.1:9/ok", 301);
    });
    server.Handle("/gone", [](const httplib::Request&, httplib::Response& res) {
        res.status = 302;  // a redirect without a target is the final reply
    });

    struct Case {
        std::string path;
        bool complete;
        int status;
        std::string error;  // UTF-8
        std::u16string reply;
        std::uint32_t received;
    };
    // Columns: path, expected IsComplete, status, error text, reply text (checked only when
    // complete) and bytes received.
    const std::vector<Case> cases = {
        {"/ok", true, 200, "", U16("1|你好|赛事"), static_cast<std::uint32_t>(gbk_ok.size())},
        {"/missing", false, 404, "HTTP状态错误[404]", u"", 0},
        {"/max", true, 200, "", std::u16string(HttpTask::kCapacity - 1, u'a'),
         HttpTask::kCapacity - 1},
        {"/zero", true, 200, "", u"1|ab", 7},
        {"/badgbk", true, 200, "", u"1|\uFFFD x|\uFFFD", 7},
        {"/short", false, 200, Reset(), u"", 40},
        {"/chunked", false, 200, Reset(), u"", 17},
        {"/stall", false, 200, Timeout(), u"", 10},
        {"/silent", false, 200, Timeout(), u"", 0},
        {"/mute", false, 0, Timeout(), u"", 0},
        {"/moved", true, 200, "", U16("1|你好|赛事"), static_cast<std::uint32_t>(gbk_ok.size())},
        {"/down", false, 301, "HTTP状态错误[301]", u"", 0},
        {"/gone", false, 302, "HTTP状态错误[302]", u"", 0},
    };
    std::vector<WindowId> windows;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        WindowId window = m_posts.OpenWindow();
        windows.push_back(window);
        HttpTask* task = NewTask(server, c.path, window, 5009);
        // A one-second time-out keeps the three stall cases short.
        task->m_timeout = std::chrono::seconds(1);
        Delivery done = Run(task);
        ASSERT_TRUE(done.task);
        EXPECT_EQ(done.message, kMsgHttpTaskDone);
        EXPECT_EQ(done.wparam, 5009u);
        // The delivery must carry the very object that was started, not a copy.
        EXPECT_EQ(done.task.get(), task);
        EXPECT_EQ(done.task->IsComplete(), c.complete);
        EXPECT_FALSE(done.task->IsCancelled());
        EXPECT_EQ(done.task->Status(), c.status);
        EXPECT_EQ(Utf16ToUtf8(done.task->ErrorText()), c.error);
        if (c.complete) {
            EXPECT_EQ(done.task->ReplyText(), c.reply);
        }
        EXPECT_EQ(done.task->Received(), c.received);
        // The buffer is zero-terminated right after the last byte received, on failure as well as
        // success.
        EXPECT_EQ(done.task->Data()[done.task->Received()], '\0');
    }
    // The full buffer is refused whole: nothing of it counts as a reply.
    {
        WindowId window = m_posts.OpenWindow();
        windows.push_back(window);
        // No tag or time-out is set here, so the task runs with tag 7 and its default time-out.
        Delivery done = Run(NewTask(server, "/full", window));
        ASSERT_TRUE(done.task);
        EXPECT_FALSE(done.task->IsComplete());
        EXPECT_EQ(Utf16ToUtf8(done.task->ErrorText()), "缓冲区(1048576)已满");
        // The task stops short of storing the whole buffer rather than counting a full one.
        EXPECT_LT(done.task->Received(), HttpTask::kCapacity);
    }
    // Each window, /full included, saw exactly one completion: no fault mode posts twice.
    for (WindowId window : windows) {
        EXPECT_EQ(m_posts.Count(window), 1u);
    }
}

TEST_F(HttpTaskTest, RepliesThatAreNotHttpAreInvalidResponses) {
    const std::string invalid = "服务器返回了无效或无法识别的响应, 请稍后再试(576-12152)";
    struct Case {
        std::string reply;
        std::string error;
    };
    // A status line with no number, a negative number or a five-digit number, and binary bytes all
    // map to one error; the last, well-formed case shows the RawServer itself works.
    const std::vector<Case> cases = {
        {"HELLO THERE\r\n\r\n", invalid},
        {"HTTP/1.1 -200\r\n\r\n", invalid},
        {"HTTP/1.1 2000 OK\r\nContent-Length: 2\r\n\r\nok", invalid},
        {std::string("\0\x01\xFF binary", 10), invalid},
        // The same server, speaking HTTP: the harness itself is sound.
        {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n1|ok", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // A new server for each case, so every case starts on a fresh address and listener.
        RawServer server({{std::chrono::milliseconds(0), c.reply}});
        Delivery done = Run(server.NewTask(m_posts.OpenWindow()));
        ASSERT_TRUE(done.task);
        EXPECT_EQ(done.task->Succeeded(), c.error.empty());
        EXPECT_EQ(Utf16ToUtf8(done.task->ErrorText()), c.error);
    }
}

TEST_F(HttpTaskTest, TheStallTimeOutCountsFromTheLastByteAndFiresOnTime) {
    using std::chrono::milliseconds;
    // Declares a four-byte body, so the reply is complete only once "1|ok" has all arrived.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n";
    struct Case {
        std::string name;
        std::vector<RawServer::Step> script;
        std::string error;
    };
    // The time-out is 1 s throughout: it must neither cut a reply whose bytes keep coming
    // (each gap shorter than the time-out, all of them together longer), nor let a silence
    // run much past it (the reply resumes 1.6 s into the silence, too late).
    const std::vector<Case> cases = {
        {"slow but moving",
         {{milliseconds(0), head},
          {milliseconds(600), "1"},
          {milliseconds(600), "|"},
          {milliseconds(600), "o"},
          {milliseconds(600), "k"}},
         ""},
        {"silent after the header",
         {{milliseconds(0), head}, {milliseconds(1600), "1|ok"}},
         Timeout()},
        {"silent before the header", {{milliseconds(1600), head + "1|ok"}}, Timeout()},
        {"silent within the body",
         {{milliseconds(0), head + "1|"}, {milliseconds(1600), "ok"}},
         Timeout()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server(c.script);
        HttpTask* task = server.NewTask(m_posts.OpenWindow());
        // With a one-second limit, gaps of 600 ms must pass and a 1.6 s silence must fail, whether
        // it comes before the header, after it or inside the body.
        task->m_timeout = std::chrono::seconds(1);
        Delivery done = Run(task);
        ASSERT_TRUE(done.task);
        EXPECT_EQ(done.task->Succeeded(), c.error.empty());
        EXPECT_EQ(Utf16ToUtf8(done.task->ErrorText()), c.error);
        if (c.error.empty()) {
            EXPECT_EQ(done.task->ReplyText(), u"1|ok");
        }
    }
}

TEST_F(HttpTaskTest, NetworkFailuresCarryTheClientErrorNumbers) {
    // A port on a fresh loopback address with nobody listening.
    std::string address = test::FreshLoopbackAddress();
    // Binds to get a free port, reads its number and closes at once, so connecting to it finds
    // nobody listening.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
    socklen_t length = sizeof addr;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    close(fd);

    // The server's certificate comes from a CA the task does not trust, so the TLS handshake must
    // fail.
    test::TestCa stranger("Somebody Else's CA");
    TestServer::Options options;
    options.ca = &stranger;
    TestServer wrong_cert(options);
    wrong_cert.Reply("/ok", 200, "1|");

    struct Case {
        std::string name;
        std::string host;
        int port;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"refused", address, ntohs(addr.sin_port), "无法与服务器建立连接, 请稍后再试(576-12029)"},
        {"unknown host", "no-such-host.invalid", 443,
         "无法解析服务器的名称或地址, 请稍后再试(576-12007)"},
        {"wrong certificate", wrong_cert.Address(), wrong_cert.Port(),
         "服务器证书无效或不受信任, 请稍后再试(576-12175)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowId window = m_posts.OpenWindow();
        auto* task = new HttpTask(window, 1);
        task->m_host = Utf8ToUtf16(c.host);
        task->m_port = static_cast<std::uint16_t>(c.port);
        task->m_secure = 1;
        task->m_path = u"/ok";
        task->m_proxyMode = kProxyNone;
        Delivery done = Run(task);
        ASSERT_TRUE(done.task);
        EXPECT_FALSE(done.task->Succeeded());
        EXPECT_EQ(Utf16ToUtf8(done.task->ErrorText()), c.error);
        // Status 0 means no HTTP reply was ever read.
        EXPECT_EQ(done.task->Status(), 0);
        EXPECT_EQ(m_posts.Count(window), 1u);
    }
    // Zero requests confirm the certificate failure came before any request was sent.
    EXPECT_EQ(wrong_cert.RequestCount(), 0u);
}

// Bad settings make Start return false, with the completion posted before it returns.
TEST_F(HttpTaskTest, StartFailsAtOnceWithTheCompletionAlreadyPosted) {
    TestServer server;
    server.Reply("/ok", 200, "1|");
    struct Case {
        std::string name;
        std::int32_t mode;
        std::u16string host;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"damaged proxy mode", 7, u"x", "[204][87]参数错误。\r\n"},
        {"negative proxy mode", -1, u"x", "[204][87]参数错误。\r\n"},
        {"named proxy without text", kProxyUser, u"x", "[204][87]参数错误。\r\n"},
        {"no host", kProxyNone, u"", "[266][87]参数错误。\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowId window = m_posts.OpenWindow();
        HttpTask* task = NewTask(server, "/ok", window);
        // Only the "no host" case keeps an empty host; the others get the real address, so their
        // failure comes from the proxy mode alone.
        task->m_host = c.host.empty() ? c.host : Utf8ToUtf16(server.Address());
        task->m_proxyMode = c.mode;
        // With the text cleared, kProxyUser has no proxy to name.
        task->m_proxyText.clear();
        EXPECT_FALSE(task->Start());
        EXPECT_EQ(m_posts.Count(window), 1u);  // before Start returned
        Delivery done = m_posts.Wait(window);
        ASSERT_TRUE(done.task);
        EXPECT_FALSE(done.task->IsComplete());
        EXPECT_EQ(Utf16ToUtf8(done.task->ErrorText()), c.error);
    }
    // None of the failed starts reached the server.
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(HttpTaskTest, PostSendsTheHeaderBlockAndBody) {
    TestServer server;
    server.Reply("/cms/cms_service.aspx", 200, "{}");
    const std::vector<std::u16string> bodies = {U16("Action=Send&Msg=你好&Vendor=0"), u""};
    for (const std::u16string& body : bodies) {
        WindowId window = m_posts.OpenWindow();
        HttpTask* task = NewTask(server, "/cms/cms_service.aspx", window, 1228);
        task->m_verb = u"POST";
        // The body is given as UTF-16; the server must receive its UTF-8 bytes, and Content-Length
        // counts those bytes.
        task->SetBody(body);
        Delivery done = Run(task);
        ASSERT_TRUE(done.task);
        EXPECT_TRUE(done.task->Succeeded()) << Utf16ToUtf8(done.task->ErrorText());
    }
    {
        WindowId window = m_posts.OpenWindow();
        // A plain GET from the same helper, to check that requests without a body omit the content
        // headers.
        Delivery done = Run(NewTask(server, "/cms/cms_service.aspx", window));
        ASSERT_TRUE(done.task);
    }
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    const std::string sent = Utf16ToUtf8(bodies[0]);
    for (int i = 0; i < 2; ++i) {
        const auto& r = requests[static_cast<std::size_t>(i)];
        EXPECT_EQ(r.method, "POST");
        // The empty POST body is still sent with Content-Length 0.
        EXPECT_EQ(r.body, i == 0 ? sent : "");
        EXPECT_EQ(r.Header("content-length"), i == 0 ? std::to_string(sent.size()) : "0");
        EXPECT_EQ(r.Header("content-type"), "application/x-www-form-urlencoded;charset=UTF-8");
        EXPECT_EQ(r.Header("accept-type"), "*/*");
        EXPECT_EQ(r.Header("user-agent"), "qzc");
        // Neither Accept nor Expect may be added to the header block.
        EXPECT_FALSE(r.HasHeader("accept"));
        EXPECT_FALSE(r.HasHeader("expect"));
    }
    const auto& get = requests[2];
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.Header("accept-type"), "*/*");
    EXPECT_EQ(get.Header("user-agent"), "qzc");
    EXPECT_FALSE(get.HasHeader("content-length"));
    EXPECT_FALSE(get.HasHeader("content-type"));
}

TEST_F(HttpTaskTest, PathsArriveAsBuilt) {
    TestServer server;
    // "*" answers every path, so each case's target can be compared exactly.
    server.Reply("*", 200, "1|");
    struct Case {
        std::u16string path;
        std::string received;
    };
    const std::vector<Case> cases = {
        {u"/betengine/ZOReroro220.dll?DATA_QUERY&txtLanguage=1&txtSubjectID=4027&txtUserName=u"
         u"&txtPwd=p%26q&txtPara=-1|0|0",
         "/betengine/ZOReroro220.dll?DATA_QUERY&txtLanguage=1&txtSubjectID=4027&txtUserName=u"
         "&txtPwd=p%26q&txtPara=-1|0|0"},
        // Text the catalogue did not escape still makes a valid request line.
        {U16("/a b?q=足球"), "/a%20b?q=%D7%E3%C7%F2"},
    };
    for (const Case& c : cases) {
        WindowId window = m_posts.OpenWindow();
        HttpTask* task = NewTask(server, "", window);
        task->m_path = c.path;
        Delivery done = Run(task);
        ASSERT_TRUE(done.task);
        EXPECT_TRUE(done.task->Succeeded()) << Utf16ToUtf8(done.task->ErrorText());
    }
    auto requests = server.Requests();
    // Requests come back in send order, so request i belongs to case i.
    ASSERT_EQ(requests.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(requests[i].target, cases[i].received);
    }
}

// Each case routes through a fresh RecordingProxy and checks whether the proxy saw exactly one
// request line or none.
TEST_F(HttpTaskTest, ProxyModes) {
    TestServer server;
    server.Reply("/ok", 200, "1|");
    TestServer::Options plain;
    plain.tls = false;
    TestServer http_server(plain);
    http_server.Reply("/ok", 200, "1|");

    struct Case {
        std::string name;
        std::int32_t mode;
        bool named;            // the proxy text names the recording proxy
        bool proxy_env;        // https_proxy/http_proxy name it
        const char* no_proxy;  // NO_PROXY / no_proxy naming the target
        bool tls;
        bool through_proxy;
    };
    const std::vector<Case> cases = {
        {"direct ignores the environment", kProxyNone, false, true, nullptr, true, false},
        {"system proxy from the environment", kProxySystem, false, true, nullptr, true, true},
        {"system mode without a proxy goes direct", kProxySystem, false, false, nullptr, true,
         false},
        {"listed proxy tunnels https", kProxyList, true, false, nullptr, true, true},
        {"user proxy carries plain http", kProxyUser, true, false, nullptr, false, true},
        {"named proxy is not bypassed by NO_PROXY", kProxyUser, true, true, "*", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingProxy proxy;
        // TLS cases target the HTTPS server, the others the plain one, since the proxy request
        // line differs for each.
        const TestServer& target = c.tls ? server : http_server;
        std::string proxy_url = "http://" + proxy.HostPort();
        // These variables override the fixture's cleared state for one loop pass and are restored
        // when it ends.
        ScopedEnv e1("https_proxy", c.proxy_env ? proxy_url.c_str() : nullptr);
        ScopedEnv e2("http_proxy", c.proxy_env ? proxy_url.c_str() : nullptr);
        std::string no_proxy = c.no_proxy ? c.no_proxy : "";
        // no_proxy names the target and NO_PROXY is "*", so any honoured bypass would skip the
        // proxy; a named proxy must still be used.
        ScopedEnv e3("no_proxy", c.no_proxy ? target.Address().c_str() : nullptr);
        ScopedEnv e4("NO_PROXY", c.no_proxy ? no_proxy.c_str() : nullptr);

        WindowId window = m_posts.OpenWindow();
        HttpTask* task = NewTask(target, "/ok", window);
        task->m_secure = c.tls ? 1 : 0;
        task->m_proxyMode = c.mode;
        // Named modes get the proxy's host:port; environment-only cases leave the text empty.
        task->m_proxyText = c.named ? Utf8ToUtf16(proxy.HostPort()) : u"";
        Delivery done = Run(task);
        ASSERT_TRUE(done.task);
        EXPECT_TRUE(done.task->Succeeded()) << Utf16ToUtf8(done.task->ErrorText());
        auto lines = proxy.RequestLines();
        if (c.through_proxy) {
            std::string authority = target.Address() + ":" + std::to_string(target.Port());
            ASSERT_EQ(lines.size(), 1u);
            // HTTPS goes through a CONNECT tunnel to the target's authority; plain HTTP sends an
            // absolute-form GET to the proxy.
            EXPECT_EQ(lines[0], c.tls ? "CONNECT " + authority + " HTTP/1.1"
                                      : "GET http://" + authority + "/ok HTTP/1.1");
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

TEST_F(HttpTaskTest, CancelEndsTheTaskOnceWithTheCancelledFlag) {
    TestServer server;
    server.StallAfterHeaders("/stall", 100, 0);
    server.Reply("/ok", 200, "1|");

    // Cancelled while the server stalls: the wait ends cancelled, long before any time-out.
    HttpTask running(0, 0);
    // Window 0 and tag 0: this task is run by RunAndWait on the test thread, not posted to a
    // window.
    running.m_host = Utf8ToUtf16(server.Address());
    running.m_port = static_cast<std::uint16_t>(server.Port());
    running.m_secure = 1;
    running.m_path = u"/stall";
    running.m_proxyMode = kProxyNone;
    // Ten minutes, so only Cancel can end the wait within the test's time.
    running.m_timeout = std::chrono::minutes(10);
    std::thread canceller([&] {
        // Cancelled either way, so a server that never sees the request fails the test
        // below instead of hanging it.
        EXPECT_TRUE(WaitFor([&] { return server.RequestCount() != 0; }));
        // Cancelled twice; the second call must change nothing and the task still ends once.
        running.Cancel();
        running.Cancel();
    });
    EXPECT_EQ(RunAndWait(running), kWaitCancelled);
    canceller.join();
    EXPECT_TRUE(running.IsCancelled());
    EXPECT_FALSE(running.IsComplete());

    // Cancelled before it started: nothing is sent, the completion still comes once.
    WindowId window = m_posts.OpenWindow();
    HttpTask* early = NewTask(server, "/ok", window);
    // Cancelled before Start: Start returns false and a cancelled completion is posted anyway.
    early->Cancel();
    EXPECT_FALSE(early->Start());
    Delivery done = m_posts.Wait(window);
    ASSERT_TRUE(done.task);
    EXPECT_TRUE(done.task->IsCancelled());
    EXPECT_EQ(m_posts.Count(window), 1u);
    // Still 1 from the stalled request above: the early-cancelled task sent nothing.
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(HttpTaskTest, WaitingRunReportsCompletedOrFailed) {
    TestServer server;
    server.Reply("/ok", 200, "1|ok");
    server.Reply("/missing", 404, "");
    // RunAndWait gives kWaitCompleted for a 200 reply and kWaitFailed for the 404.
    for (auto [path, expected] : {std::pair{"/ok", kWaitCompleted}, {"/missing", kWaitFailed}}) {
        HttpTask task(0, 0);
        task.m_host = Utf8ToUtf16(server.Address());
        task.m_port = static_cast<std::uint16_t>(server.Port());
        task.m_secure = 1;
        task.m_path = Utf8ToUtf16(path);
        task.m_proxyMode = kProxyNone;
        EXPECT_EQ(RunAndWait(task), expected) << path;
    }
}

TEST_F(HttpTaskTest, WindowClosedWhileTheTaskRunsFreesTheTask) {
    TestServer server;
    server.StallAfterHeaders("/stall", 100, 0);
    WindowId window = m_posts.OpenWindow();
    HttpTask* task = NewTask(server, "/stall", window);
    task->m_timeout = std::chrono::seconds(1);
    // true means the task is now running; it stalls until its one-second time-out.
    ASSERT_TRUE(task->Start());
    m_posts.Close(window);
    // The poster frees the task it could not deliver; the leak checker watches.
    EXPECT_TRUE(WaitFor([&] { return m_posts.Refused() != 0; }));
    EXPECT_EQ(m_posts.Count(window), 0u);
}

TEST(HttpTaskTextTest, RepliesAreGbkUpToTheFirstZeroAndChatTextIsUtf8) {
    EXPECT_EQ(HttpTask::Utf8Text("\xE4\xBD\xA0\xE5\xA5\xBD"), U16("你好"));
    // A truncated UTF-8 sequence becomes U+FFFD, and a null pointer gives an empty string.
    EXPECT_EQ(HttpTask::Utf8Text("a\xC3"), u"a\uFFFD");
    EXPECT_EQ(HttpTask::Utf8Text(nullptr), u"");
    HttpTask task(0, 0);
    EXPECT_EQ(task.Capacity(), HttpTask::kCapacity);
    EXPECT_EQ(task.Received(), 0u);
    EXPECT_EQ(task.ReplyText(), u"");
    // Defaults of a new task: GET, port 80, a 30-second time-out and the full buffer capacity.
    EXPECT_EQ(task.m_verb, u"GET");
    EXPECT_EQ(task.m_userAgent, u"qzc");
    EXPECT_EQ(task.m_port, 80);
    EXPECT_EQ(task.m_timeout, std::chrono::seconds(30));
}

TEST(HttpTaskTextTest, ANewTaskTakesTheProxySettingsOfThatMoment) {
    UserContext& context = UserContext::Get();
    const ProxySettings saved = context.Proxy();
    // The proxy settings are copied when the task is built, so a task made under kProxyUser keeps
    // them after the settings are restored.
    context.SetProxy({kProxyUser, u"10.0.0.1:8080"});
    HttpTask later(0, 0);
    // Restored at once so later tests see the original settings; `after` is built after the
    // restore and must take them.
    context.SetProxy(saved);
    EXPECT_EQ(later.m_proxyMode, kProxyUser);
    EXPECT_EQ(later.m_proxyText, u"10.0.0.1:8080");
    HttpTask after(0, 0);
    EXPECT_EQ(after.m_proxyMode, saved.mode);
}

}  // namespace
}  // namespace ludora
