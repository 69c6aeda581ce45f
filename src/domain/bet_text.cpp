/*
 * Turns the server's bet codes into the Chinese texts that records and bet cards show. Small
 * code-to-text tables are searched in order by Lookup. Handicap and line codes are decoded
 * arithmetically: their size counts quarter goals, half points or quarter line steps, and adding
 * 1000 to a handicap code only flips its side. SelectionText picks the decoder by bet kind and
 * sport.
 */
#include "domain/bet_text.h"

#include <cstdlib>
#include <iterator>
#include <span>

#include "base/text.h"

namespace ludora {
namespace {

struct CodeText {
    std::u16string_view code;
    std::u16string_view text;
};

// Looked up by the whole "%.1f" text of a number, never by a part of it: a search-and-replace
// over the text would turn "10.0" into "1" followed by "平手". Past ten goals the digits stay.
constexpr CodeText kHandicapWords[] = {
    {u"0.0", u"平手"},  {u"0.5", u"半球"},   {u"1.0", u"一球"}, {u"1.5", u"球半"},
    {u"2.0", u"两球"},  {u"2.5", u"两球半"}, {u"3.0", u"三球"}, {u"3.5", u"三球半"},
    {u"4.0", u"四球"},  {u"4.5", u"四球半"}, {u"5.0", u"五球"}, {u"5.5", u"五球半"},
    {u"6.0", u"六球"},  {u"6.5", u"六球半"}, {u"7.0", u"七球"}, {u"7.5", u"七球半"},
    {u"8.0", u"八球"},  {u"8.5", u"八球半"}, {u"9.0", u"九球"}, {u"9.5", u"九球半"},
    {u"10.0", u"十球"},
};

// Score code c is entry c - 1, so the valid codes are 1 to 26 and 26 is the catch-all.
constexpr std::u16string_view kScores[] = {
    u"1 : 0", u"2 : 0", u"2 : 1", u"3 : 0", u"3 : 1", u"3 : 2", u"4 : 0", u"4 : 1",    u"4 : 2",
    u"4 : 3", u"0 : 0", u"1 : 1", u"2 : 2", u"3 : 3", u"4 : 4", u"0 : 1", u"0 : 2",    u"1 : 2",
    u"0 : 3", u"1 : 3", u"2 : 3", u"0 : 4", u"1 : 4", u"2 : 4", u"3 : 4", u"其他比分",
};

// Codes 3, 5 and 6 are the double-chance selections, combining two of the outcomes 1, 2 and 4.
constexpr CodeText kWinDrawLose[] = {
    {u"1", u"主队(左选项)胜"},     {u"2", u"主队(左选项)平"},     {u"4", u"主队(左选项)负"},
    {u"3", u"主队(左选项)胜或平"}, {u"5", u"主队(左选项)胜或负"}, {u"6", u"主队(左选项)平或负"},
};

// SelectionText looks for this word to tell whether a handicap text already names the receiving
// side.
constexpr std::u16string_view kReceives = u"受让";

// The first entry with an equal code wins; otherwise the fallback comes back as a view, so a
// caller passing a temporary must copy the result before that text ends, as FootballNumber does.
std::u16string_view Lookup(std::span<const CodeText> table, std::u16string_view code,
                           std::u16string_view fallback) {
    for (const CodeText& entry : table) {
        if (entry.code == code) {
            return entry.text;
        }
    }
    return fallback;
}

// 2.5 gives "两球半", while 10.5 has no table entry and stays "10.5".
std::u16string FootballNumber(double value) {
    std::u16string digits = Format("%.1f", value);
    return std::u16string(Lookup(kHandicapWords, digits, digits));
}

// The size of a handicap code with the side marker taken off. Wide enough for the most
// negative int, whose size an int cannot hold.
long long HandicapSize(long long code) {
    // Example: 3, -3, 1003 and -1003 all give size 3.
    long long size = std::llabs(code);
    return size > 1000 ? size - 1000 : size;
}

// Quarter-step lines: odd sizes are one line, even sizes the split between two lines.
std::u16string QuarterLine(long long size) {
    // Size 9 gives "2.0"; size 12 gives low 2.5 and "2.5/3.0".
    if (size % 2 != 0) {
        return Format("%.1f", static_cast<double>(size - 1) * 0.25);
    }
    const double low = static_cast<double>(size - 2) * 0.25;
    return Format("%.1f/%.1f", low, low + 0.5);
}

}  // namespace

std::u16string BetKindName(std::u16string_view code) {
    static constexpr CodeText kKinds[] = {
        {u"0", u"让球(分)盘"}, {u"1", u"胜平负盘"}, {u"2", u"比分盘"},
        {u"3", u"大小球盘"},   {u"6", u"大小分盘"}, {u"7", u"单双数"},
    };
    return std::u16string(Lookup(kKinds, code, u"未知"));
}

std::u16string DisplayedOdds(std::u16string_view net_odds) {
    return Format("%.3f", ToDouble(net_odds) + 1.0);
}

// Example: code 2 has even size 2, low 0.0, giving "平手/半球"; code -3 gives "受让 半球"; code 1003 gives
// "半球" with no prefix, since its sign is positive.
std::u16string FootballHandicapText(std::u16string_view code) {
    const long long c = ToInt(code);
    if (c == 0) {
        return {};
    }
    std::u16string text = c < 0 ? u"受让 " : u"";
    const long long size = HandicapSize(c);
    if (size % 2 != 0) {
        text += FootballNumber(static_cast<double>(size - 1) * 0.25);
    } else {
        const double low = static_cast<double>(size - 2) * 0.25;
        text += FootballNumber(low);
        text += u'/';
        text += FootballNumber(low + 0.5);
    }
    return text;
}

std::u16string BasketballHandicapText(std::u16string_view code) {
    const long long c = ToInt(code);
    if (c == 0) {
        return {};
    }
    std::u16string text = c < 0 ? u"受让 " : u"";
    // With one decimal, ".0" can only be the fraction, so only whole numbers lose it: code 1 gives
    // "0.0" then "0", code 21 gives "10.0" then "10".
    text += Format("%.1f", static_cast<double>(HandicapSize(c) - 1) * 0.5);
    return ReplaceAll(text, u".0", u"");
}

std::u16string LineText(std::u16string_view code, bool with_side) {
    const long long c = ToInt(code);
    // There is no line 0: the quarter-step rule would make "-0.5/0" of it.
    if (c == 0) {
        return {};
    }
    // Unlike handicaps, the size is the plain absolute value with no 1000 offset removed. Example:
    // 12 gives "2.5/3.0" then "2.5/3".
    std::u16string text = ReplaceAll(QuarterLine(std::llabs(c)), u".0", u"");
    if (with_side) {
        // The side comes from the text's leading '-', not from the parsed value.
        text += code.starts_with(u'-') ? u" 小" : u" 大";
    }
    return text;
}

bool CorrectScoreText(std::u16string_view code, std::u16string& text) {
    const int c = ToInt(code);
    // Codes outside 1 to 26, including texts ToInt reads as 0, leave `text` untouched.
    if (c < 1 || c > static_cast<int>(std::size(kScores))) {
        return false;
    }
    text = kScores[c - 1];
    return true;
}

std::u16string SelectionText(std::u16string_view sport, std::u16string_view bet_kind,
                             std::u16string_view selection, std::u16string_view home_name,
                             std::u16string_view away_name) {
    if (bet_kind == u"0") {
        const long long c = ToInt(selection);
        // A code beyond 1000 in size names the other side than its sign says.
        const bool home = c == 0 || (c > 0) == (c <= 1000 && c >= -1000);
        std::u16string text(home ? home_name : away_name);
        const std::u16string handicap =
            sport == u"9" ? BasketballHandicapText(selection) : FootballHandicapText(selection);
        if (handicap.find(kReceives) != std::u16string::npos) {
            text += u'(' + handicap + u')';
        } else {
            // A code of 0 has an empty handicap, so the text ends in "(让)".
            text += u"(让" + handicap + u')';
        }
        return text;
    }
    if (bet_kind == u"1") {
        return std::u16string(Lookup(kWinDrawLose, selection, u""));
    }
    if (bet_kind == u"2") {
        std::u16string text;
        // The result is ignored: an unknown score code leaves the text empty.
        CorrectScoreText(selection, text);
        return text;
    }
    if (bet_kind == u"3" || bet_kind == u"6") {
        // Kinds 3 and 6 are both over/under lines and share the quarter-step decoding with the
        // side word.
        return LineText(selection, true);
    }
    if (bet_kind == u"7") {
        // Any selection other than "1", including an empty one, reads "双数".
        return selection == u"1" ? u"单数" : u"双数";
    }
    return {};
}

std::u16string ResultWord(std::u16string_view code, bool own_side) {
    static constexpr CodeText kOwn[] = {
        {u"0", u"平"}, {u"1", u"赢"}, {u"2", u"赢一半"}, {u"3", u"输"}, {u"4", u"输一半"},
    };
    // The same codes with win and loss swapped, because the other side's result mirrors the backed
    // side's.
    static constexpr CodeText kOther[] = {
        {u"0", u"平"}, {u"1", u"输"}, {u"2", u"输一半"}, {u"3", u"赢"}, {u"4", u"赢一半"},
    };
    // Wrapping one arm in a span gives the conditional a span type, so the lookup still sees the
    // table's full length.
    return std::u16string(Lookup(own_side ? std::span<const CodeText>(kOwn) : kOther, code, u""));
}

}  // namespace ludora
