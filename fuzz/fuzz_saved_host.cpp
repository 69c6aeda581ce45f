// Arbitrary d.cnf contents through the reader. A host that is read must be one that can be
// saved, and saving it must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "net/saved_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<std::u16string> host = ludora::DecryptSavedHost(bytes);
    if (!host) {
        return 0;
    }
    if (size < ludora::kSavedHostFileSize || host->empty() ||
        host->size() > ludora::kSavedHostMaxLength || host->find(u'\0') != std::u16string::npos) {
        std::abort();
    }
    const std::optional<std::string> saved = ludora::EncryptSavedHost(*host);
    if (!saved || ludora::DecryptSavedHost(*saved) != host) {
        std::abort();
    }
    return 0;
}
