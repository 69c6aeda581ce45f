// The keep-alive beat of the main window: request 1001 at once and then every two minutes;
// each reply reaches the window as a task completion with tag 5008.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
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
    // window owning whatever the search shows). It may still be called after Stop has
    // returned (see there), so it must not refer to anything shorter-lived than itself.
    using HostSource = std::function<std::u16string(WindowId owner)>;
    static constexpr std::chrono::milliseconds kInterval{120000};

    explicit Heartbeat(HostSource hosts = GetServerHost,
                       std::chrono::milliseconds interval = kInterval);
    ~Heartbeat();
    Heartbeat(const Heartbeat&) = delete;
    Heartbeat& operator=(const Heartbeat&) = delete;

    // Starts the thread; the first beat goes out at once.
    void Start(WindowId mainWindow);
    // Ends the beating and returns at once. A waiting thread ends at once too; a beat in
    // progress (whose search for a host can take minutes) is finished by the thread on its own,
    // which then ends without another beat. It reaches the window only by posting, and a post
    // to a window that is gone is dropped.
    void Stop();

private:
    // What the thread needs; shared with it, so that it can outlive this object.
    struct State {
        HostSource hosts;
        std::chrono::milliseconds interval;
        std::mutex lock;
        std::condition_variable wake;
        bool signalled = true;  // the wake event, reset by the wait that sees it; set so the
                                // first beat goes out at once
        bool stop = false;
        bool beating = false;
    };

    static void Run(const std::shared_ptr<State>& state, WindowId window);
    static void Beat(State& state, WindowId window);

    HostSource m_hosts;
    std::chrono::milliseconds m_interval;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

}  // namespace ludora
