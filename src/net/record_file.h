// File access for the two small records kept beside the program (p.cnf and d.cnf): reading
// the head of a file, deleting a bad one, and replacing one without ever leaving it half
// written.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ludora::record_file {

// Up to `count` bytes from the start of the file; fewer when the file is shorter. Nothing
// when it cannot be opened or a read fails.
std::optional<std::string> ReadHead(const std::filesystem::path& path, std::size_t count);

// Deletes a file, clearing its read-only state (the owner's write permission) first. Never
// removes a folder.
void DeleteForce(const std::filesystem::path& path);

// Replaces the file through a temporary file in the same folder and a rename, so a crash
// leaves the old contents or the new ones. A read-only file is left alone and reported as a
// failure, as opening it for writing would fail on the platform the records come from.
bool WriteAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace ludora::record_file
