// Amount and id texts sent with bets: zero padding and the odds code.
#pragma once

#include <string>
#include <string_view>

namespace ludora {

// Puts "0" in front of the text until it is `width` characters long: ("7", 3) -> "007". Texts
// already that long, and widths of 0 or less, come back unchanged: ("1234", 3) -> "1234".
std::u16string ZeroPad(std::u16string_view text, int width);

// A decimal value times 1000, truncated toward zero: 0.85 -> 850, 1.234567 -> 1234. The decimal
// the text names counts, not its nearest double: 1.001 gives 1001 although 1.001 * 1000 in
// double precision is 1000.9999999999999. Saturates at the int range.
int OddsThousandths(double value);

// The odds code of a bet: OddsThousandths of the net odds text (0 when it holds no number),
// formatted "%08d" ("0.85" -> "00000850", "" -> "00000000"). Some requests want fewer digits.
std::u16string OddsCode(std::u16string_view net_odds, int digits = 8);

// Whether a bet may be sent at these net odds: their code (OddsThousandths) is above zero. A
// market whose sides are moved to a given sum can come out at or below zero, and the server
// must never be asked for a bet at such odds.
bool UsableOdds(std::u16string_view net_odds);

// Told when a pick or a bet is refused for odds that are not usable.
inline constexpr std::u16string_view kUnusableOddsText = u"该选项的赔率无效, 不能投注";

}  // namespace ludora
