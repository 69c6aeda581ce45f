#include "base/rename_command.h"

#include <string_view>

#include "base/file_util.h"

namespace ludora {

namespace {
constexpr int kAttempts = 4;
}  // namespace

RenameCommandResult RunRenameCommand(int argc, const char* const* argv) {
    RenameCommandResult result;
    if (argc != 4 || argv == nullptr || argv[1] == nullptr || argv[2] == nullptr ||
        argv[3] == nullptr || std::string_view(argv[1]) != "ren") {
        return result;
    }
    result.recognised = true;
    const std::filesystem::path source = PathFromUtf8(argv[2]);
    const std::filesystem::path destination = PathFromUtf8(argv[3]);
    // Right after the updater exits its files may still be busy for a moment; the attempts
    // follow each other without a pause.
    while (result.attempts < kAttempts && !result.renamed) {
        ++result.attempts;
        result.renamed = RenameReplacing(source, destination);
    }
    return result;
}

}  // namespace ludora
