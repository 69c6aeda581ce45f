// Arbitrary d.cnf plaintext through the reader. The input is encrypted with the built-in key
// first, so mutations steer what the reader sees after decryption (the terminator, hosts of
// 127 characters, an empty host, the padding byte) instead of ciphertext that almost never
// decrypts to anything. Whole 16-byte blocks are encrypted; a trailing partial block stays as
// it is, which keeps short files reachable.
//
// The host read must be the one the layout gives, a host that is read must be one that can be
// saved, saving it must read back the same, and a file in the layout the writer uses must be
// exactly what the writer produces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/crypto.h"
#include "net/saved_host.h"

namespace {

constexpr std::size_t kBlock = 16;
constexpr std::size_t kTextBytes = 256;

std::string EncryptWholeBlocks(std::string_view plain) {
    static const ludora::Aes256 cipher{std::span<const std::uint8_t, 32>(ludora::SavedHostKey())};
    std::string out(plain);
    for (std::size_t offset = 0; offset + kBlock <= plain.size(); offset += kBlock) {
        ludora::Aes256::Block block;
        for (std::size_t i = 0; i < kBlock; ++i) {
            block[i] = static_cast<std::uint8_t>(plain[offset + i]);
        }
        const ludora::Aes256::Block encrypted = cipher.EncryptBlock(block);
        for (std::size_t i = 0; i < kBlock; ++i) {
            out[offset + i] = static_cast<char>(encrypted[i]);
        }
    }
    return out;
}

// What the reader must find in this plaintext, worked out from the file layout.
std::optional<std::u16string> ExpectedHost(std::string_view plain) {
    if (plain.size() < ludora::kSavedHostFileSize) {
        return std::nullopt;
    }
    const auto last = static_cast<std::uint8_t>(plain[ludora::kSavedHostFileSize - 1]);
    if (last != 16 && last != 15) {
        return std::nullopt;
    }
    std::u16string host;
    while (host.size() < ludora::kSavedHostMaxLength) {
        const std::size_t at = 2 * host.size();
        const auto unit = static_cast<char16_t>(static_cast<std::uint8_t>(plain[at]) |
                                                static_cast<std::uint8_t>(plain[at + 1]) << 8);
        if (unit == 0) {
            break;
        }
        host += unit;
    }
    if (host.empty()) {
        return std::nullopt;
    }
    return host;
}

// The 272 plaintext bytes the writer lays out for `host`.
std::string WriterLayout(std::u16string_view host) {
    std::string plain(ludora::kSavedHostFileSize, '\0');
    for (std::size_t i = 0; i < host.size(); ++i) {
        plain[2 * i] = static_cast<char>(host[i] & 0xFF);
        plain[2 * i + 1] = static_cast<char>(host[i] >> 8);
    }
    for (std::size_t i = kTextBytes; i < ludora::kSavedHostFileSize; ++i) {
        plain[i] = 16;
    }
    return plain;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view plain(reinterpret_cast<const char*>(data), size);
    const std::string file = EncryptWholeBlocks(plain);
    const std::optional<std::u16string> host = ludora::DecryptSavedHost(file);
    if (host != ExpectedHost(plain)) {
        std::abort();
    }
    if (!host) {
        return 0;
    }
    const std::optional<std::string> saved = ludora::EncryptSavedHost(*host);
    if (!saved || ludora::DecryptSavedHost(*saved) != host) {
        std::abort();
    }
    if (plain.substr(0, ludora::kSavedHostFileSize) == WriterLayout(*host) &&
        *saved != std::string_view(file).substr(0, ludora::kSavedHostFileSize)) {
        std::abort();
    }
    return 0;
}
