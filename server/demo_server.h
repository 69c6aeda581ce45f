// The demo operator service: HTTPS betting and chat endpoints, plain HTTP notice file, the
// operator's small files, persistent state and a living market, in one object.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "server/book.h"
#include "server/certificates.h"
#include "server/clock.h"
#include "server/connection_watch.h"
#include "server/market.h"
#include "server/plain_http.h"
#include "server/store.h"
#include "server/throttle.h"

namespace httplib {
class Server;
}

namespace ludora::demo {

// What a test can make one kind of request do wrong. Kinds are SubjectIDs ("4027") or the
// names "chat", "version", "config", "proxylist", "notice", "hostlist", "qr",
// "instructions", "page"; "*" applies to every request.
struct Fault {
    int delayMs = 0;
    int status = 0;           // an HTTP status instead of 200
    bool truncate = false;    // only the first half of the body
    bool oversize = false;    // padded past 1 MiB
    bool invalidGbk = false;  // bytes that are no GBK after the first field
    bool drop = false;        // the connection is closed with no reply at all
    bool garbage = false;     // a body of random bytes instead of the reply
    int trickleMs = 0;        // the body sent a few bytes at a time over this long (HTTPS)
};
// "delay=500,status=503,truncate,oversize,badgbk,drop,garbage,trickle=3000"; nothing when a
// part is unknown.
std::optional<Fault> ParseFault(const std::string& text);

struct ServerOptions {
    std::string address = "127.0.0.1";
    int httpsPort = 443;  // 0: any free port
    int httpPort = 80;
    std::string dataDir = "ludora-demo-data";
    std::string database;  // empty: <dataDir>/ludora-demo.sqlite; ":memory:" for no file
    std::uint64_t seed = 20261212;
    std::optional<std::int64_t> fixedTime;  // seconds since 1970; the clock stands still
    bool liveMarket = true;                 // a background tick every few seconds
    std::string publishedVersion = "0";     // field 0 of /pcupdate/version.txt
    std::string proxyList = "127.0.0.1|3128";
    std::map<std::string, Fault> faults;
    // A file of "KIND:HOW" lines read again whenever it changes: its faults are added to the
    // ones above, so that a running service can be made to fail and recover.
    std::string faultFile;
    // A client must send a whole request (TLS handshake, head and body) within this time; on
    // a kept connection the time starts with the request's first byte.
    int requestDeadlineMs = 4000;
    // A kept HTTPS connection closes after this long without a request. Clients keep theirs
    // for less (the Ludora client 50 s), so that it is they who close them.
    int idleLimitSeconds = 60;
    // HTTPS replies longer than this go out compressed to a client that offers gzip or
    // deflate; shorter ones would hardly shrink.
    std::size_t compressAbove = 1024;
    // Largest request body accepted; the largest legitimate one is a chat message.
    std::size_t maxBodyBytes = 16 * 1024;
};

class DemoServer {
public:
    explicit DemoServer(ServerOptions options);
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // Makes the certificates, opens and seeds the store, binds both ports and starts serving.
    bool Start(std::string& error);
    void Stop();

    int HttpsPort() const { return m_httpsPort; }
    int HttpPort() const { return m_httpPort; }
    const CertificateFiles& Certificates() const { return m_certs; }
    std::string DatabasePath() const;
    Clock& GetClock() { return m_clock; }
    // Connections closed because their request did not arrive within the deadline.
    std::size_t LateConnectionsClosed() { return m_watch ? m_watch->Closed() : 0; }
    // HTTPS connections accepted and requests answered on them so far.
    struct Served {
        std::size_t connections = 0;
        std::size_t requests = 0;
    };
    Served HttpsServed() const { return {m_connections.load(), m_requests.load()}; }

    void SetFault(const std::string& kind, const Fault& fault);
    void ClearFaults();
    // One step of the living market at the clock's time.
    void Tick();
    // The final score an open match will settle with at its end (see Market::DecideResult).
    void DecideResult(std::int64_t matchId, int homeScore, int awayScore);
    // Runs `f(store, book)` under the service's lock (tests look at the state this way).
    template <class F>
    auto WithState(F f) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(*m_store, *m_book);
    }

    // The betting reply to a request target (path and query), GBK, as the endpoint sends it.
    std::string BettingReply(const std::string& target, const std::string& peer = "");
    std::string ChatReply(const std::string& body, const std::string& peer = "");

private:
    void Routes();
    void Ticker();
    std::optional<Fault> FaultFor(const std::string& kind);
    // Reads the fault file again when it changed since the last look (under m_faultMutex).
    void ReloadFaultFile();
    // Applies the fault switch of `kind` to a reply body; the status to answer with.
    // `trickleMs` (where given) is set to the time the body should take to send.
    int Spoil(const std::string& kind, std::string& body, int* trickleMs = nullptr);

    ServerOptions m_options;
    Clock m_clock;
    CertificateFiles m_certs;
    std::mutex m_mutex;
    std::unique_ptr<ConnectionWatch> m_watch;
    Guards m_guards;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<Book> m_book;
    std::unique_ptr<Market> m_market;
    std::unique_ptr<httplib::Server> m_https;
    std::unique_ptr<PlainHttpServer> m_http;
    std::thread m_httpsThread;
    std::thread m_httpThread;
    std::thread m_tickThread;
    std::mutex m_faultMutex;
    std::map<std::string, Fault> m_faults;
    std::map<std::string, Fault> m_fileFaults;
    std::string m_faultFileStamp;  // size and modification time of the file last read
    std::mutex m_stopMutex;
    std::condition_variable m_stopSignal;
    bool m_stopping = false;
    int m_httpsPort = 0;
    int m_httpPort = 0;
    std::atomic<std::size_t> m_connections{0};
    std::atomic<std::size_t> m_requests{0};
};

}  // namespace ludora::demo
