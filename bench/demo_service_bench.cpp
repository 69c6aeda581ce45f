// The demo service's heaviest replies, built in process from a seeded world: the parlay
// board's market list (every kind of every match), a board of one kind, and the ten-line
// record list, plus whole HTTPS round trips: the parlay list, and the smallest reply over a fresh
// and over a kept connection.
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <memory>
#include <string>

#include "server/betting_service.h"
#include "server/demo_server.h"
#include "server/wire.h"

namespace {

using namespace ludora::demo;

struct World {
    World() : store(":memory:"), book(store), market(store, book, 7) {
        clock.Fix(*ParseStamp("20261212120000"));
        SeedWorld(store, book, market, 7, clock.Now());
    }
    Clock clock;
    Store store;
    Book book;
    Market market;
};

World& TheWorld() {
    static World world;
    return world;
}

void Reply(benchmark::State& state, const char* target) {
    World& w = TheWorld();
    BettingService service(w.store, w.book, w.clock);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto request = ParseBetRequest(target);
        std::string gbk = Utf8ToGbk(service.Handle(*request));
        bytes = gbk.size();
        benchmark::DoNotOptimize(gbk);
    }
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}

void BM_ParlayMarketList(benchmark::State& state) {
    Reply(state,
          "/betengine/ZOReroro220.dll?DATA_QUERY&txtLanguage=1&txtSubjectID=4027&txtUserName=&"
          "txtPwd=&txtPara=-1|0|0");
}
BENCHMARK(BM_ParlayMarketList)->Unit(benchmark::kMillisecond);

void BM_CorrectScoreBoard(benchmark::State& state) {
    Reply(state,
          "/betengine/ZOReroro220.dll?DATA_QUERY&txtLanguage=1&txtSubjectID=4027&txtUserName=&"
          "txtPwd=&txtPara=2|0|0");
}
BENCHMARK(BM_CorrectScoreBoard)->Unit(benchmark::kMillisecond);

void BM_UnsettledParlays(benchmark::State& state) {
    Reply(state,
          "/betengine/ZOReroro220.dll?DATA_QUERY&txtLanguage=1&txtSubjectID=4029&txtUserName="
          "demo&txtPwd=demo123&txtPara=");
}
BENCHMARK(BM_UnsettledParlays)->Unit(benchmark::kMillisecond);

ServerOptions BenchOptions(const char* address) {
    ServerOptions options;
    options.address = address;
    options.httpsPort = 0;
    options.httpPort = 0;
    options.dataDir = "/tmp/ludora-demo-bench";
    options.database = ":memory:";
    options.fixedTime = *ParseStamp("20261212120000");
    options.seed = 7;
    return options;
}

// A client of the service as the program is one: the service's CA, certificate checked.
std::unique_ptr<httplib::SSLClient> ClientOf(DemoServer& server, const char* address,
                                             bool keepAlive) {
    auto client = std::make_unique<httplib::SSLClient>(address, server.HttpsPort());
    client->set_ca_cert_path(server.Certificates().caPath.c_str());
    client->enable_server_certificate_verification(true);
    client->set_url_encode(false);
    client->set_keep_alive(keepAlive);
    return client;
}

void BM_HttpsParlayMarketList(benchmark::State& state) {
    const char* address = "127.0.99.1";
    DemoServer server(BenchOptions(address));
    std::string error;
    if (!server.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto client = ClientOf(server, address, true);
    for (auto _ : state) {
        auto result = client->Get(
            "/betengine/ZOReroro220.dll?DATA_QUERY&txtLanguage=1&txtSubjectID=4027&txtUserName=&"
            "txtPwd=&txtPara=-1|0|0");
        if (!result || result->status != 200) {
            state.SkipWithError("request failed");
            return;
        }
        benchmark::DoNotOptimize(result->body);
    }
}
BENCHMARK(BM_HttpsParlayMarketList)->Unit(benchmark::kMillisecond);

// Sequential round trips of the smallest reply (the server time, 1002): each over a fresh
// connection (TCP and TLS handshakes included), or all over one kept connection.
void BM_HttpsSmallReply(benchmark::State& state, bool reuse) {
    const char* address = reuse ? "127.0.99.3" : "127.0.99.2";
    DemoServer server(BenchOptions(address));
    std::string error;
    if (!server.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto client = ClientOf(server, address, reuse);
    for (auto _ : state) {
        auto result =
            client->Get("/betengine/ZOReroro220.dll?DATA_ACQUIRE&txtLanguage=1&txtSubjectID=1002");
        if (!result || result->status != 200) {
            state.SkipWithError("request failed");
            return;
        }
        benchmark::DoNotOptimize(result->body);
    }
}
BENCHMARK_CAPTURE(BM_HttpsSmallReply, fresh_connection, false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_HttpsSmallReply, reused_connection, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
