// What the application shell needs of the platform: the executable's place, and (from the UI
// layer, which alone deals with the toolkit) the application object and the screen's working
// area.
#pragma once

#include <filesystem>
#include <string>

#include "ui/application.h"

namespace ludora {

// The running executable and its folder ("/opt/ludora/ludora" and "/opt/ludora").
std::filesystem::path ExecutablePath();
std::filesystem::path ExecutableFolder();
// The executable's file name alone ("ludora").
std::u16string ExecutableFileName();

}  // namespace ludora
