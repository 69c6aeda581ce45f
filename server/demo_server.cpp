/*
 * Runs the demo service. Start prepares the data folder, certificates, store, book and market,
 * then serves HTTPS through the library and plain HTTP through PlainHttpServer, each on its own
 * thread, with a ticker thread for a live market. Every route replies through the send lambda, or
 * through plain on the plain port; these apply any configured fault, and send also compresses
 * large replies by hand and may trickle the body. Requests that touch the store, and market ticks,
 * take m_mutex one at a time. Faults come from SetFault and from a fault file that is reread when
 * it changes, both under m_faultMutex.
 */
#include "server/demo_server.h"

#include <httplib.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "base/crypto.h"
#include "server/betting_service.h"
#include "server/chat_service.h"
#include "server/qr_image.h"
#include "server/wire.h"

namespace ludora::demo {

namespace {

// Replies marked GBK must already be GBK bytes; send does not convert them.
constexpr const char* kTextGbk = "text/plain; charset=GBK";
constexpr const char* kHtmlGbk = "text/html; charset=GBK";
constexpr const char* kHtml = "text/html; charset=UTF-8";

// How the client of the request being served would take its reply compressed; set before
// routing, from the Accept-Encoding header the library no longer sees (see Start).
enum class Inflates { kNo, kGzip, kDeflate };
// Thread-local because each worker thread serves one request at a time, from pre-routing to send.
thread_local Inflates tInflates = Inflates::kNo;

// Gzip wins as soon as it is offered with a positive weight; deflate is remembered and used only
// if no gzip follows. Example: "deflate, gzip" gives gzip, "gzip;q=0, deflate" gives deflate, and
// an empty header or "*" gives none.
Inflates OfferedEncoding(const std::string& accepted) {
    // Tokens, each perhaps with a weight: "gzip, deflate", "deflate;q=0.5", "gzip;q=0".
    Inflates best = Inflates::kNo;
    std::size_t at = 0;
    // The bound is inclusive so that the last token, after the final comma or with no comma at
    // all, is read; stepping past it ends the loop.
    while (at <= accepted.size()) {
        std::size_t end = accepted.find(',', at);
        if (end == std::string::npos)
            end = accepted.size();
        std::string token = accepted.substr(at, end - at);
        at = end + 1;
        token.erase(std::remove_if(token.begin(), token.end(),
                                   [](unsigned char ch) { return std::isspace(ch) != 0; }),
                    token.end());
        for (char& ch : token)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const std::size_t semi = token.find(';');
        const std::string name = token.substr(0, semi);
        // The weight is looked for only after a ';', and any value that reads as zero or below
        // skips the token.
        const std::size_t weight = token.find("q=", semi == std::string::npos ? 0 : semi);
        if (semi != std::string::npos && weight != std::string::npos &&
            std::strtod(token.c_str() + weight + 2, nullptr) <= 0.0)
            continue;  // "q=0": not wanted
        if (name == "gzip")
            return Inflates::kGzip;
        if (name == "deflate")
            best = Inflates::kDeflate;
    }
    return best;
}

// `body` compressed as gzip or as a zlib stream ("deflate" in HTTP); empty on failure.
std::string Compressed(const std::string& body, Inflates how) {
    // windowBits 31 is 15 with the gzip wrapper added; 15 alone gives the zlib wrapper that HTTP
    // calls deflate.
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, how == Inflates::kGzip ? 31 : 15, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound leaves room for the whole output, so one Z_FINISH call must end the stream; if
    // it does not, the empty result tells send to keep the body uncompressed.
    std::string out(deflateBound(&z, body.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    z.avail_in = static_cast<uInt>(body.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
    out.resize(z.total_out);
    deflateEnd(&z);
    return done ? out : std::string();
}

// Title and body are inserted into the markup unchanged.
std::string Page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"><title>" + title +
           "</title></head><body style=\"font-family:'Noto Sans CJK SC',sans-serif;"
           "background:#0f2a44;color:#eef3f8;padding:24px\"><h2>" +
           title + "</h2>" + body + "</body></html>";
}

// The bytes sent at a time by a trickling reply.
constexpr std::size_t kTricklePiece = 16;

}  // namespace

// Reads comma-separated switches such as "delay=500,status=503,truncate". Flags take no value and
// numbers must be in range; any other part makes the whole text invalid. Empty parts are skipped,
// and an empty text gives a Fault with nothing set.
std::optional<Fault> ParseFault(const std::string& text) {
    Fault f;
    for (const std::string& part : SplitFields(text, ',')) {
        if (part.empty())
            continue;
        std::size_t eq = part.find('=');
        std::string name = part.substr(0, eq);
        std::optional<std::int64_t> value;
        if (eq != std::string::npos)
            value = ParseInt(part.substr(eq + 1));
        // Delays and trickle times are in milliseconds, at most ten minutes.
        if (name == "delay" && value && *value >= 0 && *value <= 600000) {
            f.delayMs = static_cast<int>(*value);
        } else if (name == "status" && value && *value >= 100 && *value <= 599) {
            f.status = static_cast<int>(*value);
        } else if (name == "truncate" && eq == std::string::npos) {
            f.truncate = true;
        } else if (name == "oversize" && eq == std::string::npos) {
            f.oversize = true;
        } else if (name == "badgbk" && eq == std::string::npos) {
            f.invalidGbk = true;
        } else if (name == "drop" && eq == std::string::npos) {
            f.drop = true;
        } else if (name == "garbage" && eq == std::string::npos) {
            f.garbage = true;
        } else if (name == "trickle" && value && *value >= 0 && *value <= 600000) {
            f.trickleMs = static_cast<int>(*value);
        } else {
            return std::nullopt;
        }
    }
    return f;
}

// A fixed time freezes the clock, and Start then starts no ticker even when the market is live.
DemoServer::DemoServer(ServerOptions options)
    : m_options(std::move(options)), m_faults(m_options.faults) {
    if (m_options.fixedTime)
        m_clock.Fix(*m_options.fixedTime);
}

DemoServer::~DemoServer() {
    Stop();
}

std::string DemoServer::DatabasePath() const {
    if (!m_options.database.empty())
        return m_options.database;
    return m_options.dataDir + "/ludora-demo.sqlite";
}

// The order matters: the certificates must exist before the TLS server loads them, and the store,
// book and market must be ready before any route can run.
bool DemoServer::Start(std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(m_options.dataDir, ec);
    if (ec) {
        error = "cannot create the data folder " + m_options.dataDir + ": " + ec.message();
        return false;
    }
    if (!EnsureCertificates(m_options.dataDir, m_options.address, m_certs, error))
        return false;
    try {
        m_store = std::make_unique<Store>(DatabasePath());
        m_book = std::make_unique<Book>(*m_store);
        std::uint64_t seed = m_options.seed;
        std::string stored = m_store->Meta("seed");
        // Once a seed is stored, it wins over the configured one.
        if (!stored.empty())
            seed = std::stoull(stored);  // a restart keeps its world
        m_market = std::make_unique<Market>(*m_store, *m_book, seed);
        // The world is seeded and the market is ticked once at the start time, before any request
        // is served.
        SeedWorld(*m_store, *m_book, *m_market, seed, m_clock.Now());
        m_market->Tick(m_clock.Now());
    } catch (const std::exception& e) {
        error = std::string("state: ") + e.what();
        return false;
    }

    auto https =
        std::make_unique<httplib::SSLServer>(m_certs.certPath.c_str(), m_certs.keyPath.c_str());
    if (!https->is_valid()) {
        error = "cannot load the server certificate";
        return false;
    }
    // A TLS connection starts with its handshake: from there its request is due within the
    // deadline. Replies go out at once rather than after the client's delayed acknowledgement.
    SSL_CTX_set_app_data(https->ssl_context(), this);
    SSL_CTX_set_info_callback(https->ssl_context(), [](const SSL* ssl, int where, int) {
        // A TLS 1.3 connection may see another handshake start after its first (a key
        // update): only the connection's own handshake counts and arms the watch.
        if ((where & SSL_CB_HANDSHAKE_START) != 0 && !SSL_is_init_finished(ssl)) {
            int fd = SSL_get_fd(ssl);
            int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            ConnectionWatch::Arm(fd);
            // The callback has only the SSL object, so the server is found through the app data
            // set on its context.
            auto* self = static_cast<DemoServer*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
            ++self->m_connections;
        }
    });
    m_https = std::move(https);
    // A deadline below 1 ms is raised to 1 ms.
    m_watch = std::make_unique<ConnectionWatch>(
        std::chrono::milliseconds(std::max(1, m_options.requestDeadlineMs)));
    // The library builds its worker pool through this factory; every pool shares the one watch.
    m_https->new_task_queue = [this] {
        return new WorkerPool(*m_watch, WorkerPool::DefaultMaxThreads());
    };
    m_https->set_tcp_nodelay(true);
    // A client keeps its connection for a while rather than for five requests: a whole
    // session (login, the boards, bets, records, the heartbeat) goes on one connection, which
    // closes after the idle limit.
    m_https->set_keep_alive_max_count(100000);
    // Values below one second are raised to one.
    m_https->set_keep_alive_timeout(std::max(1, m_options.idleLimitSeconds));
    m_https->set_payload_max_length(m_options.maxBodyBytes);
    // A request without a body is whole once its head is in; one with a body is whole when its
    // handler starts. Bodies must declare their length, so that the limit is checked before
    // anything is read (the library reads a chunked body to its end).
    m_https->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        ++m_requests;  // counted before its answer leaves
        // Replies are compressed here, only past a size where it pays; the library would
        // compress every text reply of a client that offers, so it is not told of the offer.
        // (The request is the library's own object, handed over as const.)
        tInflates = OfferedEncoding(req.get_header_value("Accept-Encoding"));
        const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
        // A chunked body is refused with 411 Length Required and the connection is closed, before
        // any of the body is read.
        if (req.has_header("Transfer-Encoding")) {
            res.status = 411;
            res.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!req.has_header("Content-Length"))
            ConnectionWatch::Disarm();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // The logger is called after each reply, so this is where the connection starts to rest.
    m_https->set_logger(
        [](const httplib::Request&, const httplib::Response&) { ConnectionWatch::Rearm(); });
    // The plain port is our own: the HTTP library gives no hold of an accepted plain socket,
    // so its request heads could not be given a deadline.
    m_http = std::make_unique<PlainHttpServer>(*m_watch, WorkerPool::DefaultMaxThreads());
    Routes();
    int listening = -1;
    // The lambda records the listening descriptor so that its backlog can be raised after bind.
    m_https->set_socket_options([&listening](int fd) {
        httplib::default_socket_options(fd);
        listening = fd;
    });
    // Port 0 lets the system choose the port; otherwise a failed bind gives -1.
    m_httpsPort =
        m_options.httpsPort == 0
            ? m_https->bind_to_any_port(m_options.address)
            : (m_https->bind_to_port(m_options.address, m_options.httpsPort) ? m_options.httpsPort
                                                                             : -1);
    if (m_httpsPort < 0) {
        error = "cannot listen on " + m_options.address + ":" + std::to_string(m_options.httpsPort);
        return false;
    }
    // The library listens with a queue of five: a burst of connections would wait for the
    // clients' SYN retries (one second and more) before the first is accepted.
    if (listening >= 0)
        ::listen(listening, SOMAXCONN);
    // A negative port means the plain port could not be bound; the TLS server is then released.
    m_httpPort = m_http->Bind(m_options.address, m_options.httpPort);
    if (m_httpPort < 0) {
        error = "cannot listen on " + m_options.address + ":" + std::to_string(m_options.httpPort);
        m_https.reset();
        return false;
    }
    m_httpsThread = std::thread([this] { m_https->listen_after_bind(); });
    m_httpThread = std::thread([this] { m_http->Listen(); });
    // The ticker runs only with a live market and a clock that moves.
    if (m_options.liveMarket && !m_clock.IsFixed())
        m_tickThread = std::thread([this] { Ticker(); });
    return true;
}

// Each step checks what Start made, so Stop also works after a Start that failed part way, and
// again when the destructor calls it.
void DemoServer::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopSignal.notify_all();
    // Kept connections waiting for their next request would hold the workers until their
    // idle limit: they close now, while requests under way are still answered.
    if (m_watch)
        m_watch->CloseResting();
    if (m_https)
        m_https->stop();
    if (m_http)
        m_http->Stop();
    if (m_httpsThread.joinable())
        m_httpsThread.join();
    if (m_httpThread.joinable())
        m_httpThread.join();
    if (m_tickThread.joinable())
        m_tickThread.join();
}

void DemoServer::Ticker() {
    std::unique_lock<std::mutex> lock(m_stopMutex);
    // wait_for returns true once m_stopping is set, which ends the loop; otherwise it times out
    // every five seconds and the market ticks.
    while (!m_stopSignal.wait_for(lock, std::chrono::seconds(5), [this] { return m_stopping; })) {
        // The stop lock is released during the tick so that Stop can set the flag without waiting
        // for the tick to finish.
        lock.unlock();
        Tick();
        lock.lock();
    }
}

// Takes the request lock, so a tick never runs in the middle of a betting or chat request; a
// failed tick is logged and the next one tries again.
void DemoServer::Tick() {
    std::lock_guard<std::mutex> lock(m_mutex);
    try {
        m_market->Tick(m_clock.Now());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ludora-demo-server: market tick failed: %s\n", e.what());
    }
}

// Does nothing before Start has made the market.
void DemoServer::DecideResult(std::int64_t matchId, int homeScore, int awayScore) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_market)
        m_market->DecideResult(matchId, homeScore, awayScore);
}

void DemoServer::SetFault(const std::string& kind, const Fault& fault) {
    std::lock_guard<std::mutex> lock(m_faultMutex);
    m_faults[kind] = fault;
}

void DemoServer::ClearFaults() {
    std::lock_guard<std::mutex> lock(m_faultMutex);
    m_faults.clear();
}

// Called with m_faultMutex held. The file is reread only when its size or modification time
// changes; a file that cannot be examined gives an empty stamp.
void DemoServer::ReloadFaultFile() {
    if (m_options.faultFile.empty())
        return;
    std::error_code ec;
    const auto size = std::filesystem::file_size(m_options.faultFile, ec);
    const auto time = std::filesystem::last_write_time(m_options.faultFile, ec);
    const std::string stamp =
        ec ? std::string()
           : std::to_string(size) + "@" + std::to_string(time.time_since_epoch().count());
    if (stamp == m_faultFileStamp)
        return;
    m_faultFileStamp = stamp;
    // A reread replaces all file faults, so a line deleted from the file stops applying.
    m_fileFaults.clear();
    std::ifstream in(m_options.faultFile);
    std::string line;
    while (std::getline(in, line)) {
        // Lines read "kind:switches", for example "chat:delay=2000" or "*:status=500"; trailing
        // spaces and CRs are trimmed, and blank lines and lines starting with '#' are skipped.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        const std::size_t colon = line.find(':');
        if (line.empty() || line[0] == '#')
            continue;
        std::optional<Fault> fault =
            colon == std::string::npos ? std::nullopt : ParseFault(line.substr(colon + 1));
        // A line with no colon or with invalid switches is reported and ignored; the other lines
        // still apply.
        if (!fault) {
            std::fprintf(stderr, "ludora-demo-server: %s: bad fault line \"%s\"\n",
                         m_options.faultFile.c_str(), line.c_str());
            continue;
        }
        // A later line for the same kind replaces an earlier one.
        m_fileFaults[line.substr(0, colon)] = *fault;
    }
}

std::optional<Fault> DemoServer::FaultFor(const std::string& kind) {
    std::lock_guard<std::mutex> lock(m_faultMutex);
    ReloadFaultFile();
    // The file is searched first, exact kind and then "*", before the faults set by SetFault; so a
    // "*" line in the file wins over a SetFault for the exact kind.
    for (const auto* faults : {&m_fileFaults, &m_faults}) {
        auto it = faults->find(kind);
        if (it == faults->end())
            it = faults->find("*");
        if (it != faults->end())
            return it->second;
    }
    return std::nullopt;
}

// Returns the status for the reply and changes `body` in place. The steps run in order: delay,
// drop, garbage, trickle, bad GBK, truncate, oversize; so garbage that is also truncated is
// halved, for example.
int DemoServer::Spoil(const std::string& kind, std::string& body, int* trickleMs) {
    std::optional<Fault> f = FaultFor(kind);
    if (!f)
        return 200;
    if (f->delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(f->delayMs));
    // The connection is shut down, so no reply reaches the client; the empty body and 200 only let
    // the handler return.
    if (f->drop) {
        ConnectionWatch::Drop();
        body.clear();
        return 200;
    }
    if (f->garbage) {
        thread_local std::mt19937 random(std::random_device{}());
        // Between 16 and 527 random bytes replace the body.
        body.resize(16 + random() % 512);
        for (char& c : body)
            c = static_cast<char>(random() & 0xFF);
    }
    if (trickleMs != nullptr)
        *trickleMs = f->trickleMs;
    // The undecodable bytes go right after the first '|', or at the start of a body that has none.
    if (f->invalidGbk) {
        std::size_t bar = body.find('|');
        body.insert(bar == std::string::npos ? 0 : bar + 1, "\x81\x7F\xFF\x80");
    }
    if (f->truncate)
        body.resize(body.size() / 2);
    // Pads the body to at least 1 MiB plus 4096 bytes: a 1000-byte body gains 1,051,672 'x' bytes,
    // for a total of 1,052,672, and a body already over 1 MiB still gains 4096.
    if (f->oversize)
        body.append((1 << 20) + 4096 - std::min<std::size_t>(body.size(), 1 << 20), 'x');
    // A fault without a status still gives 200.
    return f->status != 0 ? f->status : 200;
}

// A target that does not parse is answered without taking the lock, and a handler exception
// becomes a busy reply, logged with the request's subject. Replies are built in UTF-8 and
// converted to GBK on the way out.
std::string DemoServer::BettingReply(const std::string& target, const std::string& peer) {
    std::optional<BetRequest> request = ParseBetRequest(target);
    if (request)
        request->peer = peer;
    std::string reply;
    if (!request) {
        reply = "0|无效的请求";
    } else {
        std::lock_guard<std::mutex> lock(m_mutex);
        try {
            BettingService service(*m_store, *m_book, m_clock, &m_guards);
            reply = service.Handle(*request);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "ludora-demo-server: request %d failed: %s\n", request->subject,
                         e.what());
            reply = "0|服务器繁忙, 请稍后再试";
        }
    }
    return Utf8ToGbk(reply);
}

// Holds m_mutex across Handle, as the chat handler requires; an exception gives code 9.
std::string DemoServer::ChatReply(const std::string& body, const std::string& peer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    try {
        ChatService chat(*m_store, *m_book, m_clock, &m_guards);
        return chat.Handle(body, peer);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ludora-demo-server: chat failed: %s\n", e.what());
        return "{\"Code\":9,\"Message\":\"服务器繁忙\"}";
    }
}

void DemoServer::Routes() {
    // Every reply passes here, so that a fault switch can spoil exactly one kind of request.
    auto send = [this](httplib::Response& res, const std::string& kind, std::string body,
                       const char* type) {
        int trickleMs = 0;
        // Spoil works on the uncompressed body, so truncation and padding are measured in plain
        // bytes.
        res.status = Spoil(kind, body, &trickleMs);
        // Only bodies larger than compressAbove are compressed, and only for a client that offered
        // an encoding; if compression fails, the body is sent as it is.
        if (body.size() > m_options.compressAbove && tInflates != Inflates::kNo) {
            std::string packed = Compressed(body, tInflates);
            if (!packed.empty()) {
                res.set_header("Content-Encoding",
                               tInflates == Inflates::kGzip ? "gzip" : "deflate");
                body = std::move(packed);
            }
        }
        // Vary is set on every reply, compressed or not, since the body depends on the request's
        // Accept-Encoding.
        res.set_header("Vary", "Accept-Encoding");
        if (trickleMs <= 0 || body.empty()) {
            res.set_content(body, type);
            return;
        }
        // A slow link: the body goes out in pieces of a few bytes spread over the time.
        const auto pieces =
            static_cast<long long>((body.size() + kTricklePiece - 1) / kTricklePiece);
        const auto pause = std::chrono::microseconds(trickleMs * 1000LL / pieces);
        auto shared = std::make_shared<std::string>(std::move(body));
        // The body is shared with the provider, which the library may call after this lambda
        // returns; each call writes the next piece from `offset`.
        res.set_content_provider(
            shared->size(), type,
            [shared, pause](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(pause);
                return sink.write(shared->data() + offset,
                                  std::min(kTricklePiece, shared->size() - offset));
            });
    };
    // Links in generated pages and files name the configured address.
    auto host = [this] { return m_options.address; };

    auto betting = [this, send](const httplib::Request& req, httplib::Response& res) {
        std::optional<BetRequest> parsed = ParseBetRequest(req.target);
        // The fault kind is the request's subject number as text, so a fault can spoil one kind of
        // betting request; an unparsable target uses "betting".
        std::string kind = parsed ? std::to_string(parsed->subject) : "betting";
        send(res, kind, BettingReply(req.target, req.remote_addr), kTextGbk);
    };
    // Both spellings of the path reach the same handler.
    m_https->Get("/betengine/ZOReroro220.dll", betting);
    m_https->Get("/BetEngine/ZOReroro220.dll", betting);
    m_https->Post("/cms/cms_service.aspx", [this, send](const httplib::Request& req,
                                                        httplib::Response& res) {
        // The POST body has been read by the time the handler runs, so its deadline ends here.
        ConnectionWatch::Disarm();
        send(res, "chat", ChatReply(req.body, req.remote_addr), "application/json; charset=UTF-8");
    });
    m_https->Get("/pcupdate/version.txt",
                 [this, send, host](const httplib::Request&, httplib::Response& res) {
                     // The version line gives the published version, a display version, the
                     // installer link and a forced-upgrade flag of 0, in the order that its
                     // comment lines describe.
                     std::string text =
                         "; Ludora 客户端版本信息, 以分号开头的行是注释\r\n"
                         "; 版本号|显示版本|安装包|是否强制升级\r\n" +
                         m_options.publishedVersion + "|1.0.0.1|https://" + host() +
                         "/pcupdate/ludora-setup.exe|0\r\n"
                         "ludora.exe|Skin.zip\r\n";
                     send(res, "version", Utf8ToGbk(text), kTextGbk);
                 });
    m_https->Get("/pcupdate/config.txt",
                 [send, host](const httplib::Request&, httplib::Response& res) {
                     std::string text = "; 客户端配置\r\n  zdurl=https://" + host() +
                                        "/live/index.aspx?lang=cn\r\nnotice=1\r\n";
                     send(res, "config", Utf8ToGbk(text), kTextGbk);
                 });
    m_https->Get("/betengine/ProxyList.htm",
                 [this, send](const httplib::Request&, httplib::Response& res) {
                     send(res, "proxylist", m_options.proxyList, kTextGbk);
                 });
    m_https->Get("/pcupdate/hosts.txt",
                 [send, host](const httplib::Request&, httplib::Response& res) {
                     // The remote host list: Base64 of the host names with filler characters
                     // scattered in.
                     std::string encoded = Base64Encode(Utf8ToGbk(host() + "|localhost"));
                     std::string text;
                     static const char kFiller[] = "!@#$-";
                     // A filler character follows every third Base64 character and is picked by
                     // position: index 2 is followed by '#', 5 by '!', 8 by '$', 11 by '@' and 14
                     // by '-'.
                     for (std::size_t i = 0; i < encoded.size(); ++i) {
                         text.push_back(encoded[i]);
                         if (i % 3 == 2)
                             text.push_back(kFiller[i % 5]);
                     }
                     send(res, "hostlist", text, "text/plain");
                 });
    m_https->Get("/img/bcandroid.png",
                 [send, host](const httplib::Request&, httplib::Response& res) {
                     auto modules = QrModules("https://" + host() + "/app/android");
                     // If the link cannot be encoded as a QR code, the reply is an empty body
                     // marked as PNG.
                     send(res, "qr", modules ? QrPng(*modules, 8) : std::string(), "image/png");
                 });
    m_https->Get(
        "/live/index.aspx", [this, send](const httplib::Request& req, httplib::Response& res) {
            std::string user = req.get_param_value("username");
            std::string sign = req.get_param_value("sign");
            // A leading "QZQZ_" is stripped before the name is checked.
            std::string name = user.rfind("QZQZ_", 0) == 0 ? user.substr(5) : user;
            std::int64_t now = m_clock.Now();
            // The sign is the MD5 hex of the name, the local date as YYYYMMDD and a fixed suffix,
            // joined by '|', so a sign holds only on the day it was made.
            bool valid = !name.empty() &&
                         sign == Md5Hex(name + "|" + LocalText(now, "%Y%m%d") + "|ludora-live");
            std::string body =
                valid ? "<p>" + name + ", 欢迎进入走地投注。走地盘口将在赛事开始后开放。</p>"
                      : "<p>签名无效或已过期, 请从客户端重新进入。</p>";
            send(res, "page", Page("走地投注", body), kHtml);
        });
    struct Static {
        const char* path;
        const char* title;
        const char* body;
    };
    static const Static kPages[] = {
        {"/", "Ludora 体育", "<p>欢迎光临 Ludora 体育演示站点。</p>"},
        {"/FC/login.aspx", "财务中心", "<p>演示站点不处理真实资金。充值与提彩请联系在线客服。</p>"},
        {"/promotion/index.aspx", "优惠活动",
         "<p>周末串关加奖5%, 新会员注册送体验彩金1000元。</p>"},
        {"/news", "体育新闻", "<p>英超、西甲、NBA 最新战报每日更新。</p>"},
        {"/mobile.aspx", "手机投注", "<p>请使用手机扫描客户端中的二维码下载 APP。</p>"},
        {"/app/android", "安卓 APP", "<p>Ludora 安卓客户端 (演示)。</p>"},
    };
    for (const Static& page : kPages) {
        m_https->Get(page.path, [send, page](const httplib::Request&, httplib::Response& res) {
            send(res, "page", Page(page.title, page.body), kHtml);
        });
    }
    // The instructions page is shared by both ports and converted to GBK on each request, to match
    // its meta charset.
    auto instructions = [] {
        std::string html =
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
            "<title>玩法说明</title></head><body><h3>冠军与指数玩法说明</h3>"
            "<p>总冠军: 投注某一赛事的最终冠军, 赛季结束后按官方公布的冠军结算。</p>"
            "<p>股票指数: 投注指定交易日收盘时指数的涨跌幅度区间, 以交易所公布的收盘点位为准。</p>"
            "<p>每注投注金额为10元至999999元, 派彩 = 投注金额 × 赔率。</p></body></html>";
        return Utf8ToGbk(html);
    };
    m_https->Get("/instructions.asp",
                 [send, instructions](const httplib::Request&, httplib::Response& res) {
                     send(res, "instructions", instructions(), kHtmlGbk);
                 });
    // The plain port's replies pass through Spoil without a trickle time and without compression.
    auto plain = [this](const std::string& kind, std::string body, const char* type) {
        PlainHttpServer::Reply reply;
        reply.status = Spoil(kind, body);
        reply.type = type;
        reply.body = std::move(body);
        return reply;
    };
    m_http->Get("/instructions.asp",
                [plain, instructions] { return plain("instructions", instructions(), kHtmlGbk); });
    // The notice file declares gb2312 and is sent as GBK.
    m_http->Get("/ZurAzuze.xml", [plain, host] {
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<Notice>\r\n"
            "<LastSaveLocation>最新客户端下载: https://" +
            host() + "/pcupdate/ludora-setup.exe</LastSaveLocation>\r\n</Notice>\r\n";
        return plain("notice", Utf8ToGbk(xml), "text/xml; charset=GBK");
    });
}

}  // namespace ludora::demo
