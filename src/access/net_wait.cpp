#include "access/net_wait.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "base/text.h"
#include "ui/message_box.h"

namespace ludora {

namespace {

std::thread::id g_uiThread;

}  // namespace

CNetWait::CNetWait(std::u16string_view host, std::u16string_view path, std::int32_t tag,
                   std::int32_t secure, std::uint16_t port, std::u16string_view verb)
    : m_owned(std::make_unique<HttpTask>(WindowId{0}, tag)), m_task(m_owned.get()) {
    m_task->m_host = host;
    m_task->m_path = path;
    m_task->m_secure = secure;
    m_task->m_port = port;
    m_task->m_verb = verb;
}

CNetWait::CNetWait(HttpTask& task) : m_task(&task) {}

CNetWait::~CNetWait() = default;

int CNetWait::Run() {
    WindowImplBase* active = GetActiveModalWindow();
    HWND owner = active != nullptr ? active->GetHWND() : nullptr;
    if (Create(owner, u"", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0) == nullptr) {
        std::fprintf(stderr, "ludora: the wait window is missing (%s); waiting without it\n",
                     Utf16ToUtf8(GetLastError()).c_str());
        return BlockingWait(*m_task);
    }
    CenterWindow();
    ShowModal();
    if (!m_started) {
        // Closed before it was ever initialised (the process is going down): the task never
        // ran, which is a failed wait, not a completed one.
        return kWaitFailed;
    }
    m_task->SetCompletionHandler(nullptr);
    return m_result;
}

bool CNetWait::RunForReply(HWND owner) {
    const int result = Run();
    if (result == kWaitFailed) {
        MessageBox(owner, m_task->ErrorText(), u"网络连接失败", MB_OK | MB_ICONERROR);
    }
    return result == kWaitCompleted;
}

void CNetWait::Start() {
    if (m_started) {
        return;
    }
    m_started = true;
    m_shownAt = std::chrono::steady_clock::now();
    WindowId self = IdFromHwnd(GetHWND());
    std::int32_t tag = m_task->Tag();
    // Runs on the engine's thread: it only posts, and names the window by its id, so a wait
    // window that is already gone is no harm.
    m_task->SetCompletionHandler([self, tag](HttpTask&) {
        PostMessage(HwndFromId(self), kMsgHttpTaskDone, static_cast<WPARAM>(tag), 0);
    });
    // A start that fails at once has already posted its completion.
    m_task->Start();
}

void CNetWait::End(int result) {
    if (m_result >= 0) {
        return;
    }
    m_result = result;
    Close(static_cast<UINT>(result));
}

void CNetWait::Notify(TNotifyUI& msg) {
    if (msg.sType == u"windowinit") {
        Start();
    } else if (msg.sType == u"click" && msg.pSender != nullptr &&
               msg.pSender->GetName() == u"btnCancel") {
        if (!m_task->IsCancelled()) {
            m_task->Cancel();  // the wait ends when the completion arrives
        }
    }
    WindowImplBase::Notify(msg);
}

LRESULT CNetWait::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
    bHandled = false;
    switch (uMsg) {
        case kMsgHttpTaskDone:
            bHandled = true;
            if (m_task->IsCancelled()) {
                End(kWaitCancelled);
            } else if (m_task->IsComplete()) {
                const auto up = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - m_shownAt);
                if (up.count() >= static_cast<long long>(kPauseMs)) {
                    End(kWaitCompleted);
                } else {
                    SetTimer(GetHWND(), kPauseTimer,
                             kPauseMs - static_cast<UINT>(std::max<long long>(0, up.count())));
                }
            } else {
                End(kWaitFailed);
            }
            break;
        case WM_TIMER:
            if (wParam == kPauseTimer) {
                bHandled = true;
                KillTimer(GetHWND(), kPauseTimer);
                End(kWaitCompleted);
            }
            break;
        case WM_CLOSE:
            // Escape, Enter and the close box do not end a wait: only the task's end does.
            if (m_result < 0 || wParam != static_cast<WPARAM>(m_result)) {
                bHandled = true;
            }
            break;
        default:
            break;
    }
    return 0;
}

bool IsUiThread() {
    return std::this_thread::get_id() == g_uiThread;
}

void InstallNetWait() {
    g_uiThread = std::this_thread::get_id();
    SetTaskWaiter([](HttpTask& task) {
        if (std::this_thread::get_id() != g_uiThread) {
            return BlockingWait(task);
        }
        CNetWait wait(task);
        return wait.Run();
    });
}

}  // namespace ludora
