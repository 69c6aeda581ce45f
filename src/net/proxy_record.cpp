/*
 * Converts proxy settings to and from the fixed p.cnf record, and reads or replaces that file
 * through the file helpers. Encoding and decoding are pure little-endian byte work. Loading falls
 * back to default settings, and deletes the file, when it cannot be read or is shorter than one
 * record.
 */
#include "net/proxy_record.h"

#include <algorithm>
#include <cstdint>

#include "base/file_util.h"

namespace ludora {

std::string EncodeProxyRecord(const ProxySettings& settings) {
    std::string bytes(kProxyRecordSize, '\0');
    const auto mode = static_cast<std::uint32_t>(settings.mode);
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>((mode >> (8 * i)) & 0xFF);
    }
    // The cap leaves at least one zero code unit after the text for decoding to stop at, so 800
    // units in become 767 stored.
    const std::size_t units = std::min(settings.text.size(), kProxyTextUnits - 1);
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t c = settings.text[i];
        bytes[4 + 2 * i] = static_cast<char>(c & 0xFF);
        // Each code unit is stored low byte first at offset 4 + 2i.
        bytes[5 + 2 * i] = static_cast<char>(c >> 8);
    }
    return bytes;
}

std::optional<ProxySettings> DecodeProxyRecord(std::string_view bytes) {
    if (bytes.size() < kProxyRecordSize) {
        return std::nullopt;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    ProxySettings settings;
    std::uint32_t mode = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        mode |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    }
    // The bytes are joined low byte first and kept as a raw signed value, so FF FF FF FF becomes
    // -1.
    settings.mode = static_cast<std::int32_t>(mode);
    for (std::size_t i = 0; i < kProxyTextUnits; ++i) {
        const auto c = static_cast<char16_t>(p[4 + 2 * i] | (p[5 + 2 * i] << 8));
        if (c == 0) {
            break;
        }
        settings.text += c;
    }
    return settings;
}

ProxySettings LoadProxySettings(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / kProxyFileName;
    // Only one record's worth of bytes is read, so trailing bytes are ignored. A shorter file
    // makes DecodeProxyRecord return nothing.
    const std::optional<std::string> bytes = ReadFileHead(path, kProxyRecordSize);
    if (bytes) {
        if (std::optional<ProxySettings> settings = DecodeProxyRecord(*bytes)) {
            return *settings;
        }
    }
    DeleteFileForce(path);
    return ProxySettings{};
}

bool SaveProxySettings(const ProxySettings& settings, const std::filesystem::path& folder) {
    return WriteFileAtomically(folder / kProxyFileName, EncodeProxyRecord(settings));
}

}  // namespace ludora
