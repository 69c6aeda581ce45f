/*
 * Turns request pieces into values and values back into reply text. Query targets split into names
 * and raw values, and raw parameter lists split into percent-decoded GBK pieces. Texts move
 * between GBK and UTF-8, times become OLE day numbers or local texts, and 14-digit stamps parse
 * back into times. Cents and thousandths print as fixed decimals. Client input is checked against
 * whole-text patterns, secrets are compared across both encodings, and MD5 hex digests are built.
 */
#include "server/wire.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

#include "base/text.h"

namespace ludora::demo {

// For example, "a||b" split on "|" gives "a", "", "b", and a trailing separator adds a final empty
// field.
std::vector<std::string> SplitFields(std::string_view text, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            fields.emplace_back(text.substr(start));
            return fields;
        }
        fields.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
}  // namespace

std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The escape needs two characters after the "%": a "%4" at the end, or "%zz", is copied
        // byte by byte. For example, "a%7Cb" becomes "a|b".
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = HexValue(text[i + 1]);
            int lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::vector<std::string> SplitRawParams(std::string_view raw) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        auto byte = static_cast<unsigned char>(raw[i]);
        // A byte from 0x81 to 0xFE opens a two-byte character, so the byte after it is skipped
        // whatever it is. A lead byte at the very end counts as a single byte.
        if (byte >= 0x81 && byte <= 0xFE && i + 1 < raw.size()) {
            ++i;  // a raw GBK pair: its trail byte may be 0x7C
            continue;
        }
        if (raw[i] == '|') {
            pieces.push_back(PercentDecode(raw.substr(start, i - start)));
            start = i + 1;
        }
    }
    // The text after the last separator always becomes a piece, so an empty list gives one empty
    // piece.
    pieces.push_back(PercentDecode(raw.substr(start)));
    return pieces;
}

std::string GbkToUtf8(std::string_view gbk) {
    return Utf16ToUtf8(GbkToUtf16(gbk));
}

std::string Utf8ToGbk(std::string_view utf8) {
    return Utf16ToGbk(Utf8ToUtf16(utf8));
}

std::vector<QueryItem> ParseQuery(std::string_view target) {
    std::vector<QueryItem> items;
    std::size_t q = target.find('?');
    if (q == std::string_view::npos)
        return items;
    std::string_view query = target.substr(q + 1);
    // The fragment is cut off before splitting, and empty parts such as the one in "a&&b" are
    // skipped.
    std::size_t hash = query.find('#');
    if (hash != std::string_view::npos)
        query = query.substr(0, hash);
    for (const std::string& part : SplitFields(query, '&')) {
        if (part.empty())
            continue;
        std::size_t eq = part.find('=');
        if (eq == std::string::npos) {
            items.push_back({part, ""});
        } else {
            items.push_back({part.substr(0, eq), part.substr(eq + 1)});
        }
    }
    return items;
}

// When a name appears twice, the first occurrence wins.
std::optional<std::string> FindRaw(const std::vector<QueryItem>& items, std::string_view name) {
    for (const QueryItem& item : items) {
        if (item.name == name)
            return item.raw;
    }
    return std::nullopt;
}

namespace {
std::tm LocalTm(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}
}  // namespace

std::string OleDate(std::int64_t unixSeconds) {
    std::tm tm = LocalTm(unixSeconds);
    // Adding tm_gmtoff, the local offset east of UTC, moves day boundaries to local midnight. For
    // example, 0 seconds at offset 0 gives "25569.00000000", and noon of that day gives
    // "25569.50000000".
    double local = static_cast<double>(unixSeconds + tm.tm_gmtoff);
    char text[64];
    std::snprintf(text, sizeof text, "%.8f", local / 86400.0 + 25569.0);
    return text;
}

std::optional<std::int64_t> ParseStamp(std::string_view stamp) {
    if (stamp.size() != 14)
        return std::nullopt;
    for (char c : stamp) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    auto num = [&](std::size_t at, std::size_t len) {
        int v = 0;
        for (std::size_t i = at; i < at + len; ++i)
            v = v * 10 + (stamp[i] - '0');
        return v;
    };
    std::tm tm{};
    tm.tm_year = num(0, 4) - 1900;
    tm.tm_mon = num(4, 2) - 1;
    tm.tm_mday = num(6, 2);
    tm.tm_hour = num(8, 2);
    tm.tm_min = num(10, 2);
    tm.tm_sec = num(12, 2);
    tm.tm_isdst = -1;
    // These checks are loose (day up to 31, second up to 60) because the round trip through mktime
    // below rejects impossible dates.
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 ||
        tm.tm_min > 59 || tm.tm_sec > 60) {
        return std::nullopt;
    }
    const int year = tm.tm_year, month = tm.tm_mon, day = tm.tm_mday;
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1))
        return std::nullopt;
    // mktime carries a day past the month's end into the next month (30 February becomes
    // 2 March): such a stamp names no day.
    if (tm.tm_year != year || tm.tm_mon != month || tm.tm_mday != day)
        return std::nullopt;
    return static_cast<std::int64_t>(t);
}

std::string LocalText(std::int64_t unixSeconds, const char* format) {
    std::tm tm = LocalTm(unixSeconds);
    char text[128];
    // strftime returns 0 when the result does not fit in 128 bytes, and the text is then empty.
    std::size_t n = std::strftime(text, sizeof text, format, &tm);
    return std::string(text, n);
}

std::string Money(std::int64_t cents) {
    char text[64];
    std::int64_t whole = cents / 100;
    std::int64_t frac = cents % 100;
    // Division truncates toward zero, so both parts are negated: -5 gives whole 0 and frac -5,
    // printed as "-0.05", and -150 prints as "-1.50".
    if (cents < 0) {
        std::snprintf(text, sizeof text, "-%lld.%02lld", static_cast<long long>(-whole),
                      static_cast<long long>(-frac));
    } else {
        std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(whole),
                      static_cast<long long>(frac));
    }
    return text;
}

std::string Odds(std::int64_t thousandths) {
    char text[64];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(thousandths / 1000),
                  static_cast<long long>(thousandths % 1000));
    return text;
}

std::optional<std::int64_t> ParseInt(std::string_view text) {
    // At most 18 characters means at most 18 digits, which stays below 10^18, so the loop cannot
    // overflow. A lone "-" is refused.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    bool negative = text[0] == '-';
    std::size_t i = negative ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

std::string Clean(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '|' || c == '\r' || c == '\n') {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool IsWholeGbk(std::string_view gbk) {
    // Encoding back must reproduce the same bytes, and the decoded text must hold no replacement
    // character.
    return Utf8ToGbk(GbkToUtf8(gbk)) == gbk &&
           GbkToUtf8(gbk).find("\xEF\xBF\xBD") == std::string::npos;
}

bool SameSecret(std::string_view storedUtf8, std::string_view receivedGbk) {
    // Checking both directions refuses a text that matches only after a lossy conversion, such as
    // unmappable characters turned into "?".
    return Utf8ToGbk(storedUtf8) == receivedGbk && GbkToUtf8(receivedGbk) == storedUtf8;
}

namespace {
bool Whole(std::string_view text, const char* pattern, std::size_t longest) {
    // The length cap runs before the regex is built, so overlong input costs no regex work. The
    // pattern is compiled anew on every call.
    if (text.size() > longest)
        return false;
    std::regex re(pattern, std::regex::ECMAScript);
    return std::regex_match(text.begin(), text.end(), re);
}
// The longest address mail transport carries.
constexpr std::size_t kLongestEmail = 254;
}  // namespace

bool IsUserName(std::string_view gbk) {
    return Whole(gbk, "^[a-zA-Z0-9_-]{1,20}$", 20);
}
bool IsNickName(std::string_view gbk) {
    return Whole(gbk, "^[a-zA-Z0-9_]{1,20}$", 20);
}
bool IsLoginPassword(std::string_view gbk) {
    return Whole(gbk, "^[\\S]{6,12}$", 12);
}
bool IsWithdrawPassword(std::string_view gbk) {
    return Whole(gbk, "^[\\S]{4,6}$", 6);
}
bool IsEmail(std::string_view gbk) {
    return Whole(gbk, "^[a-zA-Z0-9_.+-]+@[a-zA-Z0-9_-]+(\\.[a-zA-Z0-9_-]+)+$", kLongestEmail);
}
bool IsPhone(std::string_view gbk) {
    // Eleven digits: a 1, then a digit from 3 to 9, then nine more.
    return Whole(gbk, "^[1]([3-9])[0-9]{9}$", 11);
}

std::string Md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static const char* kHex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 15]);
    }
    return out;
}

// Three MD5 steps: one over a fixed prefix and the user name, one over the password and a fixed
// suffix, then one over both hex digests, each followed by a space.
std::string RegistrationSignature(std::string_view userName, std::string_view password) {
    std::string a = Md5Hex("537481wren" + std::string(userName));
    std::string b = Md5Hex(std::string(password) + "20170623");
    return Md5Hex(a + " " + b + " ");
}

}  // namespace ludora::demo
