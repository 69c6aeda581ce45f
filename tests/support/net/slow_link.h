// A distant link on loopback: a TCP relay that passes every byte on after a set delay in each
// direction (a round trip costs twice the delay), and counts the connections and bytes it
// carried. The kernel here has no netem, so tests and benchmarks that care about round trips
// put this in front of a server.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ludora::test {

class SlowLink {
public:
    // Listens on `address`:`port` (0: any free port) and relays to `target`:`targetPort`.
    // Listening on the server's own address keeps its certificate valid for the client.
    SlowLink(const std::string& address, int port, const std::string& target, int targetPort,
             std::chrono::milliseconds oneWay);
    ~SlowLink();
    SlowLink(const SlowLink&) = delete;
    SlowLink& operator=(const SlowLink&) = delete;

    int Port() const { return m_port; }
    // Connections accepted so far, and those still open at both ends.
    std::size_t Connections() const { return m_connections; }
    std::size_t OpenConnections() const { return m_open; }
    // Bytes carried towards the server and back to the client.
    std::uint64_t BytesToServer() const { return m_toServer; }
    std::uint64_t BytesToClient() const { return m_toClient; }

private:
    struct Relay;
    void Accept();

    const std::chrono::milliseconds m_delay;
    std::string m_target;
    int m_targetPort = 0;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_connections{0};
    std::atomic<std::size_t> m_open{0};
    std::atomic<std::uint64_t> m_toServer{0};
    std::atomic<std::uint64_t> m_toClient{0};
    std::mutex m_lock;
    std::vector<std::shared_ptr<Relay>> m_relays;
    std::thread m_acceptor;
};

}  // namespace ludora::test
