// Wire helpers of the demo service: query decoding, GBK replies, dates and number texts.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ludora::demo {

// Splits on one separator; every separator ends a field, so "" gives one empty field.
std::vector<std::string> SplitFields(std::string_view text, char separator);

// Percent-decodes to raw bytes. A "%" not followed by two hexadecimal digits stays as it is.
std::string PercentDecode(std::string_view text);

// Splits a raw (still percent-encoded) parameter list on the literal "|" separators. A "|"
// that is the trail byte of an unencoded GBK character is not a separator, and an encoded
// "%7C" belongs to its value; each piece is then percent-decoded.
std::vector<std::string> SplitRawParams(std::string_view raw);

// GBK bytes to UTF-8 (invalid bytes become U+FFFD) and back (unmappable characters "?").
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

// The query of a request target: name -> raw value, in order; a name without "=" maps to "".
struct QueryItem {
    std::string name;
    std::string raw;
};
std::vector<QueryItem> ParseQuery(std::string_view target);
std::optional<std::string> FindRaw(const std::vector<QueryItem>& items, std::string_view name);

// Server date values: days since 1899-12-30 in the service's local time, "%.8f".
std::string OleDate(std::int64_t unixSeconds);
// A 14-digit local stamp "YYYYMMDDhhmmss" to seconds since 1970; nothing when malformed.
std::optional<std::int64_t> ParseStamp(std::string_view stamp);
// Local calendar texts of a point in time.
std::string LocalText(std::int64_t unixSeconds, const char* format);

// Money in cents as "%.2f", net odds in thousandths as "%.3f".
std::string Money(std::int64_t cents);
std::string Odds(std::int64_t thousandths);

// A decimal integer made only of digits (an optional leading "-"), within 64 bits.
std::optional<std::int64_t> ParseInt(std::string_view text);
// Removes the characters that would break a reply line ("|", CR, LF).
std::string Clean(std::string_view text);

// True when GBK bytes decode without a loss: every byte is part of a valid character.
bool IsWholeGbk(std::string_view gbk);
// A stored secret (UTF-8) against the GBK bytes received: equal bytes, nothing decoded lossily.
bool SameSecret(std::string_view storedUtf8, std::string_view receivedGbk);

// Whole-text patterns of the client, checked on the GBK bytes. Texts longer than a pattern
// can match are refused before it is tried.
bool IsUserName(std::string_view gbk);
bool IsNickName(std::string_view gbk);
bool IsLoginPassword(std::string_view gbk);
bool IsWithdrawPassword(std::string_view gbk);
bool IsEmail(std::string_view gbk);
bool IsPhone(std::string_view gbk);

// MD5 of bytes as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view bytes);
// The registration signature over the GBK bytes of user name and password.
std::string RegistrationSignature(std::string_view userName, std::string_view password);

}  // namespace ludora::demo
