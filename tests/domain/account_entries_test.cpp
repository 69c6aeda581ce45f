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
    const Case cases[] = {
        {u"1", u"买彩/提彩"},
        {u"2", u"让球盘下注盈亏"},
        {u"13", u"过关投注盈亏"},
        {u"17", u"大小牌盘开盘盈亏"},
        {u"19", u"NBA单双数盘开盘盈亏"},
        {u"21", u"提彩驳回"},
        {u"23", u"增加/减少受信"},
        {u"24", u"借款/还款"},
        {u"30", u"银行直接入款"},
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
    for (const Case& c : cases) {
        EXPECT_EQ(AccountEntryLabel(c.code), c.label) << Utf16ToUtf8(c.code);
    }
}

TEST(AccountEntries, PartnerPlatformTransfers) {
    for (std::u16string_view code : {u"22", u"33", u"44", u"99", u"100", u"101", u"102", u"104"}) {
        const std::u16string label = AccountEntryLabel(code);
        EXPECT_TRUE(label.ends_with(u"拨入/拨出")) << Utf16ToUtf8(code);
        EXPECT_GT(label.size(), std::u16string_view(u"拨入/拨出").size());
        EXPECT_EQ(label.ends_with(u"-拨入/拨出"), code == u"33") << Utf16ToUtf8(code);
    }
    EXPECT_NE(AccountEntryLabel(u"31"), u"");
}

}  // namespace
}  // namespace ludora
