// Arbitrary p.cnf contents through the record reader. A record read back and written again
// must read the same, as long as its text leaves room for the terminator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "net/proxy_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<ludora::ProxySettings> settings = ludora::DecodeProxyRecord(bytes);
    if (settings.has_value() != (size >= ludora::kProxyRecordSize)) {
        std::abort();
    }
    if (!settings) {
        return 0;
    }
    if (settings->text.size() > ludora::kProxyTextUnits) {
        std::abort();
    }
    if (settings->text.size() < ludora::kProxyTextUnits) {
        const std::string encoded = ludora::EncodeProxyRecord(*settings);
        if (encoded.size() != ludora::kProxyRecordSize ||
            ludora::DecodeProxyRecord(encoded) != settings) {
            std::abort();
        }
    }
    return 0;
}
