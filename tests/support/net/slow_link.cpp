/*
 * Relays TCP connections with a fixed delay in each direction. The acceptor connects every client
 * to the target and builds a Relay, whose four threads read and write each direction
 * independently. Every chunk read is queued with its due time and sent when that time comes, so
 * the delay does not add up across chunks. Relays stay in m_relays until the destructor stops
 * them, which keeps alive the raw pointers their threads hold. Atomic counters track connections
 * and bytes.
 */
#include "net/slow_link.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <stdexcept>

namespace ludora::test {

namespace {

sockaddr_in Address(const std::string& address, int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
    return addr;
}

void NoDelay(int fd) {
    int on = 1;
    // Without this, Nagle's algorithm could hold back small writes and add waiting on top of the
    // chosen delay.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

// One connection: the client's socket, the server's, and a direction each way. A direction's
// reader stamps what it reads with the time it is due at the far end; its writer sends it then.
// An end of stream travels the same way and becomes a half close.
struct SlowLink::Relay {
    struct Direction {
        int from = -1;
        int to = -1;
        std::atomic<std::uint64_t>* bytes = nullptr;
        std::mutex lock;
        std::condition_variable ready;
        // Empty data: the end of the stream.
        std::deque<std::pair<std::chrono::steady_clock::time_point, std::string>> queue;
        bool stop = false;
        std::thread reader;
        std::thread writer;
    };
    int client = -1;
    int server = -1;
    Direction up;    // client to server
    Direction down;  // server to client
    std::atomic<int> ended{0};

    void Read(Direction& d, std::chrono::milliseconds delay) {
        char buffer[16384];
        for (;;) {
            // A return of 0 and an error both queue empty data, which the writer treats as end of
            // stream.
            const ssize_t got = recv(d.from, buffer, sizeof buffer, 0);
            std::lock_guard guard(d.lock);
            // Example: with a 50 ms delay, chunks read at 0 and 10 ms are due at 50 and 60 ms, not
            // 50 and 110.
            d.queue.emplace_back(
                std::chrono::steady_clock::now() + delay,
                got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string());
            d.ready.notify_all();
            if (got <= 0) {
                return;
            }
        }
    }

    void Write(Direction& d) {
        std::unique_lock guard(d.lock);
        for (;;) {
            // A stop request ends the writer at once, dropping anything still queued.
            d.ready.wait(guard, [&] { return d.stop || !d.queue.empty(); });
            if (d.stop) {
                return;
            }
            const auto due = d.queue.front().first;
            // wait_until returns true only when stop was set before the due time.
            if (d.ready.wait_until(guard, due, [&] { return d.stop; })) {
                return;
            }
            std::string data = std::move(d.queue.front().second);
            d.queue.pop_front();
            // The lock is released during send so the reader can keep queuing while a slow write
            // blocks.
            guard.unlock();
            const bool end = data.empty();
            const bool sent = end || send(d.to, data.data(), data.size(), MSG_NOSIGNAL) ==
                                         static_cast<ssize_t>(data.size());
            *d.bytes += data.size();
            if (end || !sent) {
                // The far side closed (or cannot take more): pass the close on; a broken
                // write also ends the reading side of this direction.
                shutdown(d.to, SHUT_WR);
                if (!sent) {
                    shutdown(d.from, SHUT_RD);
                }
                return;
            }
            guard.lock();
        }
    }

    void Stop() {
        // Shutting both sockets down wakes readers blocked in recv, so the joins below finish.
        shutdown(client, SHUT_RDWR);
        shutdown(server, SHUT_RDWR);
        for (Direction* d : {&up, &down}) {
            std::lock_guard guard(d->lock);
            d->stop = true;
            d->ready.notify_all();
        }
        for (Direction* d : {&up, &down}) {
            d->reader.join();
            d->writer.join();
        }
        close(client);
        close(server);
    }
};

SlowLink::SlowLink(const std::string& address, int port, const std::string& target, int targetPort,
                   std::chrono::milliseconds oneWay)
    : m_delay(oneWay), m_target(target), m_targetPort(targetPort) {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    // SO_REUSEADDR lets a new link bind the address again soon after an earlier one closed.
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr = Address(address, port);
    socklen_t size = sizeof addr;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(m_listener, SOMAXCONN) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
        close(m_listener);
        throw std::runtime_error("slow link cannot listen on " + address);
    }
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread([this] { Accept(); });
}

SlowLink::~SlowLink() {
    m_stop = true;
    // Shutting the listener down makes the blocked accept4 fail, so the acceptor sees m_stop and
    // returns.
    shutdown(m_listener, SHUT_RDWR);
    m_acceptor.join();
    close(m_listener);
    std::lock_guard guard(m_lock);
    for (auto& relay : m_relays) {
        relay->Stop();
    }
}

void SlowLink::Accept() {
    while (!m_stop) {
        const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (m_stop) {
                return;
            }
            continue;
        }
        const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr = Address(m_target, m_targetPort);
        // A client whose target cannot be reached is dropped without being counted.
        if (connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(server);
            close(client);
            continue;
        }
        NoDelay(client);
        NoDelay(server);
        ++m_connections;
        ++m_open;
        auto relay = std::make_shared<Relay>();
        relay->client = client;
        relay->server = server;
        relay->up.from = client;
        relay->up.to = server;
        relay->up.bytes = &m_toServer;
        relay->down.from = server;
        relay->down.to = client;
        relay->down.bytes = &m_toClient;
        for (Relay::Direction* d : {&relay->up, &relay->down}) {
            // Threads get a raw relay pointer; the shared_ptr kept in m_relays holds the relay
            // alive until the destructor has joined them.
            d->reader = std::thread([this, r = relay.get(), d] { r->Read(*d, m_delay); });
            d->writer = std::thread([this, r = relay.get(), d] {
                r->Write(*d);
                // Both directions closed: the connection is over at both ends.
                if (++r->ended == 2) {
                    // Each writer counts once when it finishes; the second one marks the
                    // connection as closed at both ends.
                    --m_open;
                }
            });
        }
        std::lock_guard guard(m_lock);
        m_relays.push_back(std::move(relay));
    }
}

}  // namespace ludora::test
