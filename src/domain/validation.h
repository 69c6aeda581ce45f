// Whole-text pattern checks of what the user types (names, passwords, amounts, phone numbers).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ludora {

// True when the whole text matches the ECMAScript pattern. Both are compared in their GBK form,
// byte by byte, so length limits count bytes: a Chinese character counts as two, and
// "^[\S]{6,12}$" takes six Chinese characters but not seven. A pattern that does not compile,
// or a text too long for any field of ours, matches nothing.
bool Matches(std::u16string_view pattern, std::u16string_view text);

// A bet amount as typed: two to six digits worth 10 to 999999 ("0010" is 10); nothing for any
// other text. The balance is the caller's to check.
std::optional<int> BetAmount(std::u16string_view text);

// A whole amount typed into a field that takes any text (the parlay stakes, the banker's
// stake): the digits alone, with white space around them, while their value fits an int.
// Anything else gives nothing: a sign, a decimal point, letters after the digits or a value
// beyond the int range would be read as another amount than the one typed. An empty text
// gives nothing too (IsBlank tells it apart).
std::optional<int> WholeAmount(std::u16string_view text);
// True when the text holds nothing but white space.
bool IsBlank(std::u16string_view text);

}  // namespace ludora
