/*
 * Checks the reply parsers: Split cuts UTF-16 text at one separator into ReplyFields,
 * ReadLineReply judges a single status line against a needed field count, and ReadListReply reads
 * a status line followed by one record per line under ListReplyRules. The expected failure texts
 * are compared exactly, so any change to the parsers' messages or edge rules shows up here. Both
 * readers are checked on empty text, a failing status with and without a message, and records that
 * are too short.
 */
#include "net/protocol.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"

namespace ludora {
namespace {

// Copies the fields into a vector so EXPECT_EQ can compare and print whole field lists.
std::vector<std::u16string> Texts(const ReplyFields& fields) {
    return std::vector<std::u16string>(fields.begin(), fields.end());
}

// Split gives one field more than there are separators: "a||b|" has three bars and yields four
// fields, and empty text yields one empty field rather than none.
TEST(Split, CountsEveryFieldIncludingEmptyOnes) {
    struct Case {
        std::u16string text;
        char16_t separator;
        std::vector<std::u16string> fields;
    };
    const Case cases[] = {
        {u"a||b|", u'|', {u"a", u"", u"b", u""}},
        {u"", u'|', {u""}},
        {u"1", u'|', {u"1"}},
        {u"|", u'|', {u"", u""}},
        {u"1|ok\r\nx", u'\n', {u"1|ok\r", u"x"}},  // "\r" stays with the line
        {u"曼联|切尔西", u'|', {u"曼联", u"切尔西"}},
        {u"127.0.0.1:8080", u':', {u"127.0.0.1", u"8080"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Texts(Split(c.text, c.separator)), c.fields) << Utf16ToUtf8(c.text);
    }
}

// Reading past the end, by [] or Text(), returns empty text instead of failing: index 2 is one
// past the last field of "a|b", and 99 is far past it.
TEST(Split, ReadingPastTheLastFieldGivesEmptyText) {
    const std::u16string text = u"a|b";
    const ReplyFields fields = Split(text, u'|');
    EXPECT_EQ(fields[1], u"b");
    EXPECT_EQ(fields[2], u"");
    EXPECT_EQ(fields.Text(99), u"");
}

// Decoding comes before splitting, so the trail byte is folded into one UTF-16 character and only
// the two real bars split, giving three fields.
TEST(Split, GbkTrailBarIsNotASeparatorOnceDecoded) {
    // 0xC2 0x7C is one GBK character whose second byte is "|".
    const std::u16string text = GbkToUtf16("1|\xC2\x7C|x");
    EXPECT_EQ(Split(text, u'|').size(), 3u);
}

// Success needs the text before the first bar to be exactly "1" and at least `needed` fields. On a
// failing status the second field becomes the failure text whatever `needed` is, and without a
// second field the format-error text is used.
TEST(LineReply, FollowsTheStatusConvention) {
    struct Case {
        std::u16string text;
        std::size_t needed;
        bool ok;
        std::u16string failure;
    };
    const Case cases[] = {
        {u"", 1, false, u"暂无数据!"},
        {u"1|欢迎|notice", 3, true, u""},
        {u"1|欢迎", 3, false, u"服务器返回信息格式错误"},  // success, too short
        {u"1", 1, true, u""},
        {u"0|密码错误", 3, false, u"密码错误"},  // the server's message, whatever is needed
        {u"0|", 2, false, u""},                  // an empty message is shown as it is
        {u"0", 1, false, u"服务器返回信息格式错误"},
        {u"0", 2, false, u"服务器返回信息格式错误"},
        {u"11|x", 2, false, u"x"},  // only the single character "1" is success
        {u" 1|x", 2, false, u"x"},
        {u"1\n|x", 2, false, u"x"},
    };
    for (const Case& c : cases) {
        const LineReply reply = ReadLineReply(c.text, c.needed);
        EXPECT_EQ(reply.ok, c.ok) << Utf16ToUtf8(c.text);
        EXPECT_EQ(reply.failure, c.failure) << Utf16ToUtf8(c.text);
    }
}

// The returned fields include the status field and keep empty fields, so the notice sits at index
// 2 of three.
TEST(LineReply, SuccessKeepsTheWholeLine) {
    const std::u16string text = u"1||滚动公告";
    const LineReply reply = ReadLineReply(text, 3);
    ASSERT_TRUE(reply.ok);
    EXPECT_EQ(reply.fields.size(), 3u);
    EXPECT_EQ(reply.fields[2], u"滚动公告");
}

// The first two characters are compared with "1|", and otherwise everything after them is the
// failure text: "0x" leaves "", and "ab|c|d\n1|2|3" leaves "|c|d\n1|2|3". Text shorter than that
// gives the message ending in "!", while a bare "1|" gives the same message without it.
TEST(ListReply, FollowsTheStatusConvention) {
    struct Case {
        std::u16string text;
        bool ok;
        std::u16string failure;
        std::size_t records;
    };
    // Every record line must split into at least three fields, or the whole reply fails.
    const ListReplyRules threeFields{.neededFields = 3};
    const Case cases[] = {
        {u"", false, u"暂无数据!", 0},
        {u"1", false, u"暂无数据!", 0},
        {u"1|", false, u"暂无数据", 0},
        {u"0|账户已冻结", false, u"账户已冻结", 0},
        {u"0x", false, u"", 0},  // two characters, not "1|": an empty message
        {u"ab|c|d\n1|2|3", false, u"|c|d\n1|2|3", 0},
        {u"1|\n1|2|3\n4|5|6", true, u"", 2},
        {u"1|ok\n1|2|3\n4|5", false, u"服务器返回信息格式错误", 0},
        {u"1|\n1|2|3\n", false, u"服务器返回信息格式错误", 0},  // a trailing line break
        {u"1|\r\n1|2|3", true, u"", 1},
    };
    for (const Case& c : cases) {
        const ListReply reply = ReadListReply(c.text, threeFields);
        EXPECT_EQ(reply.ok, c.ok) << Utf16ToUtf8(c.text);
        EXPECT_EQ(reply.failure, c.failure) << Utf16ToUtf8(c.text);
        EXPECT_EQ(reply.records.size(), c.records) << Utf16ToUtf8(c.text);
    }
}

// The status line is not a record even when it carries more text, as "1|2" does here.
TEST(ListReply, RecordsAreTheLinesAfterTheStatus) {
    const std::u16string text = u"1|2\n7|英超|曼联\n8|西甲|皇马";
    const ListReply reply = ReadListReply(text, {.neededFields = 3});
    ASSERT_TRUE(reply.ok);
    ASSERT_EQ(reply.records.size(), 2u);
    EXPECT_EQ(Texts(reply.records[0]), (std::vector<std::u16string>{u"7", u"英超", u"曼联"}));
    EXPECT_EQ(reply.records[1][2], u"皇马");
}

// With skipShortRecords, the empty line and "short|x" are dropped instead of failing the reply,
// leaving "1|2|3" and "4|5|6". With statusOnlyIsEmpty, a bare "1|" becomes success with no records
// and no failure text.
TEST(ListReply, LenientRulesSkipShortRecordsAndAcceptAnEmptyList) {
    const std::u16string text = u"1|\n1|2|3\n\nshort|x\n4|5|6";
    const ListReply skipped = ReadListReply(text, {.neededFields = 3, .skipShortRecords = true});
    ASSERT_TRUE(skipped.ok);
    ASSERT_EQ(skipped.records.size(), 2u);
    EXPECT_EQ(skipped.records[1][0], u"4");

    const ListReply empty = ReadListReply(u"1|", {.neededFields = 3, .statusOnlyIsEmpty = true});
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.records.empty());
    EXPECT_TRUE(empty.failure.empty());
}

}  // namespace
}  // namespace ludora
