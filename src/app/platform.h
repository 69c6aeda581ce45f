// What the application shell needs of the platform: the executable's place, the application
// object of the toolkit, and the screen's working area.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "ui/ui_base.h"

namespace ludora {

// The running executable and its folder ("/opt/ludora/ludora" and "/opt/ludora").
std::filesystem::path ExecutablePath();
std::filesystem::path ExecutableFolder();
// The executable's file name alone ("ludora").
std::u16string ExecutableFileName();

// The toolkit's application object for this process, created once before any window.
class Platform {
public:
    Platform(int& argc, char** argv);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The size of the primary screen's working area in pixels; zero without a screen.
SIZE ScreenWorkArea();

}  // namespace ludora
