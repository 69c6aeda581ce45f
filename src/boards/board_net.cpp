/*
 * Points an HttpTask at the host held in UserContext as an HTTPS GET on port 443, then runs it
 * through RunAndWait and returns that call's code.
 */
#include "boards/board_net.h"

#include <utility>

#include "net/http_task.h"
#include "net/user_context.h"

namespace ludora {

std::u16string BoardServerHost(HWND) {
    return UserContext::Get().m_serverHost;
}

void AimAtServer(HttpTask& task, HWND owner, std::u16string path) {
    task.m_host = BoardServerHost(owner);
    task.m_path = std::move(path);
    task.m_verb = u"GET";
    task.m_port = 443;
    task.m_secure = 1;
}

int RunUnderWait(HttpTask& task) {
    return RunAndWait(task);
}

}  // namespace ludora
