#include "app/platform.h"

#include "base/file_util.h"

namespace ludora {

std::filesystem::path ExecutableFolder() {
    return ExecutablePath().parent_path();
}

std::u16string ExecutableFileName() {
    return PathToUtf16(ExecutablePath().filename());
}

}  // namespace ludora
