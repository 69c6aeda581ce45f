// Chinese texts of the server's bet codes: bet kinds, odds, handicaps, lines, selections, scores.
#pragma once

#include <string>
#include <string_view>

namespace ludora {

// "让球(分)盘", "胜平负盘", ... for the kind codes "0", "1", "2", "3", "6", "7"; "未知" otherwise.
std::u16string BetKindName(std::u16string_view code);

// The server sends net odds (stake excluded); users see them with the stake: 0.95 -> "1.950".
std::u16string DisplayedOdds(std::u16string_view net_odds);

// Handicap codes count quarter goals from 1 (level): 1 平手, 2 平手/半球, 3 半球, 5 一球, 43 10.5.
// A negative code means the chosen side receives the handicap ("受让 半球"); adding 1000 only
// swaps the side (see SelectionText). Code 0 is no handicap at all and gives "".
std::u16string FootballHandicapText(std::u16string_view code);

// Basketball handicaps count half points from 1: 1 "0", 2 "0.5", 4 "1.5", -4 "受让 1.5".
std::u16string BasketballHandicapText(std::u16string_view code);

// Over/under lines in quarter steps from 1: 9 "2", 12 "2.5/3". With the side, " 大" follows,
// or " 小" when the code text starts with "-": "-12" -> "2.5/3 小".
std::u16string LineText(std::u16string_view code, bool with_side);

// "1 : 0" ... "4 : 4", 26 "其他比分". For a code without a score `text` is left alone and the
// result is false.
bool CorrectScoreText(std::u16string_view code, std::u16string& text);

// What a bet backs, as the records and bet cards show it, e.g. home name + "(让半球)" for a
// football handicap selection 3 and away name + "(受让 半球)" for -3. Sport "9" is basketball.
std::u16string SelectionText(std::u16string_view sport, std::u16string_view bet_kind,
                             std::u16string_view selection, std::u16string_view home_name,
                             std::u16string_view away_name);

// Settlement result "0" to "4" in words, as seen by the side the user backed (own_side) or by
// the other side: "2" is "赢一半" for one and "输一半" for the other. Unknown codes give "".
std::u16string ResultWord(std::u16string_view code, bool own_side);

}  // namespace ludora
