/*
 * Checks the amount helpers. ZeroPad and OddsCode pad texts, UsableOdds decides whether odds may
 * be sent, and OddsThousandths truncates a double to whole thousandths, keeping every
 * three-decimal odds exact.
 */
#include "domain/amounts.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "base/text.h"

namespace ludora {
namespace {

TEST(Amounts, ZeroPad) {
    struct Case {
        std::u16string_view text;
        int width;
        std::u16string_view padded;
    };
    // Width counts UTF-16 units and padding goes on the left only, so u"中" at width 3 gets two
    // zeros. Texts already at or over the width, and zero or negative widths, come back unchanged.
    const Case cases[] = {
        {u"7", 3, u"007"}, {u"1234", 3, u"1234"},      {u"123", 3, u"123"},
        {u"", 4, u"0000"}, {u"42", 10, u"0000000042"}, {u"12345678901", 10, u"12345678901"},
        {u"7", 0, u"7"},   {u"7", -5, u"7"},           {u"中", 3, u"00中"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZeroPad(c.text, c.width), c.padded) << c.width;
    }
}

TEST(Amounts, OddsCodes) {
    struct Case {
        std::u16string_view odds;
        std::u16string_view code;
        bool usable;  // a bet may be sent with it
    };
    // A code is the odds in thousandths, truncated and padded to eight places: 1.234567 gives
    // 1234, so 00001234. A minus sign takes one of the eight places. Values past int range clamp
    // to INT_MAX or INT_MIN and then run longer than the width. Odds are usable only when their
    // thousandths are above zero, so 0.0009 is not and 0.001 is.
    const Case cases[] = {
        {u"0.85", u"00000850", true},      {u"1.234567", u"00001234", true},
        {u"", u"00000000", false},         {u"0.9", u"00000900", true},
        {u"0.95", u"00000950", true},      {u"abc", u"00000000", false},
        {u"1.001", u"00001001", true},     {u"2.01", u"00002010", true},
        {u"16.38", u"00016380", true},     {u"0.0009", u"00000000", false},
        {u"0.9999", u"00000999", true},    {u" 7.5", u"00007500", true},
        {u"-0.85", u"-0000850", false},    {u"-0.050", u"-0000050", false},
        {u"0.001", u"00000001", true},     {u"1e30", u"2147483647", true},
        {u"-1e30", u"-2147483648", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OddsCode(c.odds), c.code) << Utf16ToUtf8(c.odds);
        EXPECT_EQ(UsableOdds(c.odds), c.usable) << Utf16ToUtf8(c.odds);
    }
    // The second argument sets the width, here seven places.
    EXPECT_EQ(OddsCode(u"0.95", 7), u"0000950");
}

// Every odds the server can send with three decimals keeps all its thousandths, although
// many of them have no exact double (1.001 * 1000 is 1000.9999999999999 in double precision).
TEST(Amounts, ThreeDecimalOddsKeepTheirThousandths) {
    // The loop covers 0.000 through 100.000. ASSERT stops at the first failure instead of
    // reporting up to a hundred thousand.
    for (int thousandths = 0; thousandths <= 100000; ++thousandths) {
        char text[32];
        // Thousandths 1001 give the text 1.001, so each value goes through the same text-to-double
        // path as odds read from text.
        std::snprintf(text, sizeof(text), "%d.%03d", thousandths / 1000, thousandths % 1000);
        ASSERT_EQ(OddsThousandths(ToDouble(AsciiToUtf16(text))), thousandths) << text;
    }
}

// Truncation drops the fraction on both sides of zero, and results past int range clamp to its
// ends.
TEST(Amounts, OddsThousandthsTruncateTowardZero) {
    EXPECT_EQ(OddsThousandths(0.8509), 850);
    EXPECT_EQ(OddsThousandths(-0.8509), -850);
    EXPECT_EQ(OddsThousandths(0.0), 0);
    EXPECT_EQ(OddsThousandths(1e300), INT_MAX);
    EXPECT_EQ(OddsThousandths(-1e300), INT_MIN);
}

}  // namespace
}  // namespace ludora
