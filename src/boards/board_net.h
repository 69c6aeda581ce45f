// How the boards and their bet dialog reach the server: the host to ask and the modal wait
// for one request.
#pragma once

#include <string>

#include "ui/ui_base.h"

namespace ludora {

class HttpTask;

// The server host for a request made on behalf of `owner`.
std::u16string BoardServerHost(HWND owner);
// Aims `task` at the server (GET, HTTPS on 443) with `path`.
void AimAtServer(HttpTask& task, HWND owner, std::u16string path);
// Runs the task under the wait indicator: 6 completed, 7 failed, 2 cancelled.
int RunUnderWait(HttpTask& task);

}  // namespace ludora
