/*
 * Tests the validation helpers. Matches checks an entire text against a regular expression,
 * measuring characters as GBK bytes. Malformed patterns give no match, and very long input is
 * handled without exhausting the stack. WholeAmount reads a whole number from typed text, and
 * IsBlank tells whether the text is empty or only whitespace. The patterns are the rules for user
 * name, password, amount, mobile number and email fields.
 */
#include "domain/validation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/text.h"

namespace ludora {
namespace {

// 1 to 20 ASCII letters, digits, underscores or hyphens.
constexpr std::u16string_view kUserName = u"^[a-zA-Z0-9_-]{1,20}$";
// 6 to 12 bytes, none of them whitespace.
constexpr std::u16string_view kPassword = u"^[\\S]{6,12}$";
// 2 to 6 digits, so 10 through 999999.
constexpr std::u16string_view kAmount = u"^[0-9]{2,6}$";
// Eleven digits: a 1, then a digit from 3 to 9, then nine more.
constexpr std::u16string_view kMobile = u"^[1]([3-9])[0-9]{9}$";
// A local part, an @, and a domain with at least one dotted part, so a bare host such as localhost
// fails.
constexpr std::u16string_view kEmail = u"^[a-zA-Z0-9_.+-]+@[a-zA-Z0-9_-]+(\\.[a-zA-Z0-9_-]+)+$";

struct Case {
    std::u16string_view pattern;
    std::u16string_view text;
    bool matches;
};

TEST(Validation, WholeTextMatches) {
    // "100\n" failing shows that $ does not match before a trailing newline.
    const Case cases[] = {
        {kUserName, u"zhang_san-01", true},
        {kUserName, u"", false},
        {kUserName, u"abcdefghijklmnopqrst", true},
        {kUserName, u"abcdefghijklmnopqrstu", false},
        {kUserName, u"zhang san", false},
        {kUserName, u"张三", false},
        {kPassword, u"abc123", true},
        {kPassword, u"abc12", false},
        {kPassword, u"abc 123", false},
        {kPassword, u"a&b#c%d+e|f", true},
        {kAmount, u"10", true},
        {kAmount, u"999999", true},
        {kAmount, u"1", false},
        {kAmount, u"1000000", false},
        {kAmount, u"12a", false},
        {kAmount, u"100\n", false},
        {kMobile, u"13812345678", true},
        {kMobile, u"12812345678", false},
        {kMobile, u"1381234567", false},
        {kEmail, u"li.si+bet@example.com.cn", true},
        {kEmail, u"li.si@localhost", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Matches(c.pattern, c.text), c.matches)
            << Utf16ToUtf8(c.pattern) << " on \"" << Utf16ToUtf8(c.text) << "\"";
    }
}

// Limits count GBK bytes: a Chinese character is two of them.
TEST(Validation, ChineseCharactersCountTwice) {
    // Each Chinese character counts as two bytes, so six characters (12 bytes) fit the 6–12
    // password rule and seven (14 bytes) do not.
    const Case cases[] = {
        {kPassword, u"六个汉字密码", true},     // 12 bytes
        {kPassword, u"七个汉字的密码", false},  // 14 bytes
        {kPassword, u"三个字", true},           // 6 bytes
        {kPassword, u"两字", false},            // 4 bytes
        {u"^[\\S]{4,6}$", u"验证码", true},     // 6 bytes
        {u"^.{3}$", u"中a", true},
        {u"^.{2}$", u"中a", false},
        {u"^[\\S]{2}$", u"\uD55C", false},  // no GBK form: one "?"
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Matches(c.pattern, c.text), c.matches)
            << Utf16ToUtf8(c.pattern) << " on \"" << Utf16ToUtf8(c.text) << "\"";
    }
}

TEST(Validation, BrokenPatternsMatchNothing) {
    // An unclosed bracket, a lone parenthesis and reversed bounds give false instead of an error.
    EXPECT_FALSE(Matches(u"^[a-z$", u"abc"));
    EXPECT_FALSE(Matches(u"(", u"("));
    EXPECT_FALSE(Matches(u"^a{2,1}$", u"aa"));
}

TEST(Validation, HugeInputDoesNotExhaustTheStack) {
    // 1 << 20 is 1,048,576 characters. Both patterns must return false here rather than crash.
    const std::u16string local(1 << 20, u'a');
    EXPECT_FALSE(Matches(kEmail, local + u"@example.com"));
    // The passing case that follows is 4084 characters plus the twelve of "@example.com", 4096 in
    // all.
    EXPECT_FALSE(Matches(u"^a+$", local));
    // Right at the limit the open-ended pattern still does its work.
    EXPECT_TRUE(Matches(kEmail, std::u16string(4084, u'a') + u"@example.com"));
}

// Amounts typed into fields that take any text come back only as typed, or not at all.
TEST(Validation, WholeAmountsAreTheDigitsTypedOrNothing) {
    // Only decimal digits within the range of int are accepted, with leading zeros and surrounding
    // whitespace allowed. 2147483647 is INT_MAX, and one more gives nullopt. Signs, inner spaces
    // and decimal points are also rejected. IsBlank is true only for empty or all-whitespace text.
    const struct {
        std::u16string_view text;
        std::optional<int> amount;
        bool blank;
    } cases[] = {
        {u"100", 100, false},
        {u" 100\t", 100, false},
        {u"0", 0, false},
        {u"0010", 10, false},
        {u"2147483647", 2147483647, false},
        {u"2147483648", std::nullopt, false},
        {u"99999999999999999999", std::nullopt, false},
        {u"12abc", std::nullopt, false},
        {u"1 000", std::nullopt, false},
        {u"10.5", std::nullopt, false},
        {u"-10", std::nullopt, false},
        {u"+10", std::nullopt, false},
        {u"abc", std::nullopt, false},
        {u"", std::nullopt, true},
        {u"  ", std::nullopt, true},
    };
    // Both helpers run on each text; only blank text makes IsBlank true.
    for (const auto& c : cases) {
        EXPECT_EQ(WholeAmount(c.text), c.amount) << Utf16ToUtf8(c.text);
        EXPECT_EQ(IsBlank(c.text), c.blank) << Utf16ToUtf8(c.text);
    }
}

}  // namespace
}  // namespace ludora
