#include "base/rename_command.h"

#include <sys/stat.h>

#include <cstdio>
#include <string_view>

namespace ludora {

namespace {
constexpr int kAttempts = 4;
}  // namespace

bool RenameReplacing(const std::filesystem::path& source,
                     const std::filesystem::path& destination) {
    struct stat st {};
    if (source.empty() || destination.empty() || ::lstat(source.c_str(), &st) != 0) {
        return false;
    }
    // The updater's form clears a read-only destination and deletes it before renaming. A
    // rename here replaces the destination in one step whatever its permission bits, and a
    // separate deletion would only open a window in which a failed rename loses the old file.
    // A folder, which deletion could not remove either, is never replaced.
    if (::lstat(destination.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return false;
    }
    if (std::rename(source.c_str(), destination.c_str()) != 0) {
        return false;
    }
    return true;
}

RenameCommandResult RunRenameCommand(int argc, const char* const* argv) {
    RenameCommandResult result;
    if (argc != 4 || argv == nullptr || argv[1] == nullptr || argv[2] == nullptr ||
        argv[3] == nullptr || std::string_view(argv[1]) != "ren") {
        return result;
    }
    result.recognised = true;
    const std::filesystem::path source = argv[2];
    const std::filesystem::path destination = argv[3];
    // Right after the updater exits its files may still be busy for a moment; the attempts
    // follow each other without a pause.
    while (result.attempts < kAttempts && !result.renamed) {
        ++result.attempts;
        result.renamed = RenameReplacing(source, destination);
    }
    return result;
}

}  // namespace ludora
