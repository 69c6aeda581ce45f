#include "domain/validation.h"

#include <climits>
#include <regex>

#include "base/text.h"

namespace ludora {
namespace {

// The standard library's matcher recurses once per character for open-ended patterns such as
// the e-mail check; a pasted megabyte would overflow the stack. No field of ours takes more.
constexpr std::size_t kLongestText = 4096;

}  // namespace

bool Matches(std::u16string_view pattern, std::u16string_view text) {
    const std::string bytes = Utf16ToGbk(text);
    if (bytes.size() > kLongestText) {
        return false;
    }
    try {
        const std::regex expression(Utf16ToGbk(pattern), std::regex::ECMAScript);
        return std::regex_match(bytes, expression);
    } catch (const std::regex_error&) {
        return false;
    }
}

std::optional<int> BetAmount(std::u16string_view text) {
    // The pattern bounds the text to six digits, so the value cannot overflow.
    if (!Matches(u"^[0-9]{2,6}$", text)) {
        return std::nullopt;
    }
    const int amount = ToInt(text);
    if (amount < 10 || amount > 999999) {
        return std::nullopt;
    }
    return amount;
}

namespace {
bool IsSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}
}  // namespace

bool IsBlank(std::u16string_view text) {
    for (char16_t c : text) {
        if (!IsSpace(c)) {
            return false;
        }
    }
    return true;
}

std::optional<int> WholeAmount(std::u16string_view text) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    long long value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (c - u'0');
        if (value > INT_MAX) {
            return std::nullopt;
        }
    }
    return static_cast<int>(value);
}

}  // namespace ludora
