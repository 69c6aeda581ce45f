// The application: start-up, then the loop of login dialog, private messages and main window
// until the user quits.
#pragma once

#include <cstdint>
#include <functional>

namespace ludora {

class CLudoraApp {
public:
    // How the loop opens its windows; tests replace them.
    struct Windows {
        // Runs the login dialog; returns its close code and sets the private-message flag.
        std::function<int(std::int32_t& privateMessages)> login;
        // Runs the private-message dialog; empty until that dialog exists.
        std::function<void()> privateMessages;
        // Runs the main window; returns its close code.
        std::function<int()> mainWindow;
    };
    // The program's own windows, each created, centred, run modally and deleted.
    static Windows SystemWindows();

    // The login / main-window loop: login code 6 goes on, main-window code 10 goes back to
    // the login dialog, anything else ends it. A standard exception escaping a window ends the
    // loop with the fatal message box.
    static void RunLoop(const Windows& windows);

    // What the lower layers ask of the windows, installed once at start-up: delivery of
    // posted messages, the wait indicator, the proxy question of server discovery and the
    // optional-update question of the update check.
    static void InstallServices();

    // What a window handler lets out (caught by the UI layer where the event is delivered)
    // ends the program the same way as an exception escaping the loop: the fatal box, then
    // `end`, which by default ends the process with a failure code.
    static void InstallFatalBox(std::function<void()> end = {});

    // The whole run of the program: the updater's rename command, the platform, the skin
    // folder beside the executable, the services, the loop. Returns the process's exit code.
    int InitInstance(int argc, char** argv);
};

// Caption of the message box for an unexpected failure.
inline constexpr char16_t kFatalCaption[] = u"十分抱歉,出错了,请截图并提供操作步骤给客服";

}  // namespace ludora
