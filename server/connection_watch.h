// The service's connections: a pool of worker threads that grows with demand up to a limit,
// and a watch that closes a connection whose client has not sent a whole request within a
// deadline, so that slow clients cannot keep the workers from everyone else. A kept
// connection rests between requests (the HTTP library ends it after its idle limit); the
// deadline of the next request starts with its first byte.
#pragma once

#include <httplib.h>
#include <netinet/in.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace ludora::demo {

class ConnectionWatch {
public:
    using Clock = std::chrono::steady_clock;

    explicit ConnectionWatch(std::chrono::milliseconds deadline);
    ~ConnectionWatch();
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;

    // What the connection served by the calling worker thread is waiting for. Threads that are
    // no worker of a pool using a watch are left alone.
    // A connection starts on socket `fd`: its first request is due within the deadline.
    static void Arm(int fd);
    // A reply is out: the connection rests until the next request's first byte, from which
    // that request is due within the deadline.
    static void Rearm();
    // The whole request is in; the handler may take its time.
    static void Disarm();
    // Closes the connection served by the calling worker thread at once, with no reply.
    static void Drop();

    // Connections closed so far because their request did not arrive in time.
    std::size_t Closed();
    // From now on resting connections are closed at once (the service is stopping; requests
    // under way are still answered).
    void CloseResting();

    // Each worker thread holds one slot while it lives; End forgets the served connection.
    struct Slot {
        int fd = -1;
        bool armed = false;
        bool resting = false;
        Clock::time_point due;
        sockaddr_storage peer{};
        socklen_t peerSize = 0;
    };
    Slot* Join();
    void End(Slot* slot);
    void Leave(Slot* slot);

private:
    void Watch();
    void Arm(Slot* slot, int fd);
    void Rearm(Slot* slot);
    void Disarm(Slot* slot);
    // Closes the slot's connection both ways if the socket is still that connection's.
    static bool CloseIfSame(const Slot& slot);

    std::chrono::milliseconds m_deadline;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_closeResting = false;
    std::size_t m_closed = 0;
    std::list<Slot> m_slots;
    std::thread m_thread;
};

// The workers of one port: starts with a few threads and adds one whenever a connection would
// otherwise wait, up to `maxThreads`; connections beyond wait in the queue.
class WorkerPool : public httplib::TaskQueue {
public:
    WorkerPool(ConnectionWatch& watch, std::size_t maxThreads);
    ~WorkerPool() override;

    void enqueue(std::function<void()> fn) override;
    void shutdown() override;

    // Threads sized for the machine: most of a worker's time is spent waiting on its client.
    static std::size_t DefaultMaxThreads();

private:
    void Work();

    ConnectionWatch& m_watch;
    std::size_t m_maxThreads;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    bool m_stopping = false;
};

}  // namespace ludora::demo
