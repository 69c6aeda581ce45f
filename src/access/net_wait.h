// The small modal window that runs one request while the asking window waits; the
// user-interface thread keeps running meanwhile.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "net/http_task.h"
#include "ui/window.h"

namespace ludora {

class CNetWait : public WindowImplBase {
public:
    // A wait with its own task, aimed at `host` and `path`; fill in more of GetTask() before
    // Run if needed.
    CNetWait(std::u16string_view host, std::u16string_view path, std::int32_t tag,
             std::int32_t secure, std::uint16_t port, std::u16string_view verb);
    // A wait for a task the caller keeps (the waiting requests of the net layer).
    explicit CNetWait(HttpTask& task);
    ~CNetWait() override;

    // Shows the window modally over the window that is active now (which is disabled while
    // it waits), starts the task and returns once it has ended: kWaitCompleted (6),
    // kWaitFailed (7) or kWaitCancelled (2).
    int Run();
    // Run, for callers that go on only with a reply: a failed request is told in a
    // "网络连接失败" box over `owner`, a cancelled one ends quietly. True when the reply came.
    bool RunForReply(HWND owner);

    // The reply text on 6, the error text on 7, the status where the caller needs it.
    HttpTask& GetTask() { return *m_task; }

    std::u16string GetSkinFile() override { return u"UINetWait.xml"; }
    LPCTSTR GetWindowClassName() const override { return u"CNetWait"; }
    void Notify(TNotifyUI& msg) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

    // The wait window stays up at least this long, so that a wait answered at once does not
    // just flicker: a request answered sooner waits out the rest. One that took longer ends
    // at once (over a distant link a pause after it would add the cost of another round trip
    // to every request).
    static constexpr UINT kPauseMs = 100;
    static constexpr UINT_PTR kPauseTimer = 1;

private:
    void Start();
    void End(int result);

    std::unique_ptr<HttpTask> m_owned;
    HttpTask* m_task;
    bool m_started = false;
    std::chrono::steady_clock::time_point m_shownAt;  // when the task started, the window up
    int m_result = -1;  // set once the wait is ending; only that close gets through
};

// Makes every waiting request (RunAndWait) of the user-interface thread run under CNetWait.
// Waits on other threads (the heartbeat's search) block their own thread as before. Call on
// the user-interface thread.
void InstallNetWait();
// True on the thread that called InstallNetWait.
bool IsUiThread();

}  // namespace ludora
