#include "access/request.h"

#include <utility>

#include "access/net_wait.h"
#include "base/post.h"
#include "net/request_catalogue.h"
#include "net/server_discovery.h"
#include "ui/message_box.h"

namespace ludora {

namespace {

void Aim(HttpTask& task, HWND owner, const Request& request) {
    task.m_host = request.host.empty() ? GetServerHost(IdFromHwnd(owner)) : request.host;
    task.m_path = request.path;
    task.m_port = request.port;
    task.m_secure = request.secure;
    task.m_verb = request.verb;
    if (!request.body.empty()) {
        task.SetBody(request.body);
    }
    // A request that changes something is never sent twice by the engine (see the catalogue).
    task.m_mayRepeat = !RequestChangesState(request.verb, request.path, request.body);
}

Reply::Result ResultOf(const HttpTask& task) {
    if (task.IsCancelled()) {
        return Reply::Result::Cancelled;
    }
    return task.IsComplete() ? Reply::Result::Completed : Reply::Result::Failed;
}

// A task whose completion is posted to its window, where it runs its handler: the post
// itself carries the task, so a window that is gone frees it unheard.
class BackgroundTask final : public HttpTask, public PostedCall {
public:
    BackgroundTask(WindowId window, std::int32_t tag, ReplyHandler handler)
        : HttpTask(window, tag), m_handler(std::move(handler)) {}

    void Run() override {
        const Reply reply(ResultOf(*this), *this);
        m_handler(reply);
    }

private:
    ReplyHandler m_handler;
};

}  // namespace

Request ServerRequest(std::u16string path) {
    Request request;
    request.path = std::move(path);
    return request;
}

Reply::Reply(Result result, std::unique_ptr<HttpTask> task)
    : m_result(result), m_owned(std::move(task)), m_task(m_owned.get()) {}
Reply::Reply(Result result, const HttpTask& task) : m_result(result), m_task(&task) {}
Reply::Reply(Reply&&) noexcept = default;
Reply& Reply::operator=(Reply&&) noexcept = default;
Reply::~Reply() = default;

Reply RunUnderWait(HWND owner, const Request& request) {
    auto task = std::make_unique<HttpTask>(WindowId{0}, request.tag);
    Aim(*task, owner, request);
    CNetWait wait(*task);
    const int result = wait.Run();
    return Reply(static_cast<Reply::Result>(result), std::move(task));
}

std::optional<Reply> RunForReply(HWND owner, const Request& request) {
    Reply reply = RunUnderWait(owner, request);
    if (reply.Failed()) {
        ShowNetworkFailure(owner, reply);
    }
    if (!reply.Completed()) {
        return std::nullopt;
    }
    return reply;
}

void ShowNetworkFailure(HWND owner, const Reply& reply) {
    MessageBox(owner, reply.Error(), u"网络连接失败", MB_OK | MB_ICONERROR);
}

void RunInBackground(HWND window, const Request& request, ReplyHandler handler) {
    auto task =
        std::make_unique<BackgroundTask>(IdFromHwnd(window), request.tag, std::move(handler));
    Aim(*task, window, request);
    // From here the task belongs to its completion (see HttpTask::Start).
    task.release()->Start();
}

}  // namespace ludora
