// What the application shell needs of the platform: the executable's place, and (from the UI
// layer, which alone deals with the toolkit) the application object and the screen's working
// area.
#pragma once

#include <filesystem>
#include <string>

#include "base/process.h"
#include "ui/application.h"

namespace ludora {

// The running executable's folder ("/opt/ludora"); the executable itself is ExecutablePath()
// of base/process.h.
std::filesystem::path ExecutableFolder();
// The executable's file name alone ("ludora").
std::u16string ExecutableFileName();

}  // namespace ludora
