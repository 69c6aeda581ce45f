#include "app/ludora_app.h"

#include <cstdlib>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "access/net_wait.h"
#include "access/proxy_dialog.h"
#include "app/login_dialog.h"
#include "app/main_window.h"
#include "app/platform.h"
#include "base/file_util.h"
#include "base/process.h"
#include "base/rename_command.h"
#include "base/text.h"
#include "messages/private_message_dlg.h"
#include "net/server_discovery.h"
#include "net/update_check.h"
#include "net/user_context.h"
#include "ui/message_box.h"

namespace ludora {

namespace {

// The message comes from the library or from us, in UTF-8; anything else shows as replacement
// characters rather than not at all.
void ShowFatalBox(std::u16string_view what) {
    MessageBox(nullptr, what, kFatalCaption, MB_OK);
}

}  // namespace

CLudoraApp::Windows CLudoraApp::SystemWindows() {
    Windows windows;
    windows.login = [](std::int32_t& privateMessages) {
        CLoginDlg dlg;
        const int code = static_cast<int>(RunDialog(dlg, nullptr, u"登陆"));
        privateMessages = dlg.m_privateMessageFlag;
        return code;
    };
    // Between a login that asks for it and the main window, without a parent.
    windows.privateMessages = [] {
        CPrivateMessageDlg dlg;
        RunDialog(dlg, nullptr, u"私人消息");
    };
    windows.mainWindow = [] {
        LudoraDlg dlg;
        return static_cast<int>(RunDialog(dlg, nullptr, u"体育"));
    };
    return windows;
}

void CLudoraApp::RunLoop(const Windows& windows) {
    try {
        for (;;) {
            std::int32_t privateMessages = 0;
            if (windows.login(privateMessages) != static_cast<int>(kLoginEntered)) {
                break;
            }
            if (privateMessages != 0 && windows.privateMessages) {
                windows.privateMessages();
            }
            if (windows.mainWindow() != static_cast<int>(kMainRelogin)) {
                break;
            }
        }
    } catch (const std::exception& e) {
        ShowFatalBox(Utf8ToUtf16(e.what()));
    }
}

void CLudoraApp::InstallFatalBox(std::function<void()> end) {
    SetFatalHandler([end = std::move(end)](std::u16string_view what) {
        ShowFatalBox(what);
        if (end) {
            end();
        } else {
            std::exit(EXIT_FAILURE);
        }
    });
}

void CLudoraApp::InstallServices() {
    InstallPostDelivery();
    InstallNetWait();
    InstallProxyPrompt();
    InstallFatalBox();
    UpdateCheck::SetQuestion([] {
        // A box needs the user-interface thread; a heartbeat's search declines rather than
        // wait for that thread, which may itself be waiting for the search.
        if (!IsUiThread()) {
            return false;
        }
        return MessageBox(nullptr, u"新版本已发布, 是否立即升级?", u"提示",
                          MB_YESNO | MB_ICONQUESTION) == IDYES;
    });
}

int CLudoraApp::InitInstance(int argc, char** argv) {
    {
        const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
        std::vector<const char*> pointers;
        for (const std::string& argument : arguments) {
            pointers.push_back(argument.c_str());
        }
        pointers.push_back(nullptr);
        RunRenameCommand(static_cast<int>(arguments.size()), pointers.data());
    }
    UIApplication application(argc, argv);
    InstallServices();
    CPaintManagerUI::SetResourcePath(PathToUtf16(ExecutableFolder() / "Skin") + u"/");
    RunLoop(SystemWindows());
    return 0;
}

}  // namespace ludora
