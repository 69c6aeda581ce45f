// A small HTTP proxy on a loopback address that records the request line of every request it
// carries: "CONNECT host:port HTTP/1.1" tunnels, plain requests forwarded to their origin.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ludora::test {

class RecordingProxy {
public:
    RecordingProxy();
    ~RecordingProxy();
    RecordingProxy(const RecordingProxy&) = delete;
    RecordingProxy& operator=(const RecordingProxy&) = delete;

    // "127.x.y.z:port", the form the proxy settings hold.
    std::string HostPort() const;
    std::vector<std::string> RequestLines() const;

private:
    void Accept();
    void Serve(int client);

    int m_listener = -1;
    std::string m_address;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
    std::vector<std::thread> m_workers;
};

}  // namespace ludora::test
