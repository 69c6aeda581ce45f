/*
 * Enforces a request deadline on connections served by worker threads. Each WorkerPool thread
 * holds a Slot from Join for its whole life. The static Arm, Rearm, Disarm and Drop reach that
 * slot through a thread-local record, so library callbacks on the worker need no handle. The Watch
 * thread wakes at least once a second, polls resting sockets for their next request, and shuts
 * down armed ones whose due time has passed. Every slot field is read and written under m_mutex.
 */
#include "server/connection_watch.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace ludora::demo {

namespace {

// The watch and slot of the calling worker thread.
struct Current {
    // Set by Join and cleared by Leave; on threads of no pool it stays empty, which makes the
    // static calls do nothing.
    ConnectionWatch* watch = nullptr;
    ConnectionWatch::Slot* slot = nullptr;
};
thread_local Current tCurrent;

// How often resting connections are looked at for the start of their next request.
constexpr std::chrono::milliseconds kRestingLook{50};

}  // namespace

// The thread is started by the last member initialiser, since m_thread is declared after the
// fields that Watch reads.
ConnectionWatch::ConnectionWatch(std::chrono::milliseconds deadline)
    : m_deadline(deadline), m_thread([this] { Watch(); }) {}

// The flag is set under the lock so that Watch, which checks it while holding the lock, cannot
// miss the wake-up.
ConnectionWatch::~ConnectionWatch() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ConnectionWatch::Arm(int fd) {
    if (tCurrent.watch)
        tCurrent.watch->Arm(tCurrent.slot, fd);
}

void ConnectionWatch::Rearm() {
    if (tCurrent.watch)
        tCurrent.watch->Rearm(tCurrent.slot);
}

void ConnectionWatch::Disarm() {
    if (tCurrent.watch)
        tCurrent.watch->Disarm(tCurrent.slot);
}

void ConnectionWatch::Drop() {
    if (tCurrent.watch == nullptr)
        return;
    // The lock keeps End from clearing the descriptor between the check and the shutdown.
    std::lock_guard<std::mutex> lock(tCurrent.watch->m_mutex);
    if (tCurrent.slot->fd >= 0)
        ::shutdown(tCurrent.slot->fd, SHUT_RDWR);
}

// Counts only closes for a missed deadline; resting connections closed after CloseResting are not
// included.
std::size_t ConnectionWatch::Closed() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

void ConnectionWatch::CloseResting() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closeResting = true;
    }
    m_wake.notify_all();
}

ConnectionWatch::Slot* ConnectionWatch::Join() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A list keeps each slot's address fixed while other workers join and leave.
    Slot* slot = &m_slots.emplace_back();
    tCurrent = {this, slot};
    return slot;
}

void ConnectionWatch::End(Slot* slot) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Forgetting the descriptor matters: once the library closes it, the same number may belong to
    // a new connection.
    slot->fd = -1;
    slot->armed = false;
    slot->resting = false;
}

void ConnectionWatch::Leave(Slot* slot) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_slots.remove_if([slot](const Slot& s) { return &s == slot; });
    tCurrent = {};
}

void ConnectionWatch::Arm(Slot* slot, int fd) {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    // A failed lookup stores peerSize 0, so CloseIfSame can then match only a peer whose address
    // also has size 0.
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0)
        size = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        slot->fd = fd;
        slot->peer = peer;
        slot->peerSize = size;
        slot->armed = true;
        slot->resting = false;
        slot->due = Clock::now() + m_deadline;
    }
    m_wake.notify_all();
}

void ConnectionWatch::Rearm(Slot* slot) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (slot->fd < 0)
            return;
        slot->armed = false;
        slot->resting = true;
    }
    m_wake.notify_all();
}

void ConnectionWatch::Disarm(Slot* slot) {
    std::lock_guard<std::mutex> lock(m_mutex);
    slot->armed = false;
    slot->resting = false;
}

bool ConnectionWatch::CloseIfSame(const Slot& slot) {
    // The socket is still the served connection's while its slot holds it; the peer check is
    // a second guard against closing someone else's.
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (getpeername(slot.fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0 &&
        size == slot.peerSize && std::memcmp(&peer, &slot.peer, size) == 0) {
        // Both directions: a worker blocked in a read or a handshake returns at once.
        ::shutdown(slot.fd, SHUT_RDWR);
        return true;
    }
    return false;
}

void ConnectionWatch::Watch() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        Clock::time_point now = Clock::now();
        Clock::time_point next = now + std::chrono::seconds(1);
        for (Slot& slot : m_slots) {
            if (slot.resting) {
                if (m_closeResting) {
                    slot.resting = false;
                    CloseIfSame(slot);
                    continue;
                }
                // The next request has begun (or the client has gone): its deadline starts.
                pollfd p{slot.fd, POLLIN, 0};
                // A zero timeout makes this a check rather than a wait; hang-up and error events
                // are reported even though only POLLIN is asked for, so a client that has gone
                // also starts a deadline.
                if (::poll(&p, 1, 0) > 0) {
                    slot.resting = false;
                    slot.armed = true;
                    slot.due = now + m_deadline;
                    next = std::min(next, slot.due);
                } else {
                    next = std::min(next, now + kRestingLook);
                }
                continue;
            }
            if (!slot.armed)
                continue;
            if (slot.due > now) {
                next = std::min(next, slot.due);
                continue;
            }
            // Cleared first, so an expired slot is closed at most once, whether or not CloseIfSame
            // succeeds.
            slot.armed = false;
            if (CloseIfSame(slot))
                ++m_closed;
        }
        // Woken early by Arm, Rearm, CloseResting or the destructor; otherwise it wakes at the
        // earliest due time, at most one second ahead.
        m_wake.wait_until(lock, next);
    }
}

WorkerPool::WorkerPool(ConnectionWatch& watch, std::size_t maxThreads)
    : m_watch(watch), m_maxThreads(std::max<std::size_t>(1, maxThreads)) {}

WorkerPool::~WorkerPool() {
    shutdown();
}

std::size_t WorkerPool::DefaultMaxThreads() {
    // hardware_concurrency may report 0, hence the floor of 1. Example: 2 cores give 32, which is
    // raised to 64; 8 cores give 128; 64 cores give 1024, which is cut to 512.
    std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(cores * 16, 64, 512);
}

void WorkerPool::enqueue(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(fn));
        // A thread is added only when queued jobs outnumber waiting threads, so the pool starts
        // empty and the first connection creates the first worker.
        if (m_jobs.size() > m_idle && m_threads.size() < m_maxThreads)
            m_threads.emplace_back([this] { Work(); });
    }
    m_ready.notify_one();
}

void WorkerPool::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        // The threads are moved out under the lock and joined after it is released, since each
        // worker needs the lock to finish.
        threads.swap(m_threads);
    }
    m_ready.notify_all();
    for (std::thread& t : threads)
        t.join();
}

void WorkerPool::Work() {
    ConnectionWatch::Slot* slot = m_watch.Join();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        ++m_idle;
        // After stopping, workers keep taking jobs until the queue is empty.
        m_ready.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
        --m_idle;
        if (m_jobs.empty())
            break;  // stopping, and every queued connection served
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
        m_watch.End(slot);
        lock.lock();
    }
    lock.unlock();
    m_watch.Leave(slot);
}

}  // namespace ludora::demo
