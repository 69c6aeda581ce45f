// Small file helpers for the few files the program keeps (d.cnf, p.cnf, v.cnf): whole or
// partial reads, forced deletion and crash-safe replacement; and paths made from and turned
// into our UTF-16 text. The system calls behind them are in file_util_posix.cpp and
// file_util_windows.cpp.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ludora {

// A path from UTF-16 text, and back. On Windows a path made from a narrow string is read in
// the ANSI code page, which garbles Chinese folder and user names: paths are always made
// through these (UTF-8 underneath on Linux, UTF-16 on Windows).
std::filesystem::path PathFromUtf16(std::u16string_view text);
std::u16string PathToUtf16(const std::filesystem::path& path);
// A path from UTF-8 text (on Linux the bytes as they are, valid UTF-8 or not).
std::filesystem::path PathFromUtf8(std::string_view text);
// The path as UTF-8 text, for messages and for libraries that take UTF-8 file names.
std::string PathToUtf8(const std::filesystem::path& path);

// The whole file. Nothing when it cannot be opened or a read fails; `error` (when given)
// then receives a short English description with the system's reason.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         std::string* error = nullptr);

// The first `count` bytes of the file, or fewer when the file is shorter: a result shorter
// than `count` is a short read, which callers that need exactly `count` bytes must refuse.
// Nothing when the file cannot be opened or a read fails.
std::optional<std::string> ReadFileHead(const std::filesystem::path& path, std::size_t count,
                                        std::string* error = nullptr);

// Whether the file exists and lacks its owner's write permission, this platform's form of the
// read-only attribute.
bool IsReadOnly(const std::filesystem::path& path);
// Sets or clears that attribute; false when the file cannot be changed.
bool SetReadOnly(const std::filesystem::path& path, bool readOnly, std::string* error = nullptr);

// Deletes the file, clearing its read-only attribute first. True when the path names nothing
// afterwards (also when there was nothing to delete). When the deletion fails the attribute is
// put back, so a failed attempt leaves the file as it was. Folders are never removed.
bool DeleteFileForce(const std::filesystem::path& path, std::string* error = nullptr);

// Replaces the file's contents as one step: the bytes go to a new file in the same folder,
// which is flushed to the disk and then renamed over the target. A crash or a failed write
// leaves either the old file or the new one, never a mixture or a cut-off file, and no
// temporary file stays behind after a failure. An existing target keeps its permissions; a
// read-only target is not replaced (false), as the platform's own writing would refuse it.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error = nullptr);

// Gives `source` the name `destination` in one step, replacing an existing destination file
// whatever its read-only attribute (Windows' own rename refuses an existing target; there the
// move replaces it). A destination folder is never replaced. On failure both stay as they were.
bool RenameReplacing(const std::filesystem::path& source, const std::filesystem::path& destination,
                     std::string* error = nullptr);

// Creates a new, empty file "<prefix><six characters>" in `folder` that did not exist before,
// and returns its path; nothing when none can be created.
std::optional<std::filesystem::path> CreateUniqueFile(const std::filesystem::path& folder,
                                                      std::string_view prefix);

}  // namespace ludora
