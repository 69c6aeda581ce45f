#include "boards/board_net.h"

#include <utility>

#include "access/net_wait.h"
#include "net/http_task.h"
#include "net/server_discovery.h"

namespace ludora {

std::u16string BoardServerHost(HWND owner) {
    return GetServerHost(IdFromHwnd(owner));
}

void AimAtServer(HttpTask& task, HWND owner, std::u16string path) {
    task.m_host = BoardServerHost(owner);
    task.m_path = std::move(path);
    task.m_verb = u"GET";
    task.m_port = 443;
    task.m_secure = 1;
}

int RunUnderWait(HttpTask& task) {
    CNetWait wait(task);
    return wait.Run();
}

}  // namespace ludora
