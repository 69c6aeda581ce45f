/*
 * Shows the detail lines of one bet record in one of four lists, chosen by the detail kind given
 * at construction. On "windowinit", Fill writes the first line's combination text to the info
 * label. It then shows only the list whose index equals the kind and hides the other three.
 * Finally it adds one text row per line, with the columns that Columns picks for that kind.
 */
#include "records/bet_record_detail_dlg.h"

#include <array>

#include "base/text.h"
#include "ui/header_sort.h"
#include "ui/notify_map.h"

namespace ludora {

namespace {

// Fill shows element k for kind k, so this order must match the detail-kind numbering that Columns
// switches on.
constexpr std::array<std::u16string_view, 4> kDetailLists = {u"listWJGGDetail", u"listYJGGDetail",
                                                             u"listWJKPDetail", u"listYJKPDetail"};

// Texts 5 and 6 are the two sides: "A" and "B" give "A vs B".
std::u16string Match(const BetDetailLine& line) {
    return line.texts[5] + u" vs " + line.texts[6];
}

// Adds the stake back to the net odds: "0.85" becomes "1.850".
std::u16string WithStake(const std::u16string& netOdds) {
    return Format("%.3f", ToDouble(netOdds) + 1.0);
}

// The columns of one line in the list of each detail kind.
std::vector<std::u16string> Columns(const BetDetailLine& line, int kind) {
    const auto& s = line.texts;
    switch (kind) {
        case kDetailUnsettledParlay:
            // The two parlay kinds share the match and the odds with stake; the settled kind also
            // shows text 0.
            return {Match(line), s[1], s[3], WithStake(s[4])};
        case kDetailSettledParlay:
            return {Match(line), s[0], s[1], s[3], WithStake(s[4])};
        case kDetailUnsettledOpened:
            return {s[1], s[3], s[4]};
        case kDetailSettledOpened:
            return {s[1], s[3], s[4], s[5], s[6], s[0]};
        default:
            return {};
    }
}

}  // namespace

CBetRecordDetailDlg::CBetRecordDetailDlg(const BetDetailLines& lines, int detailKind)
    : m_strXml(u"UIBetRecordsDetail.xml"), m_lines(lines), m_detailKind(detailKind) {}

void CBetRecordDetailDlg::Notify(TNotifyUI& msg) {
    if (msg.sType == u"windowinit") {
        Fill();
    } else if (msg.sType == u"headerclick") {
        SortListByHeader(msg.pSender);
    } else {
        static const ClickMap<CBetRecordDetailDlg> kClicks{
            {u"btnClose", [](CBetRecordDetailDlg& dlg) { dlg.Close(IDOK); }},
        };
        kClicks.Dispatch(*this, msg);
    }
    WindowImplBase::Notify(msg);
}

void CBetRecordDetailDlg::Fill() {
    if (CControlUI* info = m_PaintManager.FindControl(u"lblCombInfo");
        info != nullptr && !m_lines.empty()) {
        info->SetText(m_lines.front().texts[2]);
    }
    // An out-of-range kind leaves all four lists as the skin has them and adds no rows.
    if (m_detailKind < 0 || m_detailKind >= static_cast<int>(kDetailLists.size())) {
        return;
    }
    CListUI* shown = nullptr;
    for (std::size_t k = 0; k < kDetailLists.size(); ++k) {
        auto* list = dynamic_cast<CListUI*>(m_PaintManager.FindControl(kDetailLists[k]));
        if (list == nullptr) {
            continue;
        }
        const bool mine = static_cast<int>(k) == m_detailKind;
        list->SetVisible(mine);
        if (mine) {
            shown = list;
        }
    }
    if (shown == nullptr) {
        return;
    }
    // An empty `lines` shows the chosen list with no rows and leaves the info label unchanged.
    for (const BetDetailLine& line : m_lines) {
        auto* row = new CListTextElementUI;
        shown->Add(row);
        int column = 0;
        for (const std::u16string& text : Columns(line, m_detailKind)) {
            row->SetText(column++, text);
        }
        // The two results of a bet taken on a settled market: the banker's and the taker's.
        if (m_detailKind == kDetailSettledOpened) {
            // For this kind, texts 5 and 6 are amounts and are coloured by their sign through
            // MoneyColor.
            row->SetTextColor(3, MoneyColor(ToDouble(line.texts[5])));
            row->SetTextColor(4, MoneyColor(ToDouble(line.texts[6])));
        }
    }
}

}  // namespace ludora
