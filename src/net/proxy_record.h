// p.cnf: the proxy settings kept between runs as one fixed-size little-endian record.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "net/proxy_settings.h"

namespace ludora {

inline constexpr char kProxyFileName[] = "p.cnf";
// A signed 32-bit mode, then 768 UTF-16 code units of zero-terminated proxy text.
inline constexpr std::size_t kProxyRecordSize = 1540;
inline constexpr std::size_t kProxyTextUnits = 768;

// The record as stored. Text beyond 767 code units is cut so that the terminator fits; all
// bytes after the text are zero.
std::string EncodeProxyRecord(const ProxySettings& settings);

// Reads the first 1,540 bytes of `bytes`; nothing when there are fewer. The text ends at its
// first zero code unit, or after all 768 units when the record holds none.
std::optional<ProxySettings> DecodeProxyRecord(std::string_view bytes);

// The settings stored in `folder`/p.cnf. A missing, unreadable or short file gives the
// all-zero record (direct connection) and is deleted, read-only or not, so the damage does
// not outlive this run.
ProxySettings LoadProxySettings(const std::filesystem::path& folder = ".");

// Replaces `folder`/p.cnf with the record; false when it could not be written (a read-only
// p.cnf included). Keeping the settings in memory is the caller's part and happens whatever
// this returns.
bool SaveProxySettings(const ProxySettings& settings, const std::filesystem::path& folder = ".");

}  // namespace ludora
