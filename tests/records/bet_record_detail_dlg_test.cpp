// The detail dialog: which list each kind of record shows, its columns, and the colours of the
// results of bets taken on a settled market.
#include "records/bet_record_detail_dlg.h"

#include <gtest/gtest.h>

#include "records_host.h"
#include "ui/modal_driver.h"

namespace ludora {
namespace {

using Texts = std::vector<std::u16string>;

// Wraps seven texts in a BetDetailLine. What a position means depends on the kind: field 0 is
// unused text on unsettled lines, the score on a settled parlay and the settle time on a settled
// market, which the first test expects as the second and the last column.
BetDetailLine Line(std::array<std::u16string, 7> texts) {
    return BetDetailLine{std::move(texts)};
}

// Everything the dialog showed, gathered while it is up. rows and colours get one entry per row of
// each visible list, in the same order, so colours[r][c] is the colour of rows[r][c].
struct Shown {
    std::u16string title;
    std::vector<std::u16string> visible;  // names of the visible lists
    std::vector<Texts> rows;
    std::vector<std::vector<DWORD>> colours;
};

// The handler is registered before the dialog runs, reads the controls once the dialog is up, and
// closes it with IDOK so RunDialog returns; a Pending() of zero checks that it ran.
Shown Open(const BetDetailLines& lines, int kind) {
    Shown shown;
    testing::ModalDriver driver;
    driver.When(u"CBetRecordDetailDlg", [&](WindowImplBase& w) {
        CPaintManagerUI& pm = w.GetPaintManager();
        shown.title = pm.FindControl(u"lblCombInfo")->GetText();
        for (const char16_t* name :
             {u"listWJGGDetail", u"listYJGGDetail", u"listWJKPDetail", u"listYJKPDetail"}) {
            auto* list = static_cast<CListUI*>(pm.FindControl(name));
            // Hidden lists are skipped, so visible holds only the list the kind selected.
            if (!list->IsVisible()) {
                continue;
            }
            shown.visible.emplace_back(name);
            for (int r = 0; r < list->GetCount(); ++r) {
                auto* row = static_cast<CListTextElementUI*>(list->GetItemAt(r));
                Texts texts;
                std::vector<DWORD> colours;
                // Columns are read until GetText returns null, so each row's text count is its
                // column count: 4, 5, 3 and 6 for the four kinds below.
                for (int c = 0; row->GetText(c) != nullptr; ++c) {
                    texts.emplace_back(row->GetText(c));
                    colours.push_back(row->GetTextColor(c));
                }
                shown.rows.push_back(texts);
                shown.colours.push_back(colours);
            }
        }
        w.Close(IDOK);
    });
    CBetRecordDetailDlg dialog(lines, kind);
    RunDialog(dialog, nullptr, u"详细清单");
    EXPECT_EQ(driver.Pending(), 0u);
    return shown;
}

TEST(BetRecordDetailDlgTest, EachKindShowsItsOwnListAndColumns) {
    testing::UseRecordsSkin();
    const BetDetailLines parlay = {
        Line({u"暂无用", u"让球(分)盘", u"三串一", u"曼城(让半球)", u"0.85", u"曼城", u"利物浦"})};
    const BetDetailLines settledParlay = {
        Line({u"2:1", u"让球(分)盘", u"三串一", u"曼城(让半球)", u"0.85", u"曼城", u"利物浦"})};
    const BetDetailLines market = {
        Line({u"暂无用", u"2/2.5 小", u"阿森纳 vs 切尔西 大小球盘 详细清单", u"1.940", u"170.00",
              u"阿森纳", u"切尔西"})};
    const BetDetailLines settledMarket = {
        Line({u"2026-12-10 10:25:00", u"2/2.5 小", u"阿森纳 vs 切尔西 大小球盘 详细清单", u"1.940",
              u"170.00", u"-159.80", u"159.80"})};
    // The expected rows show how fields map to columns: for a parlay, fields 5 and 6 are joined as
    // "home vs away", and its odds are shown plus one with three decimals, so 0.85 becomes 1.850;
    // market odds such as 1.940 stay as given.
    struct Case {
        const BetDetailLines& lines;
        int kind;
        std::u16string title, list;
        Texts row;
    } cases[] = {
        {parlay,
         kDetailUnsettledParlay,
         u"三串一",
         u"listWJGGDetail",
         {u"曼城 vs 利物浦", u"让球(分)盘", u"曼城(让半球)", u"1.850"}},
        {settledParlay,
         kDetailSettledParlay,
         u"三串一",
         u"listYJGGDetail",
         {u"曼城 vs 利物浦", u"2:1", u"让球(分)盘", u"曼城(让半球)", u"1.850"}},
        {market,
         kDetailUnsettledOpened,
         u"阿森纳 vs 切尔西 大小球盘 详细清单",
         u"listWJKPDetail",
         {u"2/2.5 小", u"1.940", u"170.00"}},
        {settledMarket,
         kDetailSettledOpened,
         u"阿森纳 vs 切尔西 大小球盘 详细清单",
         u"listYJKPDetail",
         {u"2/2.5 小", u"1.940", u"170.00", u"-159.80", u"159.80", u"2026-12-10 10:25:00"}},
    };
    for (const Case& c : cases) {
        const Shown shown = Open(c.lines, c.kind);
        EXPECT_EQ(shown.title, c.title) << c.kind;
        EXPECT_EQ(shown.visible, std::vector<std::u16string>{c.list}) << c.kind;
        ASSERT_EQ(shown.rows.size(), 1u) << c.kind;
        EXPECT_EQ(shown.rows[0], c.row) << c.kind;
    }
}

TEST(BetRecordDetailDlgTest, ResultsOfASettledMarketAreColouredBySign) {
    testing::UseRecordsSkin();
    // Builds a settled market line whose fields 5 and 6 are the banker's and the taker's results;
    // the first test shows these as columns 3 and 4.
    auto taken = [](const char16_t* banker, const char16_t* taker) {
        return Line({u"2026-12-10 10:25:00", u"单数", u"甲 vs 乙 单双数 详细清单", u"1.900",
                     u"40.00", banker, taker});
    };
    const BetDetailLines lines = {taken(u"40.00", u"-40.00"), taken(u"-18.00", u"18.00"),
                                  taken(u"0.00", u"0.00")};
    const Shown shown = Open(lines, kDetailSettledOpened);
    ASSERT_EQ(shown.colours.size(), 3u);
    // Positive results take kProfitColor, negative ones kLossColor and zero kQuietColor: row 0,
    // with 40.00 and -40.00, gives profit then loss.
    const std::pair<DWORD, DWORD> expected[] = {
        {kProfitColor, kLossColor}, {kLossColor, kProfitColor}, {kQuietColor, kQuietColor}};
    for (std::size_t r = 0; r < 3; ++r) {
        ASSERT_EQ(shown.colours[r].size(), 6u);
        EXPECT_EQ(shown.colours[r][3], expected[r].first) << r;
        EXPECT_EQ(shown.colours[r][4], expected[r].second) << r;
        EXPECT_EQ(shown.colours[r][1], 0u) << r;  // the odds keep the list's colour
    }
}

}  // namespace
}  // namespace ludora
