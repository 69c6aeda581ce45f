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
// The arguments are UTF-8 (on Windows main's own are in the ANSI code page: pass those of
// CommandLineArguments()). Each attempt is RenameReplacing (base/file_util.h): the source
// must exist; a read-only destination is replaced like any other, in a single step, so it is
// never lost when the rename fails.
RenameCommandResult RunRenameCommand(int argc, const char* const* argv);

}  // namespace ludora
