// The toolkit's application object and what the program needs of the screen, so that no
// layer above this one deals with the toolkit.
//
// Handlers of windows (Notify, HandleCustomMessage, timers, posted calls) run inside the
// toolkit's event delivery, which an exception must not cross. The layer runs each handler
// guarded where it delivers the event (and the application object catches whatever else
// escapes an event) and hands what was thrown to the fatal handler: the program's own shows
// its fatal box and ends the process.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "ui/ui_base.h"

namespace ludora {

class UIApplication {
public:
    // Created once per process, before any window; `argc` and `argv` stay valid meanwhile.
    UIApplication(int& argc, char** argv);
    ~UIApplication();
    UIApplication(const UIApplication&) = delete;
    UIApplication& operator=(const UIApplication&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Receives the text of an exception that a window handler let out (UTF-16; the exception's
// own message, or a fixed text for one that is not a std::exception). Without one installed,
// the text goes to the error output and the process ends with a failure code.
using FatalHandler = std::function<void(std::u16string_view what)>;
// Installs `handler` (an empty one restores the default); returns the previous one.
FatalHandler SetFatalHandler(FatalHandler handler);

// The size of the primary screen's working area in pixels; zero without a screen.
SIZE ScreenWorkArea();

}  // namespace ludora
