// GBK decoding and encoding on arbitrary bytes: no crash, no lost separator, bounded sizes,
// and a stable round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/text.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::size_t CountOf(std::string_view bytes, char c) {
    std::size_t n = 0;
    for (const char b : bytes) {
        n += b == c ? 1 : 0;
    }
    return n;
}

std::size_t CountOf(std::u16string_view text, char16_t c) {
    std::size_t n = 0;
    for (const char16_t u : text) {
        n += u == c ? 1 : 0;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ludora;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Bytes as a reply: one or two bytes per character.
    const std::u16string text = GbkToUtf16(bytes);
    Check(text.size() <= size);
    Check(2 * text.size() >= size);
    // Line ends and zeros are never part of a pair, so none appears or disappears. "|" can be
    // a second byte, so decoding may only lose some.
    Check(CountOf(text, u'\n') == CountOf(bytes, '\n'));
    Check(CountOf(text, u'\0') == CountOf(bytes, '\0'));
    Check(CountOf(text, u'|') <= CountOf(bytes, '|'));

    // Every decoded character encodes back to bytes that decode to it again; only the
    // replacement character turns into "?".
    const std::string again = Utf16ToGbk(text);
    Check(again.size() <= 2 * text.size());
    std::u16string expected = text;
    for (char16_t& c : expected) {
        if (c == kReplacementChar) {
            c = u'?';
        }
    }
    Check(GbkToUtf16(again) == expected);

    // Bytes as UTF-16 text to send: at most two bytes per code unit, and what comes back is
    // never longer than what went in.
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    const std::string encoded = Utf16ToGbk(units);
    Check(encoded.size() <= 2 * units.size());
    Check(GbkToUtf16(encoded).size() <= units.size());
    return 0;
}
