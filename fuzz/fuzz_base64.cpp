// Base64 decoding of arbitrary text: the output follows from the alphabet prefix alone and
// encodes back to it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/crypto.h"

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Plain encoding without padding, independent of the decoder under test.
std::string Encode(std::string_view bytes) {
    std::string out;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const auto v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]) << 16 |
                                                  static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                                  static_cast<unsigned char>(bytes[i + 2]));
        for (int shift = 18; shift >= 0; shift -= 6) {
            out += kAlphabet[(v >> shift) & 63];
        }
    }
    if (bytes.size() - i == 1) {
        const auto v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
        out += kAlphabet[v >> 2];
        out += kAlphabet[(v & 3) << 4];
    } else if (bytes.size() - i == 2) {
        const auto v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]) << 8 |
                                                  static_cast<unsigned char>(bytes[i + 1]));
        out += kAlphabet[v >> 10];
        out += kAlphabet[(v >> 4) & 63];
        out += kAlphabet[(v & 15) << 2];
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string decoded = ludora::Base64Decode(text);

    std::size_t prefix = text.find_first_not_of(kAlphabet);
    if (prefix == std::string_view::npos) {
        prefix = text.size();
    }
    const std::size_t partial = prefix % 4;
    Check(decoded.size() == prefix / 4 * 3 + (partial == 0 ? 0 : partial - 1));
    Check(ludora::Base64Decode(text.substr(0, prefix)) == decoded);

    // Whole groups encode back to the same characters; a partial group may differ only in the
    // bits that did not make a whole byte, which decoding drops again.
    const std::string encoded = Encode(decoded);
    const std::size_t whole = prefix / 4 * 4;
    Check(encoded.compare(0, whole, text.substr(0, whole)) == 0);
    Check(ludora::Base64Decode(encoded) == decoded);
    return 0;
}
