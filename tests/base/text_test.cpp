#include "base/text.h"

#include <gtest/gtest.h>

#include <climits>

namespace ludora {
namespace {

TEST(Gbk, RoundTripsChineseAndAscii) {
    const std::u16string text = u"曼彻斯特联|半球/一球|1.925\n英超";
    const std::string gbk = Utf16ToGbk(text);
    EXPECT_EQ(gbk.substr(0, 2), "\xC2\xFC");  // 曼
    EXPECT_EQ(GbkToUtf16(gbk), text);
}

TEST(Gbk, BadBytesBecomeReplacementWithoutSwallowingSeparators) {
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"a\xC2", u"a\uFFFD"},    // truncated at the end
        {"\xC2,b", u"\uFFFD,b"},  // lead byte before an ASCII byte keeps that byte
        {"\xC2|b", u"\u8055b"},   // but "|" can be a trail byte: decode before splitting
        {"\xC2\n", u"\uFFFD\n"},  // and the line end
        {"\xFF"
         "a",
         u"\uFFFD"
         "a"},                    // never a lead byte
        {"\x80", u"\u20AC"},      // the euro sign
        {"\xA2\xE3", u"\uFFFD"},  // a well-formed pair with no character
        {"\xA1|x", u"\uFFFD|x"},  // ... keeps an ASCII second byte
        {"\xA1\x40", u"\uFFFD@"},
        {std::string("x\0y", 3), std::u16string(u"x\0y", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GbkToUtf16(c.bytes), c.text);
    }
}

// Over the whole table: a lead byte and an ASCII byte are either one character or a
// replacement followed by that ASCII byte, never a replacement that swallows it.
TEST(Gbk, NoPairSwallowsAnAsciiByte) {
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int ascii = 0x40; ascii <= 0x7E; ++ascii) {
            const std::string bytes = {static_cast<char>(lead), static_cast<char>(ascii)};
            const std::u16string text = GbkToUtf16(bytes);
            if (text.size() == 1) {
                EXPECT_NE(text[0], kReplacementChar) << lead << " " << ascii;
            } else {
                EXPECT_EQ(text, std::u16string({kReplacementChar, static_cast<char16_t>(ascii)}))
                    << lead << " " << ascii;
            }
        }
    }
}

TEST(Gbk, UnrepresentableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(Utf16ToGbk(u"a😀b\u20AC"), "a?b\x80");
    EXPECT_EQ(Utf16ToGbk(u"\xD800x"), "?x");
}

TEST(Utf8, MalformedInputBecomesReplacement) {
    EXPECT_EQ(Utf8ToUtf16("\xE4\xBD\xA0"), u"你");
    EXPECT_EQ(Utf8ToUtf16("\xE4\xBD"), u"\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAFx"), u"\uFFFD\uFFFDx");
    EXPECT_EQ(Utf16ToUtf8(u"😀"), "\xF0\x9F\x98\x80");
}

TEST(Format, PrintfFormatsIntoUtf16) {
    EXPECT_EQ(Format("%.3f", 1.9245), u"1.925");
    EXPECT_EQ(Format("%.2f", 12345.0), u"12345.00");
    EXPECT_EQ(Format("%08d", 900), u"00000900");
    EXPECT_EQ(Format("%06d", 100), u"000100");
    EXPECT_EQ(Format("%07d", -5), u"-000005");
    EXPECT_EQ(Format("%02X", 0xA), u"0A");
    EXPECT_EQ(Format("%u%02u%02u000000", 2026u, 3u, 7u), u"20260307000000");
    EXPECT_EQ(Format("%s 的让球为 %s", std::u16string(u"阿森纳"), "平手"), u"阿森纳 的让球为 平手");
    EXPECT_EQ(Format("%s", std::u16string(300, u'球')).size(), 300u);
}

TEST(Numbers, FollowTheCLibraryRules) {
    struct Case {
        std::u16string text;
        int i;
        double d;
    };
    const Case cases[] = {
        {u"  42abc", 42, 42.0}, {u"-7", -7, -7.0},    {u"+3.75|x", 3, 3.75},
        {u"", 0, 0.0},          {u"abc", 0, 0.0},     {u"\t-0.5", 0, -0.5},
        {u"1e3", 1, 1000.0},    {u"0x10", 0, 0.0},    {u"inf", 0, 0.0},
        {u".5", 0, 0.5},        {u"中12", 0, 0.0},    {u"99999999999", INT_MAX, 99999999999.0},
        {u"1e999", 1, 0.0},     {u"-1e999", -1, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToInt(c.text), c.i) << Utf16ToUtf8(c.text);
        EXPECT_DOUBLE_EQ(ToDouble(c.text), c.d) << Utf16ToUtf8(c.text);
    }
    EXPECT_EQ(ToInt(u"-99999999999"), INT_MIN);
    // However many leading zeros come first, the digits after them count.
    const std::u16string zeros = std::u16string(600, u'0') + u"17.5";
    EXPECT_EQ(ToInt(zeros), 17);
    EXPECT_DOUBLE_EQ(ToDouble(zeros), 17.5);
}

TEST(Strings, ReplaceAndTrim) {
    EXPECT_EQ(ReplaceAll(u"a!@b!@", u"!@", u""), u"ab");
    EXPECT_EQ(Trim(u" \t x y \r\n"), u"x y");
}

}  // namespace
}  // namespace ludora
