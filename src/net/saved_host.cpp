/*
 * Stores the server host in a fixed 272-byte file. The host's UTF-16 code units are laid out low
 * byte first in 256 zero-filled bytes, and a block of sixteen 16s follows. Each 16-byte block is
 * encrypted on its own with one AES-256 cipher built from the built-in key. Decryption reverses
 * the blocks, checks only the last byte, and reads code units up to the first zero. SaveHost and
 * ReadSavedHost wrap this pair around the file, and a file that yields no host is removed.
 */
#include "net/saved_host.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/crypto.h"
#include "base/file_util.h"

namespace ludora {
namespace {

constexpr std::array<std::uint8_t, 32> kKey = {
    0x48, 0x3A, 0x74, 0x99, 0x96, 0xDD, 0x36, 0xC4, 0xAF, 0x1E, 0x91, 0x83, 0xCC, 0xE8, 0x9B, 0x53,
    0xBA, 0x69, 0x78, 0xC2, 0x55, 0x7F, 0x5C, 0x64, 0x52, 0xA0, 0xB6, 0xB1, 0x60, 0x9B, 0x2D, 0x87};

constexpr std::size_t kTextBytes = 256;
constexpr std::size_t kBlock = 16;

// Built on first use and shared by every encrypt and decrypt call.
const Aes256& Cipher() {
    static const Aes256 cipher{std::span<const std::uint8_t, 32>(kKey)};
    return cipher;
}

}  // namespace

const std::array<std::uint8_t, 32>& SavedHostKey() {
    return kKey;
}

std::optional<std::string> EncryptSavedHost(std::u16string_view host) {
    if (host.empty() || host.size() > kSavedHostMaxLength) {
        return std::nullopt;
    }
    std::array<std::uint8_t, kSavedHostFileSize> plain{};
    // Low byte first: for "ab" the first four bytes are 61 00 62 00, and the rest up to byte 256
    // stays zero. With at most 127 units, bytes 254 and 255 are always zero, so the text always
    // has an end mark.
    for (std::size_t i = 0; i < host.size(); ++i) {
        plain[2 * i] = static_cast<std::uint8_t>(host[i] & 0xFF);
        plain[2 * i + 1] = static_cast<std::uint8_t>(host[i] >> 8);
    }
    for (std::size_t i = kTextBytes; i < kSavedHostFileSize; ++i) {
        plain[i] = 16;
    }
    std::string out(kSavedHostFileSize, '\0');
    for (std::size_t offset = 0; offset < kSavedHostFileSize; offset += kBlock) {
        Aes256::Block block;
        std::copy_n(plain.begin() + offset, kBlock, block.begin());
        const Aes256::Block cipher = Cipher().EncryptBlock(block);
        std::copy_n(cipher.begin(), kBlock, out.begin() + offset);
    }
    return out;
}

std::optional<std::u16string> DecryptSavedHost(std::string_view bytes) {
    // Longer input is accepted, and bytes past 272 are ignored.
    if (bytes.size() < kSavedHostFileSize) {
        return std::nullopt;
    }
    std::array<std::uint8_t, kSavedHostFileSize> plain{};
    for (std::size_t offset = 0; offset < kSavedHostFileSize; offset += kBlock) {
        Aes256::Block block;
        for (std::size_t i = 0; i < kBlock; ++i) {
            block[i] = static_cast<std::uint8_t>(bytes[offset + i]);
        }
        const Aes256::Block clear = Cipher().DecryptBlock(block);
        std::copy_n(clear.begin(), kBlock, plain.begin() + offset);
    }
    // Only the last byte is looked at: files that were always accepted stay accepted.
    const std::uint8_t last = plain[kSavedHostFileSize - 1];
    if (last != 16 && last != 15) {
        return std::nullopt;
    }
    std::u16string host;
    // Stopping at 127 units keeps the read inside the 256-byte text area, never the padding block.
    for (std::size_t i = 0; i < kSavedHostMaxLength; ++i) {
        const auto unit = static_cast<char16_t>(plain[2 * i] | (plain[2 * i + 1] << 8));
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

bool SaveHost(std::u16string_view host, const std::filesystem::path& folder) {
    const std::optional<std::string> bytes = EncryptSavedHost(host);
    return bytes && WriteFileAtomically(folder / kSavedHostFileName, *bytes);
}

std::optional<std::u16string> ReadSavedHost(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / kSavedHostFileName;
    const std::optional<std::string> bytes = ReadFileHead(path, kSavedHostFileSize);
    std::optional<std::u16string> host;
    if (bytes) {
        host = DecryptSavedHost(*bytes);
    }
    // Reached both when the file is missing or short and when its content does not decrypt to a
    // host.
    if (!host) {
        DeleteFileForce(path);
    }
    return host;
}

}  // namespace ludora
