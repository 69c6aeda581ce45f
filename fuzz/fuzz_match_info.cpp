// Replies through the match information windows' readers: the three pages of the match
// results, the five lists of the match history and the odds history chart. Besides crashes
// it checks what a read promises: a refused reply gives no rows and says why (unless the
// server's own text is empty); rows never outnumber the reply's records and each has the
// columns of its list; the odds columns and chart values are numbers, and the chart holds at
// most its number of points.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"
#include "fuzz_checks.h"
#include "matchinfo/match_history_dlg.h"
#include "matchinfo/match_result_dlg.h"
#include "matchinfo/odd_history_chart_dlg.h"
#include "net/protocol.h"

namespace {

using namespace ludora;
using fuzz::HasNoBrokenFigure;
using fuzz::IsOdds;
using fuzz::Require;

std::size_t Records(std::u16string_view reply) {
    return Split(reply, u'\n').size() - 1;
}

template <class MakeRow>
void CheckList(std::u16string_view reply, std::size_t needed, std::size_t columns,
               const MakeRow& makeRow, int oddsColumn) {
    std::u16string error;
    const auto rows = ReadListRows(reply, needed, makeRow, error);
    if (!rows) {
        Require(!error.empty() || reply.starts_with(u"0|") || reply.size() < 2 ||
                !reply.starts_with(u"1|"));
        return;
    }
    Require(reply.starts_with(u"1|") && rows->size() <= Records(reply));
    for (const RowTexts& row : *rows) {
        Require(row.size() == columns);
        if (oddsColumn >= 0 && !row[static_cast<std::size_t>(oddsColumn)].empty()) {
            Require(IsOdds(row[static_cast<std::size_t>(oddsColumn)]));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ludora::fuzz::UseFixedTimeZone();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string reply =
        GbkToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));

    const std::pair<CMatchResultDlg::Page, std::size_t> pages[] = {
        {CMatchResultDlg::kResults, 5},
        {CMatchResultDlg::kForecast, 3},
        {CMatchResultDlg::kOutrightResults, 5},
    };
    for (const auto& shape : pages) {
        const CMatchResultDlg::Page page = shape.first;
        CheckList(
            reply, MatchResultFields(page), shape.second,
            [page](const ReplyFields& r) { return MatchResultRow(page, r); }, -1);
    }

    for (const char16_t* sport : {u"1", u"9"}) {
        const MatchTeams teams{u"1001", sport, u"主队", u"客队"};
        for (auto id : {CMatchHistoryDlg::kRecent6Home, CMatchHistoryDlg::kRecent6Away,
                        CMatchHistoryDlg::kRecent3Home, CMatchHistoryDlg::kRecent3Away,
                        CMatchHistoryDlg::kMeetings}) {
            CheckList(
                reply, MatchHistoryFields(id), 6,
                [&](const ReplyFields& r) { return MatchHistoryRow(id, r, teams); }, 4);
        }
        std::u16string error;
        if (const auto points =
                ReadOddsHistory(reply, sport[0] == u'9', COddHistoryChartDlg::kMostPoints, error)) {
            Require(reply.starts_with(u"1|"));
            Require(points->size() <= COddHistoryChartDlg::kMostPoints);
            Require(points->size() <= Records(reply));
            for (const OddsPoint& point : *points) {
                Require(std::isfinite(point.value) && HasNoBrokenFigure(point.label));
            }
        } else {
            Require(!reply.starts_with(u"1|") || !error.empty());
        }
    }
    return 0;
}
