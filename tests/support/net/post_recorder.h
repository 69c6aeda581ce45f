// Stands in for the UI layer's delivery of posted messages: records each completion of an
// HTTP task per window and keeps the task, so a test can read it and nothing leaks.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "base/post.h"
#include "net/http_task.h"

namespace ludora::test {

struct Delivery {
    WindowId target = 0;
    unsigned message = 0;
    std::uintptr_t wparam = 0;
    std::unique_ptr<HttpTask> task;
};

class PostRecorder {
public:
    // Installs the recorder as the process's post function and forgets earlier deliveries.
    static PostRecorder& Install();

    // A fresh window id that accepts posts until Close.
    WindowId OpenWindow();
    // Later posts to the window are refused (and their payloads freed by the poster).
    void Close(WindowId window);

    // Waits for the next delivery to `window`; an empty delivery after `limit`.
    Delivery Wait(WindowId window, std::chrono::seconds limit = std::chrono::seconds(90));
    // Deliveries to `window` so far, including those already taken by Wait.
    std::size_t Count(WindowId window);
    // Posts that were refused because the window was closed.
    std::size_t Refused();

private:
    static bool Deliver(WindowId target, PostedMessage&& msg);

    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::set<WindowId> m_open;
    WindowId m_next = 1000;
    std::vector<Delivery> m_waiting;
    std::vector<WindowId> m_all;
    std::size_t m_refused = 0;
};

}  // namespace ludora::test
