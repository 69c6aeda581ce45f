// The lists of plain text rows: single bets, outright and index bets, peer-board bets.
#include "records/record_lists.h"
#include "records/record_text.h"

namespace ludora {

using namespace records;

namespace {

using Lines = std::vector<std::u16string_view>;

// Sums of the settled lists: results above 0 are profit, the rest loss.
struct Settled {
    int count = 0;
    double profit = 0;
    double loss = 0;
    void Add(double result) {
        ++count;
        (result > 0 ? profit : loss) += result;
    }
    // Both settled lists in this file share this wording; the count includes rows of every
    // validity.
    std::u16string Summary() const {
        return Format("共%d笔投注, 盈利: %.2f, 亏损: %.2f", count, profit, loss);
    }
};

// Unsettled sums: the count and total stake of the rows added.
struct Unsettled {
    int count = 0;
    double stakes = 0;
    void Add(double stake) {
        ++count;
        stakes += stake;
    }
    std::u16string Summary() const { return Format("共%d笔投注, 总资金: %.2f", count, stakes); }
};

// Only invalid texts are recoloured, so valid ones keep the list's colour; a null row is ignored.
void ColourValidity(CListRows::Row* row, int column, const std::u16string& validity) {
    if (row != nullptr && !IsValidText(validity)) {
        row->SetTextColor(column, kLossColor);
    }
}

// Colours the result column by sign through MoneyColor; null rows are skipped.
void ColourResult(CListRows::Row* row, int column, double result) {
    if (row != nullptr) {
        row->SetTextColor(column, MoneyColor(result));
    }
}

}  // namespace

// Unsettled single bets come one line per bet; the first line with fewer than 17 fields ends the
// walk, so no line after it is listed.
int CBRWJDS::ParseReply(const std::u16string& reply, std::u16string& error) {
    return ParseFrame(reply, error, [this](const Lines& lines) {
        Unsettled sum;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const ReplyFields f = Split(lines[i], u'|');
            if (f.size() < 17) {
                break;
            }
            const std::u16string validity = Validity(f[16]);
            // Column 7 holds the validity, which ColourValidity turns red when it is not the valid
            // text.
            auto* row = AddTextRow({Versus(f[9], f[10]), BetKindName(f[13]),
                                    AtOdds(SelectionText(f[7], f[13], f[14], f[9], f[10]), f[15]),
                                    Money(f[2]), When(f[4]), f.Text(5), f.Text(0), validity});
            ColourValidity(row, 7, validity);
            // The total sums the stakes in f[2], whether the bet is valid or not.
            sum.Add(ToDouble(f[2]));
        }
        return sum.Summary();
    });
}

// Settled rows need 20 fields; the result f[7] is shown in column 7 and coloured green, red or
// grey by its sign.
int CBRYJDS::ParseReply(const std::u16string& reply, std::u16string& error) {
    return ParseFrame(reply, error, [this](const Lines& lines) {
        Settled sum;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const ReplyFields f = Split(lines[i], u'|');
            if (f.size() < 20) {
                break;
            }
            const double result = ToDouble(f[7]);
            const std::u16string validity = Validity(f[8]);
            auto* row =
                AddTextRow({Versus(f[12], f[13]), f.Text(19), BetKindName(f[16]),
                            AtOdds(SelectionText(f[10], f[16], f[17], f[12], f[13]), f[18]),
                            Money(f[2]), When(f[4]), f.Text(5), Money(f[7]), validity, f.Text(0)});
            ColourResult(row, 7, result);
            ColourValidity(row, 8, validity);
            sum.Add(result);
        }
        return sum.Summary();
    });
}

// Each outright bet takes two lines, bet fields in a and item fields in b, so i steps by 2 and a
// trailing unpaired line is ignored.
int CBRWJGJ::ParseReply(const std::u16string& reply, std::u16string& error) {
    return ParseFrame(reply, error, [this](const Lines& lines) {
        Unsettled sum;
        for (std::size_t i = 1; i + 1 < lines.size(); i += 2) {
            const ReplyFields a = Split(lines[i], u'|');
            const ReplyFields b = Split(lines[i + 1], u'|');
            if (a.size() < 6 || b.size() < 11) {
                break;
            }
            // Unsettled outright rows are always shown as valid; no validity field is read.
            AddTextRow({b.Text(4), b.Text(3), AtOdds(b.Text(5), b[10]), Money(a[2]), When(a[4]),
                        a.Text(5), a.Text(0), u"有效"});
            // The stake is a[2], from the bet line, not the item line.
            sum.Add(ToDouble(a[2]));
        }
        return sum.Summary();
    });
}

// Settled pairs need 9 and 14 fields; a short pair ends the walk.
int CBRYJGJ::ParseReply(const std::u16string& reply, std::u16string& error) {
    return ParseFrame(reply, error, [this](const Lines& lines) {
        Settled sum;
        for (std::size_t i = 1; i + 1 < lines.size(); i += 2) {
            const ReplyFields a = Split(lines[i], u'|');
            const ReplyFields b = Split(lines[i + 1], u'|');
            if (a.size() < 9 || b.size() < 14) {
                break;
            }
            const double result = ToDouble(a[7]);
            const std::u16string validity = Validity(a[8]);
            // The column order differs from the unsettled outright list: b[13] comes second, and
            // the selection text comes from b[12] instead of b[5].
            auto* row =
                AddTextRow({b.Text(4), b.Text(13), b.Text(3), AtOdds(b.Text(12), b[10]),
                            Money(a[2]), When(a[4]), a.Text(5), Money(a[7]), validity, a.Text(0)});
            ColourResult(row, 7, result);
            ColourValidity(row, 8, validity);
            sum.Add(result);
        }
        return sum.Summary();
    });
}

// Peer-board lines need 10 fields; the total sums stakes from f[6].
int CBRWJWSP::ParseReply(const std::u16string& reply, std::u16string& error) {
    return ParseFrame(reply, error, [this](const Lines& lines) {
        Unsettled sum;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const ReplyFields f = Split(lines[i], u'|');
            if (f.size() < 10) {
                break;
            }
            AddTextRow({Versus(f[2], f[3]), SelectionText(u"", f[0], f[4], u"", u""),
                        BetKindName(f[0]), DisplayedOdds(f[5]), Money(f[6]), When(f[7]), f.Text(8),
                        WithoutReturns(f[9])});
            sum.Add(ToDouble(f[6]));
        }
        return sum.Summary();
    });
}

int CBRYJWSP::ParseReply(const std::u16string& reply, std::u16string& error) {
    return ParseFrame(reply, error, [this](const Lines& lines) {
        Settled sum;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const ReplyFields f = Split(lines[i], u'|');
            if (f.size() < 14) {
                break;
            }
            // The result f[11] is shown in column 8 and the validity f[13] in column 9, one place
            // right of the other settled lists because of the extra f[4] column.
            const double result = ToDouble(f[11]);
            const std::u16string validity = Validity(f[13]);
            auto* row = AddTextRow({Versus(f[2], f[3]), SelectionText(u"", f[0], f[5], u"", u""),
                                    BetKindName(f[0]), f.Text(4), DisplayedOdds(f[6]), Money(f[7]),
                                    When(f[8]), f.Text(9), Money(f[11]), validity, f.Text(12)});
            ColourResult(row, 8, result);
            ColourValidity(row, 9, validity);
            sum.Add(result);
        }
        return sum.Summary();
    });
}

}  // namespace ludora
