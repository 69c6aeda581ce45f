#include "app/platform.h"

#include <system_error>

#include "base/text.h"

namespace ludora {

std::filesystem::path ExecutablePath() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self;
}

std::filesystem::path ExecutableFolder() {
    return ExecutablePath().parent_path();
}

std::u16string ExecutableFileName() {
    return Utf8ToUtf16(ExecutablePath().filename().string());
}

}  // namespace ludora
