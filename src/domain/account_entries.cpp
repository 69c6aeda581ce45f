#include "domain/account_entries.h"

#include "base/text.h"

namespace ludora {
namespace {

struct EntryKind {
    int code;
    std::u16string_view label;
};

constexpr EntryKind kEntryKinds[] = {
    {1, u"买彩/提彩"},
    {2, u"让球盘下注盈亏"},
    {3, u"提彩手续费"},
    {4, u"超级用户交费"},
    {5, u"超级用户佣金"},
    {6, u"胜负平盘投注盈亏"},
    {7, u"比分盘投注盈亏"},
    {8, u"超级用户拨款"},
    {9, u"大小球盘投注盈亏"},
    {10, u"大小牌盘投注盈亏"},
    {11, u"NBA大小分盘投注盈亏"},
    {12, u"NBA单双数盘投注盈亏"},
    {13, u"过关投注盈亏"},
    {14, u"胜负平盘开盘盈亏"},
    {15, u"比分盘开盘盈亏"},
    {16, u"大小球盘开盘盈亏"},
    {17, u"大小牌盘开盘盈亏"},
    {18, u"NBA大小分盘开盘盈亏"},
    {19, u"NBA单双数盘开盘盈亏"},
    {20, u"活动彩金"},
    {21, u"提彩驳回"},
    {23, u"增加/减少受信"},
    {24, u"借款/还款"},
    {30, u"银行直接入款"},
    {40, u"走地亚洲盘盈亏"},
    {41, u"走地大小球盈亏"},
    {50, u"冠军/指数盈亏"},
    {55, u"DDZ拨入/拨出"},
    {66, u"Keno拨入/拨出"},
    {77, u"Lotto拨入/拨出"},
    {103, u"体育欧洲厅拨入/拨出"},
    {105, u"电子竞技拨入/拨出"},
    // Transfers to and from partner gaming platforms, each under its short name (33 is written
    // with a hyphen), and 31 a deposit-bonus entry of the first one. An operator with other
    // partners renames them here.
    {22, u"AG拨入/拨出"},
    {31, u"AG存款优惠流水"},
    {33, u"BB-拨入/拨出"},
    {44, u"PT拨入/拨出"},
    {99, u"MG拨入/拨出"},
    {100, u"OG拨入/拨出"},
    {101, u"EA拨入/拨出"},
    {102, u"SA拨入/拨出"},
    {104, u"GD拨入/拨出"},
};

}  // namespace

std::u16string AccountEntryLabel(std::u16string_view code) {
    const int c = ToInt(code);
    for (const EntryKind& kind : kEntryKinds) {
        if (kind.code == c) {
            return std::u16string(kind.label);
        }
    }
    return {};
}

}  // namespace ludora
