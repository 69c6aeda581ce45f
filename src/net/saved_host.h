// d.cnf: the server host that answered last, kept encrypted between runs so that discovery
// can try it first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ludora {

inline constexpr char kSavedHostFileName[] = "d.cnf";
// Seventeen AES blocks: the host as zero-padded UTF-16LE in 256 bytes, then one block of
// sixteen 0x10 bytes (the block PKCS#7 appends to a 256-byte message).
inline constexpr std::size_t kSavedHostFileSize = 272;
inline constexpr std::size_t kSavedHostMaxLength = 127;

// The built-in key, the same for every installation: the file is kept from casual reading and
// editing, not from someone who has the program. Exposed for the tests.
const std::array<std::uint8_t, 32>& SavedHostKey();

// The 272 encrypted bytes for a host of 1 to 127 UTF-16 code units; nothing otherwise.
std::optional<std::string> EncryptSavedHost(std::u16string_view host);

// The host in the first 272 bytes of `bytes`; nothing when there are fewer, the last decrypted
// byte is neither 16 nor 15, or the text is empty. The text ends at its first zero code unit
// and after 127 units at the latest.
std::optional<std::u16string> DecryptSavedHost(std::string_view bytes);

// Replaces `folder`/d.cnf with the host; false when the host has no valid length or the file
// could not be written (the caller goes on either way).
bool SaveHost(std::u16string_view host, const std::filesystem::path& folder = ".");

// The host saved in `folder`/d.cnf. A file that gives none (missing, short, unreadable,
// written with another key, empty host) is deleted, read-only or not.
std::optional<std::u16string> ReadSavedHost(const std::filesystem::path& folder = ".");

}  // namespace ludora
