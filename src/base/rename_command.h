// The updater's command line "ren <source> <destination>": puts a freshly downloaded file in
// place before the program starts up.
#pragma once

#include <filesystem>

namespace ludora {

struct RenameCommandResult {
    bool recognised = false;  // the command line was the rename form
    bool renamed = false;     // the source now carries the destination name
    int attempts = 0;         // attempts made (up to four)
};

// Takes main's arguments. Only exactly "ren", source and destination after the program name
// (with "ren" in lower case) is a command; any other command line does nothing. Failures are
// not shown: start-up goes on either way, so the program comes up after an update.
RenameCommandResult RunRenameCommand(int argc, const char* const* argv);

// One attempt: the source must exist; a read-only destination is replaced like any other.
// The destination is replaced in a single step, so it is never lost when the rename fails.
bool RenameReplacing(const std::filesystem::path& source, const std::filesystem::path& destination);

}  // namespace ludora
