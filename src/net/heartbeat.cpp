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
    Stop();
    {
        std::lock_guard lock(m_lock);
        m_stop = false;
        m_signalled = true;  // so the first beat goes out at once
    }
    m_thread = std::thread([this, mainWindow] { Run(mainWindow); });
}

void Heartbeat::Stop() {
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
        m_signalled = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void Heartbeat::Run(WindowId window) {
    for (;;) {
        {
            std::unique_lock lock(m_lock);
            m_wake.wait_for(lock, m_interval, [this] { return m_signalled; });
            m_signalled = false;
            if (m_stop) {
                return;
            }
        }
        Beat(window);
    }
}

void Heartbeat::Beat(WindowId window) {
    auto* task = new HttpTask(window, kTagHeartbeat);
    task->m_host = m_hosts ? m_hosts(window) : std::u16string();
    task->m_secure = 1;
    task->m_port = 443;
    task->m_verb = u"GET";
    task->m_path = HeartbeatRequest();
    // A failed start has already reported itself to the window, which drops failed beats.
    task->Start();
}

}  // namespace ludora
