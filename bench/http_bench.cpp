// Per-request cost of HttpTask against curl: sequential HTTPS GETs of a small reply from a
// loopback server. One benchmark iteration is one request. curl is measured three ways: the
// command-line tool, one process per request; libcurl with one easy handle kept across the
// requests and a new connection for each; and the same handle reusing one connection, the
// floor of a client that keeps its connection open, as HttpTask now does. Each reports the
// connections it opened and the process's CPU time per request (server included: it runs in
// this process for all of them), which a machine loaded by other work disturbs less than the
// wall time.
//
// Then the wire: a 1,000-match handicap board reply fetched through a relay that counts the
// bytes it carries, once as the server sends it to a client that offers to inflate and once
// uncompressed; and requests over a relay that adds 50 ms each way (a 100 ms round trip),
// in round trips per request, on a kept connection and on a new one each time.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <sys/resource.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "base/text.h"
#include "net/http_task.h"
#include "net/post_recorder.h"
#include "net/slow_link.h"
#include "net/test_server.h"

extern char** environ;

namespace {

constexpr int kRequests = 200;

ludora::test::TestServer& Server() {
    static auto* server = [] {
        ludora::test::TestServer::Options options;
        options.keepAliveRequests = kRequests;  // a reused connection carries every request
        auto* s = new ludora::test::TestServer(options);
        s->Reply("/betengine/ZOReroro220.dll", 200, "1|0|welcome");
        return s;
    }();
    return *server;
}

// Process CPU time (user and system) in microseconds.
double CpuMicros() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

void BM_HttpTaskGet(benchmark::State& state) {
    auto& server = Server();
    auto& posts = ludora::test::PostRecorder::Install();
    const ludora::WindowId window = posts.OpenWindow();
    long connections = 0;
    const double cpu = CpuMicros();
    for (auto _ : state) {
        auto* task = new ludora::HttpTask(window, 5008);
        task->m_host = ludora::Utf8ToUtf16(server.Address());
        task->m_port = static_cast<std::uint16_t>(server.Port());
        task->m_secure = 1;
        task->m_path = u"/betengine/ZOReroro220.dll?DATA_ACQUIRE&txtLanguage=1&txtSubjectID=1001";
        task->m_proxyMode = ludora::kProxyNone;
        task->Start();
        auto done = posts.Wait(window);
        if (!done.task || !done.task->Succeeded()) {
            state.SkipWithError("request failed");
            break;
        }
        connections += done.task->NewConnections();
    }
    state.counters["connections"] = static_cast<double>(connections);
    state.counters["cpu_us_per_request"] =
        (CpuMicros() - cpu) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_HttpTaskGet)->Iterations(kRequests)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CurlToolGet(benchmark::State& state) {
    auto& server = Server();
    const std::string url =
        "https://" + server.Address() + ":" + std::to_string(server.Port()) +
        "/betengine/ZOReroro220.dll?DATA_ACQUIRE&txtLanguage=1&txtSubjectID=1001";
    const char* ca = std::getenv("SSL_CERT_FILE");
    std::string ca_file = ca ? ca : "";
    for (auto _ : state) {
        const char* argv[] = {"curl", "-sf",      "--noproxy",     "*",  "--http1.1", "-A",
                              "qzc",  "--cacert", ca_file.c_str(), "-o", "/dev/null", url.c_str(),
                              nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            state.SkipWithError("curl cannot be started");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("curl failed");
            break;
        }
    }
}
BENCHMARK(BM_CurlToolGet)->Iterations(kRequests)->UseRealTime()->Unit(benchmark::kMillisecond);

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

// Argument 1: the connection is kept and reused; 0: every request opens its own. The
// "connections" counter reports how many were opened in total, so a figure that claims reuse
// shows that it had it.
void BM_CurlHandleGet(benchmark::State& state) {
    auto& server = Server();
    const bool reuse = state.range(0) != 0;
    const std::string url =
        "https://" + server.Address() + ":" + std::to_string(server.Port()) +
        "/betengine/ZOReroro220.dll?DATA_ACQUIRE&txtLanguage=1&txtSubjectID=1001";
    const char* ca = std::getenv("SSL_CERT_FILE");
    const std::string ca_file = ca ? ca : "";
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        state.SkipWithError("no curl handle");
        return;
    }
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "qzc");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    if (!ca_file.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, ca_file.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
    if (!reuse) {
        // A full handshake every time, as HttpTask's new handle per request makes it.
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    }
    long connections = 0;
    const double cpu = CpuMicros();
    for (auto _ : state) {
        long status = 0;
        long opened = 0;
        if (curl_easy_perform(easy) != CURLE_OK ||
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200) {
            state.SkipWithError("request failed");
            break;
        }
        curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &opened);
        connections += opened;
    }
    curl_easy_cleanup(easy);
    state.counters["connections"] = static_cast<double>(connections);
    state.counters["cpu_us_per_request"] =
        (CpuMicros() - cpu) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_CurlHandleGet)
    ->ArgName("reuse")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kRequests)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A handicap board reply of `matches` matches in the shape the demo service writes: a match
// line and two odds lines each, over ten events, in GBK.
std::string HandicapBoard(int matches) {
    static const char* const kEvents[] = {"英格兰超级联赛", "西班牙甲级联赛", "意大利甲级联赛",
                                          "德国甲级联赛",   "法国甲级联赛",   "中国超级联赛",
                                          "日本职业联赛",   "欧洲冠军联赛"};
    static const char* const kTeams[] = {"曼彻斯特联", "利物浦",   "阿森纳",   "切尔西",
                                         "皇家马德里", "巴塞罗那", "国际米兰", "AC米兰",
                                         "拜仁慕尼黑", "上海海港"};
    std::string text = "1|" + std::to_string(matches);
    for (int i = 0; i < matches; ++i) {
        const std::string id = std::to_string(100000 + i);
        const std::string date =
            std::to_string(46368 + (i * 3) / matches + (48 + (i * 7) % 48) / 96.0);
        text += "\n" + id + "|1|" + kEvents[i % 8] + "|" + date + "|0|" + kTeams[i % 10] + "|" +
                kTeams[(i + 3) % 10] + "|" + (i % 7 == 0 ? "1" : "0") + "|1";
        const std::string code = std::to_string(1 + i % 12);
        const std::string digit = std::to_string(i % 10);
        text += "\n" + id + "|0|0|" + std::to_string(2000000 + 8 * i) + "|" + code + "|0.9" +
                digit + "|190|0|0|0";
        text += "\n" + id + "|0|0|" + std::to_string(2000001 + 8 * i) + "|-" + code + "|0.8" +
                digit + "|190|0|0|0";
    }
    return ludora::Utf16ToGbk(ludora::Utf8ToUtf16(text));
}

// Argument 1: the client offers to inflate (as HttpTask does) and the reply comes gzip;
// 0: the same reply uncompressed. "wire_bytes" counts every byte from the server to the
// client (TLS records and headers included) of one fetch on a kept connection.
void BM_HandicapBoardOnTheWire(benchmark::State& state) {
    static auto* server = [] {
        auto* s = new ludora::test::TestServer();
        const std::string board = HandicapBoard(1000);
        s->Reply("/board", 200, board);  // text: the server compresses it for a client that offers
        s->Handle("/board-plain", [board](const httplib::Request&, httplib::Response& res) {
            res.set_content(board, "application/octet-stream");
        });
        return s;
    }();
    static auto* link = new ludora::test::SlowLink(server->Address(), 0, server->Address(),
                                                   server->Port(), std::chrono::milliseconds(0));
    const bool compressed = state.range(0) != 0;
    auto fetch = [&] {
        ludora::HttpTask task(0, 0);
        task.m_host = ludora::Utf8ToUtf16(server->Address());
        task.m_port = static_cast<std::uint16_t>(link->Port());
        task.m_secure = 1;
        task.m_path = compressed ? u"/board" : u"/board-plain";
        task.m_proxyMode = ludora::kProxyNone;
        ludora::BlockingWait(task);
        return task.Succeeded() ? task.Received() : 0u;
    };
    fetch();  // the connection is up before the bytes are counted
    std::uint64_t wire = 0;
    std::uint32_t reply = 0;
    for (auto _ : state) {
        const std::uint64_t before = link->BytesToClient();
        reply = fetch();
        if (reply == 0) {
            state.SkipWithError("request failed");
            break;
        }
        wire += link->BytesToClient() - before;
    }
    state.counters["reply_bytes"] = reply;
    state.counters["wire_bytes"] =
        static_cast<double>(wire) /
        static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_HandicapBoardOnTheWire)
    ->ArgName("gzip")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Requests over a 100 ms round trip. Argument 1: on the kept connection; 0: a new connection
// for every request (the kept one is closed in between), the engine's old way. "round_trips" is the
// wall time of a request in round trips of 100 ms.
void BM_SlowLinkRequest(benchmark::State& state) {
    auto& server = Server();
    static auto* link = new ludora::test::SlowLink(server.Address(), 0, server.Address(),
                                                   server.Port(), std::chrono::milliseconds(50));
    const bool kept = state.range(0) != 0;
    auto request = [&] {
        ludora::HttpTask task(0, 0);
        task.m_host = ludora::Utf8ToUtf16(server.Address());
        task.m_port = static_cast<std::uint16_t>(link->Port());
        task.m_secure = 1;
        task.m_path = u"/betengine/ZOReroro220.dll?DATA_ACQUIRE&txtLanguage=1&txtSubjectID=1001";
        task.m_proxyMode = ludora::kProxyNone;
        return ludora::BlockingWait(task) == ludora::kWaitCompleted;
    };
    if (kept) {
        request();
    }
    const std::size_t before = link->Connections();
    double ms = 0;
    for (auto _ : state) {
        if (!kept) {
            // Closes the kept connection: the engine closes pools idle past the limit.
            state.PauseTiming();
            const auto limit = ludora::HttpTask::ConnectionIdleLimit();
            ludora::HttpTask::SetConnectionIdleLimit(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ludora::HttpTask::SetConnectionIdleLimit(limit);
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        if (!request()) {
            state.SkipWithError("request failed");
            break;
        }
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count();
    }
    state.counters["connections"] = static_cast<double>(link->Connections() - before);
    state.counters["round_trips"] =
        ms / static_cast<double>(std::max<std::int64_t>(1, state.iterations())) / 100.0;
}
BENCHMARK(BM_SlowLinkRequest)
    ->ArgName("kept")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(10)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
