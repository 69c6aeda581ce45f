#include "base/text.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "base/text_system.h"

namespace ludora {
namespace {

// GBK tables, built once from the system's converter. Decoding through the table is
// several times faster than calling the converter for every reply and lets us choose exactly
// what happens to bad bytes.
struct GbkTables {
    // Index lead * 256 + trail for double-byte codes; 0 marks an invalid pair.
    std::vector<char16_t> decode = std::vector<char16_t>(65536, 0);
    // Index UTF-16 code unit; 0 marks "not representable". Values below 0x100 are one byte.
    std::vector<uint16_t> encode = std::vector<uint16_t>(65536, 0);
};

bool IsLeadByte(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}
bool IsTrailByte(unsigned char b) {
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

const GbkTables& Tables() {
    static const std::unique_ptr<GbkTables> tables = [] {
        auto t = std::make_unique<GbkTables>();
        // The system's own converter (CP936) says which pairs are characters.
        const std::vector<char16_t> pairs = detail::SystemGbkPairs();
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                if (!IsTrailByte(static_cast<unsigned char>(trail))) {
                    continue;
                }
                const char16_t c = pairs[lead * 256 + trail];
                if (c != 0 && c != kReplacementChar) {
                    t->decode[lead * 256 + trail] = c;
                    if (t->encode[c] == 0) {
                        t->encode[c] = static_cast<uint16_t>(lead * 256 + trail);
                    }
                }
            }
        }
        for (unsigned c = 0; c < 0x80; ++c) {
            t->encode[c] = static_cast<uint16_t>(c);
        }
        t->encode[0x20AC] = 0x80;  // the euro sign is the one single byte above ASCII
        return t;
    }();
    return *tables;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The part of strtol / strtod input that the C rules accept for decimal numbers, narrowed to
// ASCII. Stops at the first character that cannot belong to one, so "12abc" gives "12". The
// prefix is not cut at any length: "000...0001" with hundreds of zeros is still 1.
std::string NumberPrefix(std::u16string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) {
        ++i;
    }
    for (; i < text.size(); ++i) {
        char16_t c = text[i];
        if (!((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' ||
              c == u'E')) {
            break;
        }
        out += static_cast<char>(c);
    }
    return out;
}

}  // namespace

std::u16string GbkToUtf16(std::string_view bytes) {
    const GbkTables& t = Tables();
    std::u16string out;
    out.resize(bytes.size());
    size_t n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    for (size_t i = 0; i < size;) {
        unsigned char b = p[i];
        if (b < 0x80) {
            out[n++] = b;
            ++i;
        } else if (IsLeadByte(b) && i + 1 < size && IsTrailByte(p[i + 1])) {
            char16_t c = t.decode[b * 256u + p[i + 1]];
            if (c != 0) {
                out[n++] = c;
                i += 2;
            } else {
                // A pair with no character: an ASCII second byte ("|", say, after a stray
                // lead byte in a user-defined area) stays a character of its own.
                out[n++] = kReplacementChar;
                i += p[i + 1] < 0x80 ? 1 : 2;
            }
        } else {
            // 0x80 is the euro sign; anything else here is a stray or truncated byte.
            out[n++] = b == 0x80 ? u'\u20AC' : kReplacementChar;
            ++i;
        }
    }
    out.resize(n);
    return out;
}

std::string Utf16ToGbk(std::u16string_view text) {
    const GbkTables& t = Tables();
    std::string out;
    out.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i;  // a character outside the BMP: one "?" for the pair
            out += '?';
            continue;
        }
        uint16_t code = t.encode[c];
        if (c == 0) {
            out += '\0';
        } else if (code == 0) {
            out += '?';
        } else if (code < 0x100) {
            out += static_cast<char>(code);
        } else {
            out += static_cast<char>(code >> 8);
            out += static_cast<char>(code & 0xFF);
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    size_t i = 0;
    while (i < size) {
        unsigned char b = p[i];
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        int len = 0;
        char32_t c = 0;
        char32_t min = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2, c = b & 0x1F, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3, c = b & 0x0F, min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4, c = b & 0x07, min = 0x10000;
        }
        int got = 1;
        if (len != 0) {
            while (got < len && i + got < size && (p[i + got] & 0xC0) == 0x80) {
                c = (c << 6) | (p[i + got] & 0x3F);
                ++got;
            }
        }
        if (len == 0 || got < len || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += kReplacementChar;
            i += got;  // skip the lead and the continuation bytes that were read
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += len;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacementChar;
        }
        AppendUtf8(out, c);
    }
    return out;
}

namespace detail {
std::u16string FormatUtf8(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    char small[256];
    int n = VFormatC(small, sizeof(small), format, args);
    va_end(args);
    std::u16string out;
    if (n < 0) {
        va_end(again);
        return out;
    }
    if (static_cast<size_t>(n) < sizeof(small)) {
        va_end(again);
        return Utf8ToUtf16(std::string_view(small, static_cast<size_t>(n)));
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    VFormatC(big.data(), big.size(), format, again);
    va_end(again);
    big.resize(static_cast<size_t>(n));
    return Utf8ToUtf16(big);
}
}  // namespace detail

long long ToInt64(std::u16string_view text) {
    std::string digits = NumberPrefix(text);
    errno = 0;
    long long v = std::strtoll(digits.c_str(), nullptr, 10);
    return v;  // strtoll saturates at the limits on overflow
}

int ToInt(std::u16string_view text) {
    long long v = ToInt64(text);
    if (v > INT_MAX) {
        return INT_MAX;
    }
    if (v < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

std::optional<double> ToFiniteDouble(std::u16string_view text) {
    std::string digits = NumberPrefix(text);
    // Only decimal forms: hexadecimal floats, "inf" and "nan" are not numbers on the wire.
    size_t i = 0;
    if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) {
        ++i;
    }
    if (i < digits.size() && !(digits[i] >= '0' && digits[i] <= '9') && digits[i] != '.') {
        return 0.0;
    }
    if (digits.compare(i, 2, "0x") == 0 || digits.compare(i, 2, "0X") == 0) {
        return 0.0;
    }
    // strtod honours the locale's decimal point; the wire always uses ".".
    const double value = detail::StrtodC(digits.c_str());
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

double ToDouble(std::u16string_view text) {
    // A value beyond the range of a double ("1e999") is no number either: strtod would make it
    // infinite, which every "%.2f" of an amount would then show as "inf".
    return ToFiniteDouble(text).value_or(0.0);
}

std::u16string AsciiToUtf16(std::string_view ascii) {
    std::u16string out(ascii.size(), u'\0');
    for (size_t i = 0; i < ascii.size(); ++i) {
        out[i] = static_cast<unsigned char>(ascii[i]) < 0x80 ? static_cast<char16_t>(ascii[i])
                                                             : kReplacementChar;
    }
    return out;
}

std::string Utf16ToAscii(std::u16string_view text) {
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        out[i] = text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    }
    return out;
}

std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from,
                          std::u16string_view to) {
    std::u16string out;
    if (from.empty()) {
        return std::u16string(text);
    }
    size_t pos = 0;
    for (;;) {
        size_t hit = text.find(from, pos);
        if (hit == std::u16string_view::npos) {
            out.append(text.substr(pos));
            return out;
        }
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
}

std::u16string Trim(std::u16string_view text) {
    auto space = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    size_t b = 0;
    size_t e = text.size();
    while (b < e && space(text[b])) {
        ++b;
    }
    while (e > b && space(text[e - 1])) {
        --e;
    }
    return std::u16string(text.substr(b, e - b));
}

}  // namespace ludora
