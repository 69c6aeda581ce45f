// Per-request cost of HttpTask against curl: sequential HTTPS GETs of a small reply from a
// loopback server. One benchmark iteration is one request. curl is measured three ways: the
// command-line tool, one process per request; libcurl with one easy handle kept across the
// requests and a new connection for each, the work HttpTask does; and the same handle reusing
// one connection, the floor of a client that kept its connection open.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/text.h"
#include "net/http_task.h"
#include "net/post_recorder.h"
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

void BM_HttpTaskGet(benchmark::State& state) {
    auto& server = Server();
    auto& posts = ludora::test::PostRecorder::Install();
    const ludora::WindowId window = posts.OpenWindow();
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
    }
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
}
BENCHMARK(BM_CurlHandleGet)
    ->ArgName("reuse")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kRequests)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
