// The standard algorithms the program needs, written here from their standards: AES-256
// (FIPS-197) for the saved host file, MD5 (RFC 1321) for the registration signature, and
// Base64 (RFC 4648 alphabet) for the host lists.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ludora {

// AES with a 256-bit key (14 rounds) on single 16-byte blocks; the key is expanded once.
class Aes256 {
public:
    using Block = std::array<std::uint8_t, 16>;
    explicit Aes256(std::span<const std::uint8_t, 32> key);
    Block EncryptBlock(const Block& plain) const;
    Block DecryptBlock(const Block& cipher) const;

private:
    std::array<std::uint32_t, 60> m_roundKeys{};
};

// MD5 of the bytes, as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view bytes);

// Decodes Base64 text (A-Z a-z 0-9 + /). Decoding stops at the first character outside the
// alphabet ("=" padding included); the whole groups and the bits of a partial group read up
// to there are kept.
std::string Base64Decode(std::string_view text);

// Encodes bytes as padded Base64 (what an operator publishes as a host list).
std::string Base64Encode(std::string_view bytes);

}  // namespace ludora
