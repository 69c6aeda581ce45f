/*
 * Runs an HTTP or HTTPS server on its own thread at a random loopback address, sending every GET,
 * POST, PUT and DELETE through one dispatcher. The dispatcher records the request, then picks a
 * handler by exact path, then by "*", and otherwise answers 404. Handlers, the request log and the
 * stop flag share m_lock. The stalling handlers wait on m_stopping under that lock, and the
 * destructor wakes them before it stops the server.
 */
#include "net/test_server.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <stdexcept>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "net/test_ca.h"

namespace ludora::test {

// Gives a value stored under the name, or an empty string when there is none, so an absent header
// and an empty one look alike here.
std::string RecordedRequest::Header(const std::string& lower_name) const {
    auto it = headers.find(lower_name);
    return it == headers.end() ? std::string() : it->second;
}

// Each octet runs from 2 to 250, e.g. 127.37.4.199. `used` keeps every address handed out so far,
// so a repeat draw is retried and no two calls in the process get the same address. The static
// mutex serialises callers on several threads.
std::string FreshLoopbackAddress() {
    static std::mutex lock;
    static std::set<std::string> used;
    static std::mt19937 random(std::random_device{}());
    std::lock_guard guard(lock);
    for (;;) {
        std::uniform_int_distribution<int> octet(2, 250);
        std::string address = "127." + std::to_string(octet(random)) + "." +
                              std::to_string(octet(random)) + "." + std::to_string(octet(random));
        if (used.insert(address).second) {
            return address;
        }
    }
}

namespace {

// The fault modes send their bytes exactly as scripted: a type the library does not compress
// even when the client offers to inflate.
constexpr const char* kAsSent = "application/octet-stream";

// The certificate is issued for this very address, so each retry on a new address gets a
// certificate of its own.
std::unique_ptr<httplib::Server> MakeTlsServer(const TestCa& ca, const std::string& address) {
    ServerIdentity id = ca.Issue(address);
    auto server = std::make_unique<httplib::SSLServer>(id.cert.get(), id.key.get());
    // The library sets no TCP_NODELAY on accepted connections; without it the reply's
    // second record waits for the client's delayed acknowledgement (40 ms).
    SSL_CTX_set_info_callback(server->ssl_context(), [](const SSL* ssl, int where, int) {
        if ((where & SSL_CB_HANDSHAKE_START) != 0) {
            int on = 1;
            setsockopt(SSL_get_fd(ssl), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        }
    });
    return server;
}

}  // namespace

TestServer::TestServer() : TestServer(Options{}) {}

TestServer::TestServer(Options options) {
    const TestCa* ca = nullptr;
    if (options.tls) {
        ca = options.ca ? options.ca : &SharedTestCa();
        // Ensure SSL_CERT_FILE names the shared authority even when another one signs.
        SharedTestCa();
    }
    // With no address given, each try draws a fresh one, so a taken address or port just moves on
    // to the next. A fixed address stops at its first refusal. Either way, if nothing bound, the
    // constructor throws below.
    for (int attempt = 0; attempt < 20 && !m_server; ++attempt) {
        std::string address = options.address.empty() ? FreshLoopbackAddress() : options.address;
        std::unique_ptr<httplib::Server> server =
            ca != nullptr ? MakeTlsServer(*ca, address) : std::make_unique<httplib::Server>();
        int port = options.port;
        // bind_to_any_port returns the chosen port, or a value of zero or less on failure, and the
        // result is kept in `port`. Otherwise the exact port, such as 443, must be free.
        bool bound = port == 0 ? (port = server->bind_to_any_port(address)) > 0
                               : server->bind_to_port(address, port);
        if (bound) {
            m_server = std::move(server);
            m_address = address;
            m_port = port;
        } else if (!options.address.empty()) {
            break;
        }
    }
    if (!m_server) {
        throw std::runtime_error("test server cannot bind");
    }
    auto dispatch = [this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest record;
        record.method = req.method;
        record.target = req.target;
        record.body = req.body;
        for (const auto& [name, value] : req.headers) {
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            record.headers.emplace(lower, value);
        }
        // The handler is copied out under the lock and run after the lock is released. The
        // stalling handlers lock m_lock themselves, which a thread already holding this
        // non-recursive mutex could not do.
        Handler handler;
        {
            std::lock_guard guard(m_lock);
            m_requests.push_back(std::move(record));
            auto it = m_handlers.find(req.path);
            if (it == m_handlers.end()) {
                it = m_handlers.find("*");
            }
            if (it != m_handlers.end()) {
                handler = it->second;
            }
        }
        if (handler) {
            handler(req, res);
        } else {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        }
    };
    m_server->Get(".*", dispatch);
    m_server->Post(".*", dispatch);
    m_server->Put(".*", dispatch);
    m_server->Delete(".*", dispatch);
    m_server->set_tcp_nodelay(true);
    if (options.keepAliveRequests != 0) {
        m_server->set_keep_alive_max_count(options.keepAliveRequests);
    }
    // The constructor returns only after the listening thread reports running, so the server is
    // running by the time a test sends its first request.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Waiters are woken before stop(), so stalled handlers give up at once instead of after their 120
// s, which would otherwise hold up the join.
TestServer::~TestServer() {
    {
        std::lock_guard guard(m_lock);
        m_stopped = true;
    }
    m_stopping.notify_all();
    m_server->stop();
    m_thread.join();
}

void TestServer::Handle(const std::string& path, Handler handler) {
    std::lock_guard guard(m_lock);
    m_handlers[path] = std::move(handler);
}

void TestServer::Reply(const std::string& path, int status, std::string body) {
    Handle(path, [status, body](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_content(body, "text/plain");
    });
}

// The provider gets the offset reached so far. With declared 100 and sent 40, the first call
// writes 40 bytes; the second, at offset 40, returns false. So 40 of the 100 announced bytes
// arrive.
void TestServer::ShortBody(const std::string& path, std::size_t declared, std::size_t sent) {
    Handle(path, [declared, sent](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(declared, kAsSent,
                                 [sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset < sent) {
                                         std::string part(sent - offset, 'x');
                                         sink.write(part.data(), part.size());
                                         return true;
                                     }
                                     return false;  // cut the connection short
                                 });
    });
}

// For a non-empty body the second call has a nonzero offset and returns false, so the closing
// zero-length chunk is never sent.
void TestServer::CutChunked(const std::string& path, std::string body) {
    Handle(path, [body](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(kAsSent,
                                         [body](std::size_t offset, httplib::DataSink& sink) {
                                             if (offset == 0) {
                                                 sink.write(body.data(), body.size());
                                                 return true;
                                             }
                                             return false;  // no final chunk
                                         });
    });
}

void TestServer::StallAfterHeaders(const std::string& path, std::size_t declared,
                                   std::size_t sent) {
    Handle(path, [this, declared, sent](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(
            declared, kAsSent,
            [this, sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                if (offset == 0 && sent > 0) {
                    std::string part(sent, 'x');
                    sink.write(part.data(), part.size());
                    return true;
                }
                // wait_for releases m_lock while asleep, so other requests and Handle calls go on.
                // The wait ends when the destructor sets m_stopped or after 120 s, and returning
                // false then drops the connection.
                std::unique_lock guard(m_lock);
                m_stopping.wait_for(guard, std::chrono::seconds(120), [this] { return m_stopped; });
                return false;
            });
    });
}

void TestServer::StallBeforeHeaders(const std::string& path) {
    Handle(path, [this](const httplib::Request&, httplib::Response& res) {
        std::unique_lock guard(m_lock);
        m_stopping.wait_for(guard, std::chrono::seconds(120), [this] { return m_stopped; });
        res.status = 200;
    });
}

std::vector<RecordedRequest> TestServer::Requests() const {
    std::lock_guard guard(m_lock);
    return m_requests;
}

std::size_t TestServer::RequestCount() const {
    std::lock_guard guard(m_lock);
    return m_requests.size();
}

}  // namespace ludora::test
