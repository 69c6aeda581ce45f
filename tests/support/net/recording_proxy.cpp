/*
 * Runs an HTTP proxy on a loopback address for tests. The constructor binds and starts an acceptor
 * thread, which gives each client its own worker running Serve. Serve reads the request head and
 * records its first line. It then either tunnels a CONNECT or rewrites a plain request to origin
 * form, and copies bytes both ways with Pipe until a side closes or the proxy stops. The
 * destructor sets the stop flag and joins every thread; poll timeouts let the loops notice it.
 */
#include "net/recording_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "net/test_server.h"

namespace ludora::test {

namespace {

// Only numeric IPv4 addresses are accepted, with no name lookup; -1 on a bad address or a refused
// connection.
int ConnectTo(const std::string& host, int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1 ||
        connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // send may write part of the buffer, hence the loop; MSG_NOSIGNAL turns a closed peer into
        // an error return instead of SIGPIPE.
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies bytes both ways until either side closes.
void Pipe(int a, int b, const std::atomic<bool>& stop) {
    char buffer[16384];
    while (!stop) {
        pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
        // The 200 ms timeout lets the loop see the stop flag even when neither side sends.
        if (poll(fds, 2, 200) < 0) {
            return;
        }
        for (int i = 0; i < 2; ++i) {
            // Hang-up and error also call recv, which then returns 0 or -1 and ends the pipe.
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                ssize_t n = recv(fds[i].fd, buffer, sizeof buffer, 0);
                if (n <= 0 || !SendAll(fds[1 - i].fd, buffer, static_cast<std::size_t>(n))) {
                    return;
                }
            }
        }
    }
}

// "host:port" or "http://host:port/path" into host and port.
bool SplitAuthority(std::string authority, std::string& host, int& port) {
    if (authority.rfind("http://", 0) == 0) {
        authority = authority.substr(7);
        authority = authority.substr(0, authority.find('/'));
    }
    auto colon = authority.rfind(':');
    host = authority.substr(0, colon);
    port = colon == std::string::npos ? 80 : std::atoi(authority.c_str() + colon + 1);
    return !host.empty() && port > 0;
}

}  // namespace

RecordingProxy::RecordingProxy() {
    for (int attempt = 0; attempt < 20 && m_listener < 0; ++attempt) {
        std::string address = FreshLoopbackAddress();
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
        socklen_t length = sizeof addr;
        // Port 0 lets the kernel choose; getsockname reads back the port it chose.
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(fd, 16) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0) {
            m_listener = fd;
            m_address = address;
            m_port = ntohs(addr.sin_port);
        } else {
            close(fd);
        }
    }
    if (m_listener < 0) {
        throw std::runtime_error("proxy cannot bind");
    }
    m_acceptor = std::thread([this] { Accept(); });
}

RecordingProxy::~RecordingProxy() {
    m_stop = true;
    m_acceptor.join();
    for (std::thread& worker : m_workers) {
        worker.join();
    }
    close(m_listener);
}

std::string RecordingProxy::HostPort() const {
    return m_address + ":" + std::to_string(m_port);
}

std::vector<std::string> RecordingProxy::RequestLines() const {
    std::lock_guard guard(m_lock);
    return m_lines;
}

void RecordingProxy::Accept() {
    while (!m_stop) {
        pollfd fd{m_listener, POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0) {
            continue;
        }
        int client = accept(m_listener, nullptr, nullptr);
        if (client >= 0) {
            // Workers are joined only by the destructor, after the acceptor has stopped adding to
            // this list.
            m_workers.emplace_back([this, client] { Serve(client); });
        }
    }
}

void RecordingProxy::Serve(int client) {
    std::string head;
    char c;
    // One byte at a time so nothing past the blank line is consumed: for CONNECT, the client's
    // first tunnelled bytes stay in the socket for Pipe. The head is capped at 64 KiB.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        pollfd fd{client, POLLIN, 0};
        if (m_stop || poll(&fd, 1, 200) < 0) {
            break;
        }
        if ((fd.revents & POLLIN) == 0) {
            continue;
        }
        if (recv(client, &c, 1, 0) != 1) {
            break;
        }
        head += c;
    }
    std::string line = head.substr(0, head.find("\r\n"));
    {
        std::lock_guard guard(m_lock);
        // Recorded before forwarding, so requests that end in 502 appear too.
        m_lines.push_back(line);
    }
    auto sp1 = line.find(' ');
    auto sp2 = line.find(' ', sp1 + 1);
    std::string method = line.substr(0, sp1);
    std::string target = sp1 == std::string::npos ? "" : line.substr(sp1 + 1, sp2 - sp1 - 1);
    std::string host;
    int port = 0;
    int upstream = SplitAuthority(target, host, port) ? ConnectTo(host, port) : -1;
    if (upstream < 0) {
        const char reply[] = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
        SendAll(client, reply, sizeof reply - 1);
    } else {
        if (method == "CONNECT") {
            const char reply[] = "HTTP/1.1 200 Connection established\r\n\r\n";
            SendAll(client, reply, sizeof reply - 1);
        } else {
            // Forward the request as the origin expects it: a path, not an absolute address.
            std::string path = target.substr(7);
            path = path.find('/') == std::string::npos ? "/" : path.substr(path.find('/'));
            std::string forwarded =
                method + " " + path + line.substr(sp2) + head.substr(line.size());
            SendAll(upstream, forwarded.data(), forwarded.size());
        }
        Pipe(client, upstream, m_stop);
        close(upstream);
    }
    close(client);
}

}  // namespace ludora::test
