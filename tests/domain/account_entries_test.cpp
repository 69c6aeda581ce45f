/*
 * Checks AccountEntryLabel, which turns an account entry code into its display label. The first
 * test pins the fixed labels and the inputs that give no label. The second checks the partner
 * transfer codes only by the shape of their labels.
 */
#include "domain/account_entries.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace ludora {
namespace {

TEST(AccountEntries, Labels) {
    struct Case {
        std::u16string_view code;
        std::u16string_view label;
    };
    // The whole table of fixed labels, then the edges.
    const Case cases[] = {
        {u"1", u"买彩/提彩"},
        {u"2", u"让球盘下注盈亏"},
        {u"3", u"提彩手续费"},
        {u"4", u"超级用户交费"},
        {u"5", u"超级用户佣金"},
        {u"6", u"胜负平盘投注盈亏"},
        {u"7", u"比分盘投注盈亏"},
        {u"8", u"超级用户拨款"},
        {u"9", u"大小球盘投注盈亏"},
        {u"10", u"大小牌盘投注盈亏"},
        {u"11", u"NBA大小分盘投注盈亏"},
        {u"12", u"NBA单双数盘投注盈亏"},
        {u"13", u"过关投注盈亏"},
        {u"14", u"胜负平盘开盘盈亏"},
        {u"15", u"比分盘开盘盈亏"},
        {u"16", u"大小球盘开盘盈亏"},
        {u"17", u"大小牌盘开盘盈亏"},
        {u"18", u"NBA大小分盘开盘盈亏"},
        {u"19", u"NBA单双数盘开盘盈亏"},
        {u"20", u"活动彩金"},
        {u"21", u"提彩驳回"},
        {u"23", u"增加/减少受信"},
        {u"24", u"借款/还款"},
        {u"30", u"银行直接入款"},
        {u"40", u"走地亚洲盘盈亏"},
        {u"41", u"走地大小球盈亏"},
        {u"50", u"冠军/指数盈亏"},
        {u"55", u"DDZ拨入/拨出"},
        {u"66", u"Keno拨入/拨出"},
        {u"77", u"Lotto拨入/拨出"},
        {u"103", u"体育欧洲厅拨入/拨出"},
        {u"105", u"电子竞技拨入/拨出"},
        {u" 2", u"让球盘下注盈亏"},
        {u"25", u""},
        {u"0", u""},
        {u"", u""},
        {u"-1", u""},
        {u"106", u""},
    };
    // A leading space is tolerated, so " 2" gives the same label as "2". Codes outside the table,
    // zero, negative and empty codes give an empty label. The code is printed on failure.
    for (const Case& c : cases) {
        EXPECT_EQ(AccountEntryLabel(c.code), c.label) << Utf16ToUtf8(c.code);
    }
}

TEST(AccountEntries, PartnerPlatformTransfers) {
    // For these codes only the 拨入/拨出 suffix and a non-empty prefix are fixed, and only 33 puts a
    // dash right before the suffix.
    for (std::u16string_view code : {u"22", u"33", u"44", u"99", u"100", u"101", u"102", u"104"}) {
        const std::u16string label = AccountEntryLabel(code);
        EXPECT_TRUE(label.ends_with(u"拨入/拨出")) << Utf16ToUtf8(code);
        // Sizes count UTF-16 code units, so a label longer than the suffix has some text before
        // it.
        EXPECT_GT(label.size(), std::u16string_view(u"拨入/拨出").size());
        EXPECT_EQ(label.ends_with(u"-拨入/拨出"), code == u"33") << Utf16ToUtf8(code);
    }
    // Code 31 is only required to have some label.
    EXPECT_NE(AccountEntryLabel(u"31"), u"");
}

}  // namespace
}  // namespace ludora
