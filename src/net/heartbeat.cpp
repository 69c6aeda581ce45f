/*
 * Sends keep-alive beats from a thread of its own, which shares a State with the Heartbeat through
 * a shared_ptr so that Stop can let go of a thread still inside a beat. The thread waits on a
 * condition variable for the interval or a signal, marks itself beating, then builds and starts
 * one HTTPS GET. Stop sets stop under the lock, wakes the thread, and joins it if idle or detaches
 * it if beating.
 */
#include "net/heartbeat.h"

#include "net/http_task.h"
#include "net/request_catalogue.h"

namespace ludora {

Heartbeat::Heartbeat(HostSource hosts, std::chrono::milliseconds interval)
    : m_hosts(std::move(hosts)), m_interval(interval) {}

Heartbeat::~Heartbeat() {
    Stop();
}

void Heartbeat::Start(WindowId mainWindow) {
    // Stop first, so a second Start replaces the running thread rather than adding another.
    Stop();
    m_state = std::make_shared<State>();
    m_state->hosts = m_hosts;
    m_state->interval = m_interval;
    m_thread = std::thread([state = m_state, mainWindow] { Run(state, mainWindow); });
}

void Heartbeat::Stop() {
    if (!m_state) {
        return;
    }
    bool beating = false;
    {
        std::lock_guard lock(m_state->lock);
        m_state->stop = true;
        m_state->signalled = true;
        beating = m_state->beating;
    }
    m_state->wake.notify_all();
    if (m_thread.joinable()) {
        // Not beating: the thread is waiting or about to see the stop, so it ends at once.
        if (beating) {
            m_thread.detach();
        } else {
            m_thread.join();
        }
    }
    m_state.reset();
}

void Heartbeat::Run(const std::shared_ptr<State>& state, WindowId window) {
    for (;;) {
        {
            std::unique_lock lock(state->lock);
            state->beating = false;
            // A wait that times out leaves signalled false and still leads to a beat; only stop
            // ends the loop.
            state->wake.wait_for(lock, state->interval, [&] { return state->signalled; });
            state->signalled = false;
            if (state->stop) {
                return;
            }
            state->beating = true;
        }
        Beat(*state, window);
    }
}

void Heartbeat::Beat(State& state, WindowId window) {
    auto* task = new HttpTask(window, kTagHeartbeat);
    // A HostSource that is empty yields an empty host.
    task->m_host = state.hosts ? state.hosts(window) : std::u16string();
    task->m_secure = 1;
    task->m_port = 443;
    task->m_verb = u"GET";
    task->m_path = HeartbeatRequest();
    task->m_mayRepeat = !RequestChangesState(task->m_verb, task->m_path, u"");
    // A failed start has already reported itself to the window, which drops failed beats.
    task->Start();
}

}  // namespace ludora
