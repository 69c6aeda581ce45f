/*
 * Serves registered GET paths over plain HTTP/1.1, one request per connection. Bind opens the
 * listening socket. Listen accepts on that socket and queues each connection to a worker pool that
 * runs Serve. Serve reads the head, asks Answer for a Reply from the m_files handlers and writes
 * it out through Message. Stop may be called from another thread: it sets m_stopping and shuts the
 * listening socket so that Listen's loop ends, and the destructor calls it before closing the
 * socket.
 */
#include "server/plain_http.h"

#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <exception>
#include <thread>

namespace ludora::demo {

namespace {

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "Status";
    }
}

// Loops because send may write only part of the buffer. MSG_NOSIGNAL turns a vanished peer into a
// false return instead of a SIGPIPE, and a zero-byte send also ends with false, so the loop cannot
// repeat forever.
bool SendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Where the head ends (just past its empty line), or npos while it is incomplete.
std::size_t HeadEnd(const std::string& bytes) {
    std::size_t crlf = bytes.find("\r\n\r\n");
    std::size_t lf = bytes.find("\n\n");
    if (crlf == std::string::npos && lf == std::string::npos)
        return std::string::npos;
    // Bare LF line endings count as well as CRLF, and whichever blank line comes first wins; npos
    // exceeds any index, so an absent kind never wins. For "GET / HTTP/1.1\n\n" the LF pair is at
    // 14, giving 16.
    return crlf < lf ? crlf + 4 : lf + 2;
}

PlainHttpServer::Reply Plain(int status, const std::string& text) {
    return {status, "text/plain; charset=UTF-8", text + "\n"};
}

std::string Message(const PlainHttpServer::Reply& reply) {
    return "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) +
           "\r\nContent-Type: " + reply.type +
           "\r\nContent-Length: " + std::to_string(reply.body.size()) +
           (reply.status == 405 ? "\r\nAllow: GET" : "") + "\r\nConnection: close\r\n\r\n" +
           reply.body;
}

}  // namespace

PlainHttpServer::PlainHttpServer(ConnectionWatch& watch, std::size_t maxThreads)
    : m_watch(watch), m_maxThreads(maxThreads) {}

PlainHttpServer::~PlainHttpServer() {
    Stop();
    if (m_listening >= 0)
        ::close(m_listening);
}

void PlainHttpServer::Get(const std::string& path, Handler handler) {
    m_files[path] = std::move(handler);
}

// Each resolved address is tried until one both binds and listens. With port 0 the kernel picks
// the port, so the real number is read back with getsockname and getnameinfo in numeric form.
int PlainHttpServer::Bind(const std::string& address, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0)
        return -1;
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
        ::close(fd);
        return -1;
    }
    m_listening = fd;
    char service[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<sockaddr*>(&bound), size, nullptr, 0, service, sizeof service,
                    NI_NUMERICSERV) != 0)
        return -1;
    return std::stoi(service);
}

void PlainHttpServer::Listen() {
    if (m_listening < 0)
        return;
    WorkerPool pool(m_watch, m_maxThreads);
    while (!m_stopping) {
        int fd = ::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (m_stopping)
                break;
            // Exhausted descriptors or memory would make accept fail again at once; the short
            // sleep keeps the loop from spinning until they return, while other errors are retried
            // immediately.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        pool.enqueue([this, fd] { Serve(fd); });
    }
    pool.shutdown();  // every accepted connection is served first
}

void PlainHttpServer::Stop() {
    // exchange lets only the first call shut the socket down; the flag is set before the shutdown,
    // so when accept fails Listen already sees it and breaks.
    if (m_stopping.exchange(true))
        return;
    // Wakes the accept of Listen; the socket itself is closed with the object.
    if (m_listening >= 0)
        ::shutdown(m_listening, SHUT_RDWR);
}

void PlainHttpServer::Serve(int fd) {
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // The reply goes out within a while even to a client that stops reading.
    timeval sendLimit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    // From here the whole head is due within the deadline; past it the watch ends the
    // connection and the read below returns.
    ConnectionWatch::Arm(fd);
    std::string head;
    std::size_t end = std::string::npos;
    char buffer[2048];
    // Stops at the blank line, at end of stream or error, or once more than kMaxHead bytes have
    // arrived; one recv can overshoot the limit by up to 2048 bytes.
    while (end == std::string::npos && head.size() <= kMaxHead) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        head.append(buffer, static_cast<std::size_t>(n));
        end = HeadEnd(head);
    }
    ConnectionWatch::Disarm();
    // Once the end is found only the head's own length counts, so body bytes after a short head do
    // not make it too large. A head that neither ended nor grew too large, as when the peer closes
    // early, gets no reply.
    bool tooLarge = end == std::string::npos ? head.size() > kMaxHead : end > kMaxHead;
    if (tooLarge) {
        SendAll(fd, Message(Plain(431, "request head too large")));
    } else if (end != std::string::npos) {
        head.resize(end);
        Reply reply;
        try {
            reply = Answer(head);
        } catch (const std::exception&) {
            // A throwing handler becomes a 500 rather than ending the worker.
            reply = Plain(500, "the file could not be made");
        }
        SendAll(fd, Message(reply));
    }
    // Whatever the client sent past the head is read away before closing, for a short while,
    // so that the close does not reset the connection under a reply it has not read yet.
    ::shutdown(fd, SHUT_WR);
    // The drain lasts one second at most: each poll waits only for the time left, and a timeout,
    // end of stream or error stops it.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        if (::recv(fd, buffer, sizeof buffer, 0) <= 0)
            break;
    }
    ::close(fd);
}

PlainHttpServer::Reply PlainHttpServer::Answer(const std::string& head) {
    // Request line: method, target, version, separated by single spaces.
    std::string line = head.substr(0, head.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // For "GET /a HTTP/1.1", first is 3 and second is 6. A third space, a missing one or a version
    // not starting with HTTP/ gives 400; this is checked before the method, so a malformed line
    // never gets 405.
    std::size_t first = line.find(' ');
    std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (second == std::string::npos || line.find(' ', second + 1) != std::string::npos ||
        line.compare(second + 1, 5, "HTTP/") != 0)
        return Plain(400, "malformed request");
    std::string method = line.substr(0, first);
    std::string target = line.substr(first + 1, second - first - 1);
    if (method != "GET")
        return Plain(405, "only GET is served here");
    // An absolute target (as a proxy may send it) names the path after its host.
    if (target.rfind("http://", 0) == 0) {
        std::size_t slash = target.find('/', 7);
        target = slash == std::string::npos ? "/" : target.substr(slash);
    }
    // Query and fragment are cut off, and the rest must equal a registered path exactly.
    std::string path = target.substr(0, target.find_first_of("?#"));
    auto file = m_files.find(path);
    if (file == m_files.end())
        return Plain(404, "not found");
    return file->second();
}

}  // namespace ludora::demo
