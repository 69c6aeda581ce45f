/*
 * The Linux side of the process helpers: the executable read from the /proc/self/exe link, main's
 * arguments taken as they are, and posix_spawn to start a program without waiting.
 */
#include <spawn.h>

#include <system_error>

#include "base/process.h"

extern char** environ;

namespace ludora {

std::filesystem::path ExecutablePath() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self;
}

std::vector<std::string> CommandLineArguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
        arguments.emplace_back(argv[i]);
    }
    return arguments;
}

bool StartDetached(const std::filesystem::path& program, const std::string& argv0,
                   const std::vector<std::string>& arguments) {
    // The vector ends with a null pointer, as posix_spawn requires; its pointers borrow the
    // caller's strings, which outlive the call.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(argv0.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The child's pid is dropped, so nothing here waits for it.
    return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
}

}  // namespace ludora
