// Per-request cost of HttpTask against the curl command-line tool: sequential HTTPS GETs of a
// small reply from a loopback server. One benchmark iteration is one request.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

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
        auto* s = new ludora::test::TestServer();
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

}  // namespace

BENCHMARK_MAIN();
