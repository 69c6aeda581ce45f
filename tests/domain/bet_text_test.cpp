/*
 * Checks the bet_text helpers that turn server codes into display texts, mostly as tables of codes
 * and expected texts. Handicap and line codes share a scale on which the sign, and for handicaps a
 * value above a thousand, choose the side or prefix. Invalid codes give an empty or unknown text,
 * and numbers are written and read with a dot in any locale.
 */
#include "domain/bet_text.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "comma_locale.h"

namespace ludora {
namespace {

struct TextCase {
    std::u16string_view code;
    std::u16string_view text;
};

// Runs any one-argument text function over its cases and names the failing code in the message.
// The lambdas below adapt the two-argument functions to it.
template <class F>
void ExpectTable(F function, std::initializer_list<TextCase> cases) {
    for (const TextCase& c : cases) {
        EXPECT_EQ(function(c.code), c.text) << "code \"" << Utf16ToUtf8(c.code) << "\"";
    }
}

// Only exact codes match: a leading space or zero gives the unknown word, as does an empty or
// unused code.
TEST(BetText, BetKindNamesAreExactCodes) {
    ExpectTable(BetKindName, {{u"0", u"让球(分)盘"},
                              {u"1", u"胜平负盘"},
                              {u"2", u"比分盘"},
                              {u"3", u"大小球盘"},
                              {u"6", u"大小分盘"},
                              {u"7", u"单双数"},
                              {u"4", u"未知"},
                              {u"", u"未知"},
                              {u" 0", u"未知"},
                              {u"01", u"未知"}});
}

// A stake of 1 is added and three decimals are shown, so 0.95 gives 1.950. Empty or non-numeric
// text counts as zero, and " 7.5xyz" is read as 7.5, giving 8.500.
TEST(BetText, DisplayedOddsAddTheStake) {
    ExpectTable(DisplayedOdds, {{u"0.95", u"1.950"},
                                {u"0.8", u"1.800"},
                                {u"", u"1.000"},
                                {u"abc", u"1.000"},
                                {u"0.925", u"1.925"},
                                {u" 7.5xyz", u"8.500"}});
}

// Code n stands for (n - 1) / 4 goals, so 3 gives 0.5 and 42 gives 10.25, shown between the
// ten-goal word and 10.5. Words cover up to ten goals and digits take over above that. Negative
// codes get the 受让 prefix, 1001 and 1003 read as 1 and 3, 1000 gives 249.75, and "3.9" reads as 3.
TEST(BetText, FootballHandicapWords) {
    ExpectTable(FootballHandicapText, {{u"0", u""},
                                       {u"", u""},
                                       {u"1", u"平手"},
                                       {u"2", u"平手/半球"},
                                       {u"3", u"半球"},
                                       {u"4", u"半球/一球"},
                                       {u"5", u"一球"},
                                       {u"7", u"球半"},
                                       {u"10", u"两球/两球半"},
                                       {u"-3", u"受让 半球"},
                                       {u"-8", u"受让 球半/两球"},
                                       {u"1003", u"半球"},
                                       {u"-1003", u"受让 半球"},
                                       {u"1001", u"平手"},
                                       {u"1000", u"249.5/250.0"},
                                       {u"39", u"九球半"},
                                       {u"41", u"十球"},
                                       {u"42", u"十球/10.5"},
                                       {u"43", u"10.5"},
                                       {u"45", u"11.0"},
                                       {u"3.9", u"半球"}});
}

// The most negative code has a size no int can hold.
TEST(BetText, ExtremeHandicapCodesStayInDigits) {
    // All three texts still come out as plain digits with their usual prefix or side word.
    EXPECT_EQ(FootballHandicapText(u"-99999999999"), u"受让 536870661.5/536870662.0");
    EXPECT_EQ(BasketballHandicapText(u"-99999999999"), u"受让 1073741323.5");
    EXPECT_EQ(LineText(u"-99999999999", true), u"536870911.5/536870912 小");
}

// Basketball codes count half points: n stands for (n - 1) / 2, so 4 gives 1.5 and 22 gives 10.5.
TEST(BetText, BasketballHandicapInHalfPoints) {
    ExpectTable(BasketballHandicapText, {{u"0", u""},
                                         {u"1", u"0"},
                                         {u"2", u"0.5"},
                                         {u"3", u"1"},
                                         {u"4", u"1.5"},
                                         {u"-4", u"受让 1.5"},
                                         {u"1004", u"1.5"},
                                         {u"21", u"10"},
                                         {u"22", u"10.5"}});
}

// Lines use the football scale with the sign choosing the side word, 大 for positive and 小 for
// negative. 11 gives 10 / 4 = 2.5, and -12 gives 2.75, shown as 2.5/3. A thousand is not taken
// off, so 1003 gives 250.5.
TEST(BetText, LineTexts) {
    const auto with_side = [](std::u16string_view code) { return LineText(code, true); };
    ExpectTable(with_side, {{u"11", u"2.5 大"},
                            {u"-12", u"2.5/3 小"},
                            {u"9", u"2 大"},
                            {u"1", u"0 大"},
                            {u"-2", u"0/0.5 小"},
                            {u"1003", u"250.5 大"},  // lines have no side marker
                            {u"42", u"10/10.5 大"}});
    const auto without_side = [](std::u16string_view code) { return LineText(code, false); };
    ExpectTable(without_side, {{u"-12", u"2.5/3"}, {u"9", u"2"}});
}

// Under a locale whose decimal mark is a comma, numbers are still written and read with a dot. The
// test is skipped where that locale cannot be set up.
TEST(BetText, NumbersIgnoreTheUsersLocale) {
    test::CommaLocale german;
    if (!german.Active()) {
        GTEST_SKIP() << test::CommaLocale::kName << " is not available and cannot be generated";
    }
    EXPECT_EQ(FootballHandicapText(u"42"), u"十球/10.5");
    EXPECT_EQ(FootballHandicapText(u"-1000"), u"受让 249.5/250.0");
    EXPECT_EQ(BasketballHandicapText(u"4"), u"1.5");
    EXPECT_EQ(LineText(u"11", true), u"2.5 大");
    EXPECT_EQ(DisplayedOdds(u"0,95"), u"1.000");  // a comma is no decimal mark on the wire
    EXPECT_EQ(DisplayedOdds(u"0.95"), u"1.950");
    EXPECT_EQ(Format("%.2f|%g", 1234.5, 0.25), u"1234.50|0.25");
}

TEST(BetText, LineZeroIsNoLine) {
    EXPECT_EQ(LineText(u"0", true), u"");
    EXPECT_EQ(LineText(u"", false), u"");
}

TEST(BetText, CorrectScores) {
    // Valid codes run from 1 to 26, and 26 is the word for any other score.
    const TextCase cases[] = {{u"1", u"1 : 0"},    {u"3", u"2 : 1"},  {u"10", u"4 : 3"},
                              {u"11", u"0 : 0"},   {u"16", u"0 : 1"}, {u"25", u"3 : 4"},
                              {u"26", u"其他比分"}};
    for (const TextCase& c : cases) {
        // The text is prefilled so the checks can show that a valid code overwrites it.
        std::u16string text = u"before";
        EXPECT_TRUE(CorrectScoreText(c.code, text));
        EXPECT_EQ(text, c.text);
    }
    // Codes outside 1 to 26 and non-numeric text return false and leave the text as it was.
    for (std::u16string_view code : {u"27", u"0", u"-1", u"", u"x"}) {
        std::u16string text = u"before";
        EXPECT_FALSE(CorrectScoreText(code, text));
        EXPECT_EQ(text, u"before");
    }
}

struct SelectionCase {
    std::u16string_view sport;
    std::u16string_view kind;
    std::u16string_view selection;
    std::u16string_view text;
};

// The arguments are sport, kind, selection and the two team names. Sport 9 reads handicaps on the
// basketball half-point scale, while other sports, empty included, use the football one. For kind
// 0 a positive code names the home team giving the handicap and a negative one the away team
// taking it. A code above 1000 swaps the team, while 1000 itself does not.
TEST(BetText, SelectionTexts) {
    const SelectionCase cases[] = {
        // Handicap: the sign and the thousands mark together name the side.
        {u"1", u"0", u"3", u"主队(让半球)"},
        {u"1", u"0", u"-3", u"客队(受让 半球)"},
        {u"1", u"0", u"1003", u"客队(让半球)"},
        {u"1", u"0", u"-1003", u"主队(受让 半球)"},
        {u"1", u"0", u"1000", u"主队(让249.5/250.0)"},
        {u"1", u"0", u"-1000", u"客队(受让 249.5/250.0)"},
        {u"1", u"0", u"1001", u"客队(让平手)"},
        {u"9", u"0", u"4", u"主队(让1.5)"},
        {u"9", u"0", u"-4", u"客队(受让 1.5)"},
        {u"", u"0", u"5", u"主队(让一球)"},
        // Win/draw/lose: a bit set of home outcomes.
        {u"1", u"1", u"1", u"主队(左选项)胜"},
        {u"1", u"1", u"2", u"主队(左选项)平"},
        {u"1", u"1", u"3", u"主队(左选项)胜或平"},
        {u"1", u"1", u"4", u"主队(左选项)负"},
        {u"1", u"1", u"5", u"主队(左选项)胜或负"},
        {u"1", u"1", u"6", u"主队(左选项)平或负"},
        {u"1", u"1", u"7", u""},
        {u"1", u"1", u"01", u""},
        {u"1", u"2", u"3", u"2 : 1"},
        {u"1", u"2", u"27", u""},
        {u"1", u"3", u"11", u"2.5 大"},
        {u"9", u"6", u"-12", u"2.5/3 小"},
        {u"9", u"7", u"1", u"单数"},
        {u"9", u"7", u"2", u"双数"},
        {u"9", u"7", u"", u"双数"},
        {u"1", u"4", u"1", u""},
        {u"1", u"", u"1", u""},
    };
    // Kind 1 reads the selection as bits 1, 2 and 4 for the home outcomes and joins two of them
    // with 或, while 7 and "01" give nothing. Kind 2 uses correct scores, and 3 and 6 use line
    // texts with the side. Kind 7 gives 单数 for 1, while 2 and empty give 双数. Kind 4 and an empty
    // kind give nothing.
    for (const SelectionCase& c : cases) {
        EXPECT_EQ(SelectionText(c.sport, c.kind, c.selection, u"主队", u"客队"), c.text)
            << "sport " << Utf16ToUtf8(c.sport) << " kind " << Utf16ToUtf8(c.kind) << " selection "
            << Utf16ToUtf8(c.selection);
    }
}

// Codes 1 and 3 are the two outcomes and 2 and 4 their halves. Seen from the other side these
// swap, while 0 stays the same and other codes give nothing.
TEST(BetText, ResultWordsFromEitherSide) {
    const auto own = [](std::u16string_view code) { return ResultWord(code, true); };
    ExpectTable(own, {{u"0", u"平"},
                      {u"1", u"赢"},
                      {u"2", u"赢一半"},
                      {u"3", u"输"},
                      {u"4", u"输一半"},
                      {u"5", u""},
                      {u"", u""}});
    const auto other = [](std::u16string_view code) { return ResultWord(code, false); };
    ExpectTable(other, {{u"0", u"平"},
                        {u"1", u"输"},
                        {u"2", u"输一半"},
                        {u"3", u"赢"},
                        {u"4", u"赢一半"},
                        {u"-1", u""}});
}

}  // namespace
}  // namespace ludora
