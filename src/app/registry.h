// The few registry values the program touches, behind one small piece: this platform has no
// registry, so every key fails to open and callers take their fallbacks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ludora {

enum class RegistryHive { kCurrentUser, kLocalMachine };

class RegistryKey {
public:
    virtual ~RegistryKey() = default;
    // A text value of at most `maxBytes` bytes; nothing when it cannot be read.
    virtual std::optional<std::u16string> ReadText(std::u16string_view name,
                                                   std::size_t maxBytes) = 0;
    virtual bool WriteDword(std::u16string_view name, std::uint32_t value) = 0;
};

// Opens an existing key (never creates one); nullptr when it cannot be opened.
std::unique_ptr<RegistryKey> OpenRegistryKey(RegistryHive hive, std::u16string_view path,
                                             bool forWriting);

}  // namespace ludora
