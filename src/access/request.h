// How windows talk to the server: a request value, run either under the wait indicator (the
// window goes on with the reply) or in the background (a handler hears of the reply later, on
// the user-interface thread, as long as the window still exists).
//
//     Reply reply = RunUnderWait(GetHWND(), ServerRequest(MarketListRequest(user, 0)));
//     if (auto reply = RunForReply(GetHWND(), ServerRequest(path))) { ... reply->Text() ... }
//     RunInBackground(GetHWND(), ServerRequest(path), [this](const Reply& r) { ... });
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/http_task.h"
#include "ui/ui_base.h"

namespace ludora {

struct Request {
    std::u16string path;  // a catalogue request, for instance
    std::u16string host;  // empty: the server that discovery finds for the window
    std::uint16_t port = 443;
    std::int32_t secure = 1;
    std::u16string verb = u"GET";
    std::u16string body;   // sent with a "POST"
    std::int32_t tag = 0;  // the task's tag, for code that still reads it
};

// A GET of `path` from the server over HTTPS.
Request ServerRequest(std::u16string path);

class Reply {
public:
    enum class Result {
        Completed = kWaitCompleted,
        Failed = kWaitFailed,
        Cancelled = kWaitCancelled
    };

    Reply(Result result, std::unique_ptr<HttpTask> task);
    Reply(Result result, const HttpTask& task);  // a task someone else keeps
    Reply(Reply&&) noexcept;
    Reply& operator=(Reply&&) noexcept;
    ~Reply();

    Result Outcome() const { return m_result; }
    bool Completed() const { return m_result == Result::Completed; }
    bool Failed() const { return m_result == Result::Failed; }
    bool Cancelled() const { return m_result == Result::Cancelled; }

    // The reply decoded from GBK (the server's replies), or from UTF-8 (the chat's).
    std::u16string Text() const { return m_task->ReplyText(); }
    std::u16string Utf8Text() const { return HttpTask::Utf8Text(m_task->Data()); }
    // Why it failed, in the words of the network layer.
    const std::u16string& Error() const { return m_task->ErrorText(); }
    std::int32_t Status() const { return m_task->Status(); }
    const HttpTask& Task() const { return *m_task; }

private:
    Result m_result;
    std::unique_ptr<HttpTask> m_owned;
    const HttpTask* m_task;
};

// Runs `request` on behalf of `owner` while the wait indicator shows over the active window,
// and returns how it ended.
Reply RunUnderWait(HWND owner, const Request& request);

// RunUnderWait for callers that go on only with a reply: a failure is told in a
// "网络连接失败" box over `owner`, a cancel ends quietly; either gives no reply.
std::optional<Reply> RunForReply(HWND owner, const Request& request);

// The "网络连接失败" box for a failed reply.
void ShowNetworkFailure(HWND owner, const Reply& reply);

// Starts `request` on behalf of `window` and returns at once. When it ends, `handler` runs on
// the user-interface thread with the reply, unless the window is gone by then: then nothing
// runs and the request is simply freed. The host is looked up first (discovery may wait).
using ReplyHandler = std::function<void(const Reply&)>;
void RunInBackground(HWND window, const Request& request, ReplyHandler handler);

}  // namespace ludora
