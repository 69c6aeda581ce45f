// The keep-alive beat of the main window: request 1001 at once and then every two minutes;
// each reply reaches the window as a task completion with tag 5008.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "base/post.h"
#include "net/server_discovery.h"

namespace ludora {

inline constexpr std::int32_t kTagHeartbeat = 5008;

class Heartbeat {
public:
    // Gives the server host for a beat, searching for one if none is chosen yet (with the main
    // window owning whatever the search shows).
    using HostSource = std::function<std::u16string(WindowId owner)>;
    static constexpr std::chrono::milliseconds kInterval{120000};

    explicit Heartbeat(HostSource hosts = GetServerHost,
                       std::chrono::milliseconds interval = kInterval);
    ~Heartbeat();
    Heartbeat(const Heartbeat&) = delete;
    Heartbeat& operator=(const Heartbeat&) = delete;

    // Starts the thread; the first beat goes out at once.
    void Start(WindowId mainWindow);
    // Wakes the thread, which ends without another beat; returns once it has ended (after the
    // beat in progress, if one is: its search for a host is bounded by the time-outs).
    void Stop();

private:
    void Run(WindowId window);
    void Beat(WindowId window);

    HostSource m_hosts;
    std::chrono::milliseconds m_interval;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_signalled = false;  // the wake event, reset by the wait that sees it
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace ludora
