// CSV for spreadsheet programs: the byte-order mark, the quoting of fields and texts that
// would otherwise run as formulas.
#include "base/csv.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace ludora {
namespace {

// Each case pairs a UTF-8 input with the exact field expected. Quotes are added only for a comma,
// a quote or a line break, and quotes inside are doubled. A leading "'" is added only to text a
// spreadsheet would read as a formula, so plain signed numbers such as "-100.00" and "+3.5" pass
// unchanged.
TEST(CsvTest, FieldsAreQuotedOnlyWhenTheyNeedIt) {
    struct Case {
        const char* text;
        const char* field;
    } cases[] = {
        {"", ""},
        {"曼城 vs 利物浦", "曼城 vs 利物浦"},
        {"1,000.00", "\"1,000.00\""},
        {"他说\"好\"", "\"他说\"\"好\"\"\""},
        {"\"", "\"\"\"\""},
        {"两行\n文字", "\"两行\n文字\""},
        {"a\r\nb", "\"a\r\nb\""},
        {"-100.00", "-100.00"},
        {"+3.5", "+3.5"},
        {"-", "'-"},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"+86 138", "'+86 138"},
        {"-1.2.3", "'-1.2.3"},
        {"\tx", "'\tx"},
        {"a=b", "a=b"},
    };
    for (const Case& c : cases) {
        // The input is streamed on failure so the failing case can be told apart.
        EXPECT_EQ(CsvField(Utf8ToUtf16(c.text)), c.field) << c.text;
    }
}

TEST(CsvTest, TheDocumentStartsWithTheMarkAndEndsEveryLineWithCrLf) {
    // The mark is written even when there are no rows.
    EXPECT_EQ(CsvDocument({}), "\xEF\xBB\xBF");
    const std::vector<CsvRow> rows{
        {u"时间", u"金额", u"备注"},
        {u"2023-03-15 12:00:00", u"-100.00", u"流水号: A,B"},
        {u"", u"", u""},
    };
    // The comma in the third field forces quotes, and a row of three empty fields still keeps its
    // two separators.
    EXPECT_EQ(CsvDocument(rows),
              "\xEF\xBB\xBF"
              "时间,金额,备注\r\n"
              "2023-03-15 12:00:00,-100.00,\"流水号: A,B\"\r\n"
              ",,\r\n");
}

}  // namespace
}  // namespace ludora
