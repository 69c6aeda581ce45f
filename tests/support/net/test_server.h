// A local HTTP or HTTPS server on a loopback address of its own, with fault modes: status
// errors, oversize and short bodies, cut chunked bodies, stalls. It records what it received.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ludora::test {

class TestCa;

struct RecordedRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::string body;
    std::multimap<std::string, std::string> headers;  // names in lower case
    bool HasHeader(const std::string& lower_name) const { return headers.count(lower_name); }
    std::string Header(const std::string& lower_name) const;
};

// A loopback address nobody else in this test run uses: 127.x.y.z, chosen at random.
std::string FreshLoopbackAddress();

class TestServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    struct Options {
        bool tls = true;
        // 0: any free port. Discovery talks to port 443, so its tests ask for that.
        int port = 0;
        // Empty: a fresh loopback address.
        std::string address;
        // The authority that signs the server's certificate; null: the shared test CA.
        const TestCa* ca = nullptr;
        // Requests one connection may carry before the server closes it; 0: the library's
        // default (five).
        std::size_t keepAliveRequests = 0;
    };

    TestServer();
    explicit TestServer(Options options);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    const std::string& Address() const { return m_address; }
    int Port() const { return m_port; }

    // Replies at `path` (the path without query; "*" answers every path nobody else does).
    // Like any server of the HTTP library, it compresses text replies for a client that
    // offers to inflate them; the fault modes below send their bytes as they are.
    void Reply(const std::string& path, int status, std::string body);
    // Announces `declared` bytes, sends `sent` of them and closes the connection.
    void ShortBody(const std::string& path, std::size_t declared, std::size_t sent);
    // Sends `body` as chunks and closes without the final chunk.
    void CutChunked(const std::string& path, std::string body);
    // Sends the headers and `sent` bytes of a `declared`-byte body, then goes silent until the
    // server is stopped.
    void StallAfterHeaders(const std::string& path, std::size_t declared, std::size_t sent);
    // Reads the request and says nothing at all until the server is stopped.
    void StallBeforeHeaders(const std::string& path);
    void Handle(const std::string& path, Handler handler);

    std::vector<RecordedRequest> Requests() const;
    std::size_t RequestCount() const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::string m_address;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::condition_variable m_stopping;
    bool m_stopped = false;
    std::map<std::string, Handler> m_handlers;
    std::vector<RecordedRequest> m_requests;
};

}  // namespace ludora::test
