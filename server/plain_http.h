// The service's plain-HTTP port: a few small files handed out without TLS. GET only, one request
// per connection, a request head of at most a few kilobytes that must be in within the watch's
// deadline; connections are served by a pool that grows with demand, as on the HTTPS port.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "server/connection_watch.h"

namespace ludora::demo {

class PlainHttpServer {
public:
    struct Reply {
        int status = 200;
        std::string type;
        std::string body;
    };
    using Handler = std::function<Reply()>;

    // Longest request head taken; a longer one gets a 431.
    static constexpr std::size_t kMaxHead = 8 * 1024;

    PlainHttpServer(ConnectionWatch& watch, std::size_t maxThreads);
    ~PlainHttpServer();
    PlainHttpServer(const PlainHttpServer&) = delete;
    PlainHttpServer& operator=(const PlainHttpServer&) = delete;

    // Registers the file at `path` (queries are ignored). Before Listen only.
    void Get(const std::string& path, Handler handler);
    // Binds to `address`:`port` (0: any free port); the bound port, or -1.
    int Bind(const std::string& address, int port);
    // Accepts connections until Stop; the served ones finish before it returns.
    void Listen();
    void Stop();

private:
    void Serve(int fd);
    Reply Answer(const std::string& head);

    ConnectionWatch& m_watch;
    std::size_t m_maxThreads;
    std::map<std::string, Handler> m_files;
    int m_listening = -1;
    std::atomic<bool> m_stopping{false};
};

}  // namespace ludora::demo
