#include "domain/validation.h"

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

}  // namespace ludora
