// Text helpers every layer uses: UTF-16 strings, GBK and UTF-8 conversion, printf-style
// formatting into UTF-16 and number parsing with the C library's forgiving rules.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace ludora {

// The replacement for every byte sequence that cannot be decoded.
inline constexpr char16_t kReplacementChar = u'\uFFFD';

// Decodes GBK (code page 936) bytes. Every invalid or truncated sequence becomes U+FFFD and
// decoding carries on; a lead byte followed by an ASCII byte yields U+FFFD and then that ASCII
// character, so separators such as "|" or "\n" are never swallowed. Zero bytes are decoded
// like any other character: callers that want text up to the first zero cut it themselves.
std::u16string GbkToUtf16(std::string_view bytes);

// Encodes to GBK. A character GBK cannot represent (or a lone surrogate, or a surrogate pair)
// becomes "?", as the platform's own conversion does with its default character.
std::string Utf16ToGbk(std::u16string_view text);

// Strict-enough UTF-8: malformed, overlong or truncated sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view bytes);
// Lone surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// Shorthand for UTF-8 literals in code: U16("提示").
inline std::u16string U16(std::string_view utf8) {
    return Utf8ToUtf16(utf8);
}

namespace detail {
std::u16string FormatUtf8(const char* format, ...);

// Text arguments travel through the C formatter as UTF-8 and come back as UTF-16.
inline std::string FormatArg(std::u16string_view s) {
    return Utf16ToUtf8(s);
}
inline std::string FormatArg(const std::u16string& s) {
    return Utf16ToUtf8(s);
}
inline std::string FormatArg(const char16_t* s) {
    return Utf16ToUtf8(s ? s : u"");
}
inline const char* FormatArg(const std::string& s) {
    return s.c_str();
}
inline const char* FormatArg(const char* s) {
    return s;
}
template <class T>
requires std::is_arithmetic_v<T> || std::is_enum_v<T> T FormatArg(T v) {
    return v;
}
inline const char* CStr(const std::string& s) {
    return s.c_str();
}
inline const char* CStr(const char* s) {
    return s;
}
template <class T>
requires std::is_arithmetic_v<T> || std::is_enum_v<T> T CStr(T v) {
    return v;
}
template <class... A>
std::u16string FormatConverted(const char* format, const A&... converted) {
    return FormatUtf8(format, CStr(converted)...);
}
}  // namespace detail

// printf-style formatting into UTF-16: Format("%.3f", 1.925), Format("%08d", 900),
// Format("%s 的让球为 %s", home, words). "%s" takes UTF-16 or UTF-8 strings.
template <class... Args>
std::u16string Format(const char* format, const Args&... args) {
    return detail::FormatConverted(format, detail::FormatArg(args)...);
}

// The C library's atoi / atof rules on UTF-16 text: leading white space, an optional sign,
// digits (and for ToDouble a fraction and exponent), the rest ignored; 0 when no digits
// start the text. ToInt saturates at the int range instead of overflowing.
int ToInt(std::u16string_view text);
long long ToInt64(std::u16string_view text);
double ToDouble(std::u16string_view text);
// ToDouble's reading, or nothing when the number written lies beyond the range of a double
// ("1e999"), which ToDouble reads as 0: for callers where such a value means something else
// than zero (a date beyond the calendar).
std::optional<double> ToFiniteDouble(std::u16string_view text);

// Text with only ASCII characters, widened or narrowed byte for byte (no checks beyond
// ASCII: others become "?" when narrowing).
std::u16string AsciiToUtf16(std::string_view ascii);
std::string Utf16ToAscii(std::u16string_view text);

// Replaces every occurrence of `from` (non-empty) by `to`.
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from,
                          std::u16string_view to);

// Removes leading and trailing white space (space, tab, CR, LF).
std::u16string Trim(std::u16string_view text);

}  // namespace ludora
