// What the program needs of processes: its own executable, its command line as UTF-8, and
// starting another program without waiting for it. process_posix.cpp and process_windows.cpp
// hold the system calls.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ludora {

// The running executable ("/opt/ludora/ludora", "C:\...\ludora.exe"); empty when the system
// does not say.
std::filesystem::path ExecutablePath();

// main's arguments as UTF-8. On Windows those main receives are in the ANSI code page, which
// cannot hold every file name: there the arguments are taken from the UTF-16 command line.
std::vector<std::string> CommandLineArguments(int argc, const char* const* argv);

// Starts `program` with `argv0` as its own name and `arguments` (UTF-8) after it, in the
// current folder and environment, and does not wait for it. False when it could not start.
bool StartDetached(const std::filesystem::path& program, const std::string& argv0,
                   const std::vector<std::string>& arguments);

}  // namespace ludora
