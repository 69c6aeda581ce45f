/*
 * Collects posted messages in place of the UI layer: Install points the process's post function at
 * the static Deliver, which files each accepted message under its window, and Wait hands them out
 * to the test thread. One mutex guards all state, and a condition variable wakes waiters when a
 * delivery arrives.
 */
#include "net/post_recorder.h"

#include <algorithm>

namespace ludora::test {

namespace {
PostRecorder* g_recorder = nullptr;
}

PostRecorder& PostRecorder::Install() {
    // A single recorder lives for the whole process; window ids and open windows carry over
    // between Install calls, and only deliveries and the refusal count are reset.
    static PostRecorder recorder;
    {
        std::lock_guard guard(recorder.m_lock);
        recorder.m_waiting.clear();
        recorder.m_all.clear();
        recorder.m_refused = 0;
    }
    // Deliver is a plain function pointer with no context, so it reaches the recorder through this
    // global.
    g_recorder = &recorder;
    SetPostFunction(&PostRecorder::Deliver);
    return recorder;
}

WindowId PostRecorder::OpenWindow() {
    std::lock_guard guard(m_lock);
    WindowId id = ++m_next;
    m_open.insert(id);
    return id;
}

void PostRecorder::Close(WindowId window) {
    std::lock_guard guard(m_lock);
    m_open.erase(window);
}

bool PostRecorder::Deliver(WindowId target, PostedMessage&& msg) {
    PostRecorder& self = *g_recorder;
    std::lock_guard guard(self.m_lock);
    if (self.m_open.count(target) == 0) {
        ++self.m_refused;
        return false;  // `msg` frees its payload
    }
    Delivery delivery;
    delivery.target = target;
    delivery.message = msg.message;
    delivery.wparam = msg.wparam;
    if (msg.payload) {
        // Ownership of the payload moves into the delivery, typed as an HttpTask.
        delivery.task.reset(static_cast<HttpTask*>(msg.payload.release()));
    }
    self.m_waiting.push_back(std::move(delivery));
    self.m_all.push_back(target);
    self.m_arrived.notify_all();
    return true;
}

Delivery PostRecorder::Wait(WindowId window, std::chrono::seconds limit) {
    std::unique_lock guard(m_lock);
    auto match = [&] {
        return std::find_if(m_waiting.begin(), m_waiting.end(),
                            [&](const Delivery& d) { return d.target == window; });
    };
    if (!m_arrived.wait_for(guard, limit, [&] { return match() != m_waiting.end(); })) {
        return {};
    }
    auto it = match();
    Delivery delivery = std::move(*it);
    m_waiting.erase(it);
    return delivery;
}

std::size_t PostRecorder::Count(WindowId window) {
    std::lock_guard guard(m_lock);
    return static_cast<std::size_t>(std::count(m_all.begin(), m_all.end(), window));
}

std::size_t PostRecorder::Refused() {
    std::lock_guard guard(m_lock);
    return m_refused;
}

}  // namespace ludora::test
