#include "domain/odds_format.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace ludora {
namespace {

TEST(OddsFormat, ConversionTable) {
    struct Row {
        const char16_t* net;
        const char16_t* hongKong;
        const char16_t* malay;
        const char16_t* indonesian;
    };
    const Row rows[] = {
        // Exactly 1: every format shows 1.000 (neither side of the -1/n switch).
        {u"1.000", u"1.000", u"1.000", u"1.000"},
        {u"1", u"1.000", u"1.000", u"1.000"},
        {u"0.925", u"0.925", u"0.925", u"-1.081"},  // -1.08108...
        {u"0.975", u"0.975", u"0.975", u"-1.026"},  // -1.02564...
        {u"1.025", u"1.025", u"-0.976", u"1.025"},  // -0.97560...
        {u"0.800", u"0.800", u"0.800", u"-1.250"},
        {u"1.250", u"1.250", u"-0.800", u"1.250"},
        // -1/n exactly halfway at the third decimal rounds away from zero: 1/0.64 = 1.5625,
        // 1/1.6 = 0.625 exactly (printf's "%.3f" would write -1.562 for the first).
        {u"0.640", u"0.640", u"0.640", u"-1.563"},
        {u"0.32", u"0.320", u"0.320", u"-3.125"},
        {u"1.6", u"1.600", u"-0.625", u"1.600"},
        // A quote with more decimals is rounded the same way, and -1/n taken of it exactly.
        {u"0.9125", u"0.913", u"0.913", u"-1.096"},  // 1/0.9125 = 1.09589...
        {u"0.9995", u"1.000", u"1.000", u"-1.001"},  // still below 1: -1/n, 1.0005 rounds up
        {u"1.0004", u"1.000", u"-1.000", u"1.000"},  // just above 1: -1/n for Malay
        {u"2.5", u"2.500", u"-0.400", u"2.500"},
        {u"0.05", u"0.050", u"0.050", u"-20.000"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Utf16ToUtf8(r.net));
        EXPECT_EQ(OddsInFormat(OddsFormat::HongKong, r.net, u"dec"), r.hongKong);
        EXPECT_EQ(OddsInFormat(OddsFormat::Malay, r.net, u"dec"), r.malay);
        EXPECT_EQ(OddsInFormat(OddsFormat::Indonesian, r.net, u"dec"), r.indonesian);
        // Decimal odds are the boards' own text, untouched.
        EXPECT_EQ(OddsInFormat(OddsFormat::Decimal, r.net, u"1.925"), u"1.925");
    }
}

TEST(OddsFormat, QuotesWithoutAnAsianFormShowTheDecimalText) {
    // No number, a negative one, or zero where -1/n would divide by it.
    for (const char16_t* net : {u"", u"abc", u"0.9x", u"-0.5", u"1e3", u"12345678901234567"}) {
        SCOPED_TRACE(Utf16ToUtf8(net));
        for (const OddsFormat f : kOddsFormats) {
            EXPECT_EQ(OddsInFormat(f, net, u"1.500"), u"1.500");
        }
    }
    EXPECT_EQ(OddsInFormat(OddsFormat::Indonesian, u"0", u"1.000"), u"1.000");
    EXPECT_EQ(OddsInFormat(OddsFormat::Malay, u"0", u"1.000"), u"0.000");
    EXPECT_EQ(OddsInFormat(OddsFormat::HongKong, u" 0.95 ", u""), u"0.950");
}

TEST(OddsFormat, NamesAndKeysRoundTrip) {
    const char16_t* names[] = {u"欧洲盘", u"香港盘", u"马来盘", u"印尼盘"};
    for (std::size_t i = 0; i < kOddsFormats.size(); ++i) {
        EXPECT_EQ(OddsFormatName(kOddsFormats[i]), names[i]);
        EXPECT_EQ(OddsFormatFromKey(OddsFormatKey(kOddsFormats[i])), kOddsFormats[i]);
    }
    EXPECT_FALSE(OddsFormatFromKey("").has_value());
    EXPECT_FALSE(OddsFormatFromKey("Malay").has_value());
}

}  // namespace
}  // namespace ludora
