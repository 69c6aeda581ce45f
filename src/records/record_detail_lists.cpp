// The lists whose rows open details: parlays with their legs, and the markets the user opened
// as banker with the bets taken on them.
#include <algorithm>

#include "domain/parlay.h"
#include "records/bet_record_detail_dlg.h"
#include "records/record_lists.h"
#include "records/record_text.h"

namespace ludora {

using namespace records;

namespace {

using Lines = std::vector<std::u16string_view>;

// Writes one named field of a template row; colour 0 is passed on when the caller gives none.
void SetIn(CListRows::Row* row, std::u16string_view name, std::u16string_view text,
           DWORD color = 0) {
    row->Set(name, text, color);
}

// Stores the record id on the row's details button, where Notify reads it back to find the
// record's lines.
void SetDetailId(CListRows::Row* row, std::u16string_view id) {
    row->SetUserData(u"btnDetail", id);
}

// Settled totals: a result above 0 adds to profit, and zero or below adds to loss, so loss sums as
// a negative figure.
struct ProfitAndLoss {
    int count = 0;
    double profit = 0;
    double loss = 0;
    void Add(double result) {
        ++count;
        (result > 0 ? profit : loss) += result;
    }
};

}  // namespace

// Sets the item layout before each row is added, so every row of one list is built from the layout
// its ParseReply names.
CListRows::Row* CBRDetailBase::AddTemplateRow(std::u16string_view layout) {
    m_rows.SetLayout(layout);
    return &m_rows.AddRow();
}

// Only clicks on a details button whose user data names a record with at least one detail line
// open the dialog; anything else is ignored.
void CBRDetailBase::Notify(TNotifyUI& msg) {
    if (msg.sType != u"click" || msg.pSender == nullptr || msg.pSender->GetName() != u"btnDetail") {
        return;
    }
    const std::u16string id = msg.pSender->GetUserData();
    if (id.empty()) {
        return;
    }
    auto it = m_details.find(id);
    if (it == m_details.end() || it->second.empty()) {
        return;
    }
    // The dialog reads the lines while it runs; a copy keeps them still even if this list is
    // queried again meanwhile.
    const BetDetailLines lines = it->second;
    CBetRecordDetailDlg dialog(lines, m_detailKind);
    RunDialog(dialog, m_hOwner, u"详细清单");
}

// --- parlays --------------------------------------------------------------------------------

namespace {

// Reads the parlays of `lines` into rows and details; `settled` picks the settled columns.
template <class AddRow>
std::u16string ReadParlays(const Lines& lines, bool settled, DetailTable& details,
                           const AddRow& addRow) {
    // Minimum field counts: a header short of these ends the walk, and a leg short of these is
    // skipped.
    const std::size_t headerFields = settled ? 9 : 6;
    const std::size_t legFields = settled ? 12 : 11;
    int count = 0;
    double occupied = 0;
    ProfitAndLoss results;
    std::size_t i = 1;
    // A header is read only while at least one line follows it, so a last header with nothing
    // after it is not listed.
    while (i + 1 < lines.size()) {
        const ReplyFields h = Split(lines[i], u'|');
        if (h.size() < headerFields) {
            break;
        }
        std::u16string typeName;
        int bets = 0;
        // Fills typeName and bets from h[1] and h[3]; bets multiplies the stake in the unsettled
        // total below.
        ParlayTypeName(h[1], h[3], typeName, bets);
        CListRows::Row* row = addRow();
        SetIn(row, u"lblBRMatchCount", h[1]);
        SetIn(row, u"lblBRCombType", typeName);
        SetIn(row, u"lblBRAmount", Money(h[2]));
        SetIn(row, u"lblBRTime", When(h[4]));
        SetIn(row, u"lblBRPlace", h[5]);
        SetIn(row, u"lblBRID", h[0]);
        SetDetailId(row, h[0]);
        ++count;
        if (settled) {
            const double result = ToDouble(h[7]);
            const std::u16string validity = Validity(h[8]);
            SetIn(row, u"lblBRIncome", Money(h[7]), MoneyColor(result));
            SetIn(row, u"lblBRStatus", validity, IsValidText(validity) ? kProfitColor : kLossColor);
            results.Add(result);
        } else {
            // Occupied funds are stake times bets: a 10.00 stake over 4 bets adds 40.00.
            occupied += ToDouble(h[2]) * bets;
        }

        // The legs it announces, as far as the reply has lines (a negative count has none).
        const long long announced = std::max(0LL, ToInt64(h[1]));
        // Example: with 6 lines, a header at 1 announcing 5 legs gives left 4, so 4 legs are read,
        // i becomes 6 and the walk ends.
        const std::size_t left = lines.size() - (i + 1);
        const std::size_t legs = std::min(left, static_cast<std::size_t>(announced));
        BetDetailLines legLines;
        for (std::size_t k = 0; k < legs; ++k) {
            const ReplyFields leg = Split(lines[i + 1 + k], u'|');
            if (leg.size() < legFields) {
                // A short leg line is skipped but still counted in legs, so the next header is
                // still found by position.
                continue;
            }
            BetDetailLine line;
            line.texts = {settled ? leg.Text(11) : u"暂无用",
                          BetKindName(leg[8]),
                          typeName,
                          SelectionText(leg[2], leg[8], leg[9], leg[4], leg[5]),
                          leg.Text(10),
                          leg.Text(4),
                          leg.Text(5)};
            legLines.push_back(std::move(line));
        }
        // try_emplace keeps the lines of the first record with an id; a later duplicate still gets
        // its row, but its details are dropped.
        details.try_emplace(h.Text(0), std::move(legLines));
        // Steps past the header and the legs actually read, not the legs announced.
        i += 1 + legs;
    }
    // The settled summary sums results and the unsettled one sums occupied funds; both count every
    // row added.
    if (settled) {
        return Format("共%d笔投注, 盈利: %.2f, 亏损: %.2f", results.count, results.profit,
                      results.loss);
    }
    return Format("共%d笔投注, 占用资金: %.2f", count, occupied);
}

}  // namespace

int CBRWJGG::ParseReply(const std::u16string& reply, std::u16string& error) {
    return ParseFrame(reply, error, [this](const Lines& lines) {
        return ReadParlays(lines, false, m_details,
                           [this] { return AddTemplateRow(u"UIListBRWJGGItem.xml"); });
    });
}

int CBRYJGG::ParseReply(const std::u16string& reply, std::u16string& error) {
    return ParseFrame(reply, error, [this](const Lines& lines) {
        return ReadParlays(lines, true, m_details,
                           [this] { return AddTemplateRow(u"UIListBRYJGGItem.xml"); });
    });
}

// --- opened markets -------------------------------------------------------------------------

namespace {

// Reads opened-market records into rows, details and a summary. Each record is a header line
// followed by the bet lines whose first field equals the header's; settled picks the settled
// columns.
template <class AddRow>
std::u16string ReadMarkets(const Lines& lines, bool settled, DetailTable& details,
                           const AddRow& addRow) {
    const std::size_t headerFields = settled ? 9 : 8;
    const std::size_t betFields = settled ? 7 : 4;
    int count = 0;
    double occupied = 0;
    ProfitAndLoss incomes;
    std::size_t i = 1;
    while (i < lines.size()) {
        const ReplyFields h = Split(lines[i], u'|');
        // The record runs until the first line of another market.
        std::size_t end = i + 1;
        std::vector<ReplyFields> bets;
        // Collects the following lines that share the header's first field; the first line that
        // differs starts the next record.
        while (end < lines.size()) {
            ReplyFields bet = Split(lines[end], u'|');
            if (bet[0] != h[0]) {
                break;
            }
            bets.push_back(std::move(bet));
            ++end;
        }
        // The walk moves past the bets before the header is checked, so a short header drops its
        // whole record and the walk goes on, unlike the parlay walk, which stops.
        i = end;
        if (h.size() < headerFields) {
            continue;
        }
        const std::u16string kind = BetKindName(h[1]);
        const std::u16string title = Format("%s vs %s %s 详细清单", h[3], h[4], kind);
        CListRows::Row* row = addRow();
        SetIn(row, u"lblBRMatch", Versus(h[3], h[4]));
        SetIn(row, u"lblBRType", kind);
        SetIn(row, u"lblBRID", h[0]);
        SetDetailId(row, h[0]);
        ++count;
        if (settled) {
            SetIn(row, u"lblBRScore", h[5]);
            // Settled rows show the amount with a fixed 0.00 in brackets; unsettled rows bracket
            // h[7] after h[5].
            SetIn(row, u"lblBRAmount", Format("%.2f(0.00)", ToDouble(h[6])));
            SetIn(row, u"lblBRTime", When(h[7]));
        } else {
            SetIn(row, u"lblBRAmount", Format("%.2f(%.2f)", ToDouble(h[5]), ToDouble(h[7])));
            SetIn(row, u"lblBRTime", When(h[6]));
            occupied += ToDouble(h[5]);
        }
        double income = 0;
        BetDetailLines betLines;
        for (const ReplyFields& bet : bets) {
            if (bet.size() < betFields) {
                continue;
            }
            BetDetailLine line;
            const std::u16string selection = SelectionText(u"", h[1], bet[1], u"", u"");
            if (settled) {
                line.texts = {When(bet[4]),
                              selection,
                              title,
                              DisplayedOdds(bet[2]),
                              Money(bet[3]),
                              Money(bet[5]),
                              Money(WithoutReturns(bet[6]))};
                // A settled market's income is the sum of bet[5] over its long-enough bet lines; a
                // market with no such lines shows 0.00 and counts as loss.
                income += ToDouble(bet[5]);
            } else {
                line.texts = {u"暂无用",
                              selection,
                              title,
                              DisplayedOdds(bet[2]),
                              Money(WithoutReturns(bet[3])),
                              h.Text(3),
                              h.Text(4)};
            }
            betLines.push_back(std::move(line));
        }
        if (settled) {
            SetIn(row, u"lblBRIncome", Format("%.2f", income), MoneyColor(income));
            incomes.Add(income);
        }
        details.try_emplace(h.Text(0), std::move(betLines));
    }
    if (settled) {
        return Format("共%d笔开盘, 盈利: %.2f, 亏损: %.2f", incomes.count, incomes.profit,
                      incomes.loss);
    }
    return Format("共%d笔开盘, 占用资金: %.2f", count, occupied);
}

}  // namespace

int CBRWJKP::ParseReply(const std::u16string& reply, std::u16string& error) {
    return ParseFrame(reply, error, [this](const Lines& lines) {
        return ReadMarkets(lines, false, m_details,
                           [this] { return AddTemplateRow(u"UIListBRWJKPItem.xml"); });
    });
}

int CBRYJKP::ParseReply(const std::u16string& reply, std::u16string& error) {
    return ParseFrame(reply, error, [this](const Lines& lines) {
        return ReadMarkets(lines, true, m_details,
                           [this] { return AddTemplateRow(u"UIListBRYJKPItem.xml"); });
    });
}

}  // namespace ludora
