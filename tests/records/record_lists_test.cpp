// The ten record lists read from small replies: the frame every reply shares, the columns and
// summary of each kind, short lines, and the detail tables of parlays and opened markets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records_host.h"

namespace ludora {
namespace {

using testing::Fields;
using testing::Line;
using testing::RecordsHost;
using testing::Reply;
using Texts = std::vector<std::u16string>;

// The ten pages in the order the host indexes them. EveryListSharesTheReplyFrame walks the literal
// range 0 to 9, so that bound follows this enum's length.
enum Page : std::size_t { WJDS, YJDS, WJGG, YJGG, WJGJ, YJGJ, WJWSP, YJWSP, WJKP, YJKP };

// 45000.5 is noon of 15 March 2023 in any zone.
constexpr const char* kNoon = "45000.5";

// A 17-field unsettled single with id in slot 0, stake in 2, time in 4, channel in 5, teams in 9
// and 10, odds in 15 and validity in 16. The odds 0.95 are shown as "@ 1.950", one added and three
// decimals kept.
std::string UnsettledSingle(const std::string& id, const std::string& stake,
                            const std::string& validity = "0") {
    // The field count matters: UnsettledSinglesEndAtAShortLine passes a 16-field line and the list
    // stops there.
    return Line(17, {{0, id},
                     {2, stake},
                     {4, kNoon},
                     {5, "网上"},
                     {7, "1"},
                     {9, "曼城"},
                     {10, "利物浦"},
                     {13, "0"},
                     {14, "3"},
                     {15, "0.95"},
                     {16, validity}});
}

// Every page must read the same six frames identically. An empty reply or a bare "1" gives "暂无数据!"
// with the bang. "1|" and "1|0" give "暂无数据" without it. "0|" passes the text after the bar through
// as the error. "00" fails with an empty error. Each one returns 0 and leaves no row.
TEST(RecordListsTest, EveryListSharesTheReplyFrame) {
    RecordsHost host;
    // One reply frame with the result and error text Parse must report for it.
    struct Case {
        std::u16string reply;
        int result;
        std::u16string error;
    } cases[] = {
        {u"", 0, u"暂无数据!"},
        {u"1", 0, u"暂无数据!"},
        {u"1|", 0, u"暂无数据"},
        {u"1|0", 0, u"暂无数据"},
        {u"0|用户名或密码错误", 0, u"用户名或密码错误"},
        {u"00", 0, u""},
    };
    // One host serves all pages and cases, so each refused reply must also leave its page with
    // zero rows.
    for (std::size_t page = 0; page < 10; ++page) {
        for (const Case& c : cases) {
            // A fresh error string per case keeps an earlier message from satisfying the "00"
            // case, whose expected error is empty.
            std::u16string error;
            EXPECT_EQ(host.Parse(page, c.reply, error), c.result) << page;
            EXPECT_EQ(error, c.error) << page;
            EXPECT_EQ(host.Rows(page), 0) << page;
        }
    }
}

// The 16-field line stops the read, so record 9003 after it is never reached. The row count, the
// returned 1 and the summary all reflect only record 9001.
TEST(RecordListsTest, UnsettledSinglesEndAtAShortLine) {
    RecordsHost host;
    std::u16string error;
    const std::string shortLine = Line(16, {{0, "9002"}});
    ASSERT_EQ(
        host.Parse(
            WJDS, Reply({UnsettledSingle("9001", "100"), shortLine, UnsettledSingle("9003", "50")}),
            error),
        1);
    ASSERT_EQ(host.Rows(WJDS), 1);
    // Columns are match, type, pick with displayed odds, stake at two decimals, local time of
    // kNoon, channel, id and validity. Validity "0" reads as 有效.
    EXPECT_EQ(host.Texts(WJDS, 0),
              (Texts{u"曼城 vs 利物浦", u"让球(分)盘", u"曼城(让半球) @ 1.950", u"100.00",
                     u"2023-03-15 12:00:00", u"网上", u"9001", u"有效"}));
    EXPECT_EQ(host.List(WJDS).Summary(), u"共1笔投注, 总资金: 100.00");
}

// 1e308 plus 1e308 overflows a double to infinity. The whole reply is refused instead of showing
// "inf" in the summary.
TEST(RecordListsTest, AmountsBeyondANumberAreNeverShownAsInf) {
    RecordsHost host;
    std::u16string error;
    // Each stake reads, their total does not: the reply is refused and nothing of it shown.
    EXPECT_EQ(host.Parse(
                  WJDS, Reply({UnsettledSingle("9001", "1e308"), UnsettledSingle("9002", "1e308")}),
                  error),
              0);
    EXPECT_EQ(error, u"服务器返回信息格式错误");
    EXPECT_EQ(host.Rows(WJDS), 0);
    // A stake beyond the range of a double is no number, like any other unreadable field.
    ASSERT_EQ(host.Parse(WJDS, Reply({UnsettledSingle("9003", "1e999")}), error), 1);
    EXPECT_EQ(host.Texts(WJDS, 0).at(3), u"0.00");
    EXPECT_EQ(host.List(WJDS).Summary(), u"共1笔投注, 总资金: 0.00");
}

// Only the first character decides. "0" and "01" are valid, "1" and "10" are not, and an empty
// field also counts as invalid.
TEST(RecordListsTest, ValidityIsTheFirstCharacterOfItsField) {
    RecordsHost host;
    const std::pair<std::string, std::u16string> cases[] = {
        {"0", u"有效"}, {"01", u"有效"}, {"1", u"无效"}, {"10", u"无效"}, {"", u"无效"}};
    for (const auto& [field, text] : cases) {
        std::u16string error;
        ASSERT_EQ(host.Parse(WJDS, Reply({UnsettledSingle("1", "10", field)}), error), 1);
        EXPECT_EQ(host.Texts(WJDS, 0).at(7), text) << field;
    }
}

// A 20-field settled single with result in slot 7, validity in 8 and score in 19. The summary
// counts all three bets. It adds the positive result to profit (110) and the negative one to loss
// (-50). A zero result goes to neither.
TEST(RecordListsTest, SettledListsSplitResultsIntoProfitAndLoss) {
    RecordsHost host;
    auto single = [](const std::string& id, const std::string& result, const std::string& valid) {
        return Line(20, {{0, id},
                         {2, "100"},
                         {4, kNoon},
                         {5, "网上"},
                         {7, result},
                         {8, valid},
                         {10, "1"},
                         {12, "阿森纳"},
                         {13, "切尔西"},
                         {16, "1"},
                         {17, "1"},
                         {18, "1.1"},
                         {19, "2:1"}});
    };
    std::u16string error;
    ASSERT_EQ(
        host.Parse(YJDS,
                   Reply({single("1", "110", "0"), single("2", "-50", "0"), single("3", "0", "1")}),
                   error),
        1);
    ASSERT_EQ(host.Rows(YJDS), 3);
    const Texts first = host.Texts(YJDS, 0);
    ASSERT_EQ(first.size(), 10u);
    EXPECT_EQ(first[0], u"阿森纳 vs 切尔西");
    EXPECT_EQ(first[1], u"2:1");
    EXPECT_EQ(first[2], u"胜平负盘");
    // Odds 1.1 show as 2.100. Only the suffix is checked, so the pick's wording before " @ " is
    // left free.
    EXPECT_TRUE(first[3].ends_with(u" @ 2.100")) << Utf16ToUtf8(first[3]);
    EXPECT_EQ(first[4], u"100.00");
    EXPECT_EQ(first[7], u"110.00");
    EXPECT_EQ(first[8], u"有效");
    // In settled singles the id moves to column 9, after score and result.
    EXPECT_EQ(first[9], u"1");
    EXPECT_EQ(host.Texts(YJDS, 2)[8], u"无效");
    EXPECT_EQ(host.List(YJDS).Summary(), u"共3笔投注, 盈利: 110.00, 亏损: -50.00");
    // A gain green, a loss red, neither grey; only an invalid bet's validity in red.
    const DWORD colours[][2] = {{kProfitColor, 0}, {kLossColor, 0}, {kQuietColor, kLossColor}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(host.Colour(YJDS, row, 7), colours[row][0]) << row;
        EXPECT_EQ(host.Colour(YJDS, row, 8), colours[row][1]) << row;
    }
}

// Each outright bet is a 6-field bet line followed by an 11-field item line. The odds 4.5 show as
// 5.500, and the summary adds 20 + 20 = 40.00.
TEST(RecordListsTest, OutrightBetsComeInPairsOfLines) {
    RecordsHost host;
    const std::string bet = Line(6, {{0, "71"}, {2, "20"}, {4, kNoon}, {5, "网上"}});
    const std::string item = Line(11, {{3, "2026世界杯"}, {4, "冠军"}, {5, "巴西"}, {10, "4.5"}});
    std::u16string error;
    // The third pair has a short item line: the list ends before it.
    ASSERT_EQ(host.Parse(WJGJ, Reply({bet, item, bet, item, bet, Line(10, {})}), error), 1);
    ASSERT_EQ(host.Rows(WJGJ), 2);
    EXPECT_EQ(host.Texts(WJGJ, 0), (Texts{u"冠军", u"2026世界杯", u"巴西 @ 5.500", u"20.00",
                                          u"2023-03-15 12:00:00", u"网上", u"71", u"有效"}));
    EXPECT_EQ(host.List(WJGJ).Summary(), u"共2笔投注, 总资金: 40.00");

    // The settled form uses a 9-field bet line (result in slot 7) and a 14-field item line. Slot
    // 12 gives the pick and slot 13 gives column 1.
    const std::string settledBet =
        Line(9, {{0, "72"}, {2, "20"}, {4, kNoon}, {7, "-20"}, {8, "0"}});
    const std::string settledItem =
        Line(14, {{3, "世界杯"}, {4, "冠军"}, {10, "4.5"}, {12, "巴西"}, {13, "阿根廷"}});
    ASSERT_EQ(host.Parse(YJGJ, Reply({settledBet, settledItem}), error), 1);
    const Texts row = host.Texts(YJGJ, 0);
    ASSERT_EQ(row.size(), 10u);
    EXPECT_EQ(row[1], u"阿根廷");
    EXPECT_EQ(row[3], u"巴西 @ 5.500");
    EXPECT_EQ(row[7], u"-20.00");
    // A loss alone still prints profit as 0.00.
    EXPECT_EQ(host.List(YJGJ).Summary(), u"共1笔投注, 盈利: 0.00, 亏损: -20.00");
}

// The last field "NBA\r" is shown as "NBA", so a line's trailing carriage return never reaches a
// cell. Odds 0.9 show as 1.900.
TEST(RecordListsTest, PeerBetsDropCarriageReturnsFromTheLastField) {
    RecordsHost host;
    std::u16string error;
    ASSERT_EQ(host.Parse(WJWSP,
                         Reply({Line(10, {{0, "7"},
                                          {2, "湖人"},
                                          {3, "凯尔特人"},
                                          {4, "1"},
                                          {5, "0.9"},
                                          {6, "30"},
                                          {7, kNoon},
                                          {8, "庄家甲"},
                                          {9, "NBA\r"}})}),
                         error),
              1);
    const Texts row = host.Texts(WJWSP, 0);
    ASSERT_EQ(row.size(), 8u);
    EXPECT_EQ(row[0], u"湖人 vs 凯尔特人");
    EXPECT_EQ(row[2], u"单双数");
    EXPECT_EQ(row[3], u"1.900");
    EXPECT_EQ(row[4], u"30.00");
    EXPECT_EQ(row[7], u"NBA");

    // The settled peer line has 14 fields and its result (27) sits in slot 11. The empty 13-field
    // line after it adds no row.
    ASSERT_EQ(host.Parse(YJWSP,
                         Reply({Line(14, {{0, "7"},
                                          {2, "湖人"},
                                          {3, "凯尔特人"},
                                          {4, "101:99"},
                                          {5, "1"},
                                          {6, "0.9"},
                                          {7, "30"},
                                          {8, kNoon},
                                          {11, "27"},
                                          {12, "NBA"},
                                          {13, "0"}}),
                                Line(13, {})}),
                         error),
              1);
    ASSERT_EQ(host.Rows(YJWSP), 1);
    const Texts settled = host.Texts(YJWSP, 0);
    ASSERT_EQ(settled.size(), 11u);
    EXPECT_EQ(settled[3], u"101:99");
    EXPECT_EQ(settled[8], u"27.00");
    EXPECT_EQ(settled[10], u"NBA");
    EXPECT_EQ(host.List(YJWSP).Summary(), u"共1笔投注, 盈利: 27.00, 亏损: 0.00");
}

// A parlay of `legs` matches and combination code `code` ("4" with three legs is 三串一).
std::string ParlayHeader(const std::string& id, const std::string& legs, const std::string& code,
                         bool settled = false, const std::string& result = "0") {
    // The settled header grows from 6 to 9 fields, adding the result in slot 7 and validity in
    // slot 8.
    if (settled) {
        return Line(9, {{0, id},
                        {1, legs},
                        {2, "10"},
                        {3, code},
                        {4, kNoon},
                        {5, "网上"},
                        {7, result},
                        {8, "0"}});
    }
    return Line(6, {{0, id}, {1, legs}, {2, "10"}, {3, code}, {4, kNoon}, {5, "网上"}});
}

// An 11-field leg. The settled form appends "|1:0" as a twelfth field, which a settled leg reads
// as its texts[0].
std::string ParlayLeg(const std::string& home, bool settled = false) {
    std::string leg =
        Line(11, {{2, "1"}, {4, home}, {5, "客队"}, {8, "1"}, {9, "1"}, {10, "0.85"}});
    return settled ? leg + "|1:0" : leg;
}

// The short middle leg of 31 is dropped but reading goes on, so 甲 and 乙 are kept. The repeated id
// still adds a row (2 rows). Its legs 丙 and 丁 are not added, because details keep only the first
// record's legs under key 31.
TEST(RecordListsTest, ParlaysKeepTheirCompleteLegsAndTheFirstRecordOfAnId) {
    RecordsHost host;
    std::u16string error;
    // Record 31 announces three legs, one of them short; record 32 repeats id 31.
    ASSERT_EQ(host.Parse(WJGG,
                         Reply({ParlayHeader("31", "3", "4"), ParlayLeg("甲"), Line(10, {}),
                                ParlayLeg("乙"), ParlayHeader("31", "2", "3"), ParlayLeg("丙"),
                                ParlayLeg("丁")}),
                         error),
              1);
    ASSERT_EQ(host.Rows(WJGG), 2);
    EXPECT_EQ(host.Cell(WJGG, 0, u"lblBRMatchCount"), u"3");
    EXPECT_EQ(host.Cell(WJGG, 0, u"lblBRCombType"), u"三串一");
    EXPECT_EQ(host.Cell(WJGG, 0, u"lblBRAmount"), u"10.00");
    EXPECT_EQ(host.Cell(WJGG, 0, u"lblBRTime"), u"2023-03-15 12:00:00");
    EXPECT_EQ(host.Cell(WJGG, 0, u"lblBRID"), u"31");
    // The WJGG list is a CBRDetailBase, which holds the legs keyed by record id.
    const auto& details = static_cast<CBRDetailBase&>(host.List(WJGG)).Details();
    ASSERT_EQ(details.size(), 1u);
    const BetDetailLines& legs = details.at(u"31");
    ASSERT_EQ(legs.size(), 2u);
    // An unsettled leg shows "暂无用" where a settled leg shows its score. Its odds stay as sent
    // (0.85), unlike the display columns, which add one.
    EXPECT_EQ(legs[0].texts[0], u"暂无用");
    EXPECT_EQ(legs[0].texts[1], u"胜平负盘");
    EXPECT_EQ(legs[0].texts[2], u"三串一");
    EXPECT_EQ(legs[0].texts[4], u"0.85");
    EXPECT_EQ(legs[0].texts[5], u"甲");
    EXPECT_EQ(legs[1].texts[5], u"乙");
    // One bet of 10 for the 三串一, three for the 二串三.
    EXPECT_EQ(host.Cell(WJGG, 1, u"lblBRCombType"), u"二串三");
    // 10 for the 三串一 plus 3 × 10 for the 二串三 gives 40.00.
    EXPECT_EQ(host.List(WJGG).Summary(), u"共2笔投注, 占用资金: 40.00");
}

TEST(RecordListsTest, AParlayAnnouncingMoreLegsThanTheReplyHoldsStopsAtItsEnd) {
    // The legs read (slot 0 of each, the settled leg's score) for the count announced.
    const std::pair<const char*, std::vector<std::u16string>> cases[] = {
        {"9", {u"1:0"}}, {"2147483647", {u"1:0"}}, {"-3", {}}};
    // A fresh host per case, so no record 41 from an earlier case can linger in the details.
    for (const auto& [legs, kept] : cases) {
        RecordsHost host;
        std::u16string error;
        ASSERT_EQ(
            host.Parse(YJGG,
                       Reply({ParlayHeader("41", legs, "4", true, "-10"), ParlayLeg("甲", true)}),
                       error),
            1)
            << legs;
        ASSERT_EQ(host.Rows(YJGG), 1) << legs;
        // The header's result -10 is shown as income and counted as loss.
        EXPECT_EQ(host.Cell(YJGG, 0, u"lblBRIncome"), u"-10.00");
        EXPECT_EQ(host.Cell(YJGG, 0, u"lblBRStatus"), u"有效");
        // "-3" announces no leg. The leg line after it is then the reply's last line, and a
        // header is read only while a line follows it, so the leg line is read as nothing:
        // no leg of record 41 and no row of its own.
        const auto& details = static_cast<CBRDetailBase&>(host.List(YJGG)).Details();
        std::vector<std::u16string> read;
        for (const BetDetailLine& line : details.at(u"41")) {
            read.push_back(line.texts[0]);
        }
        EXPECT_EQ(read, kept) << legs;
        EXPECT_EQ(host.List(YJGG).Summary(), u"共1笔投注, 盈利: 0.00, 亏损: -10.00");
    }
}

// The unsettled header has 8 fields: amount in slot 5, time in 6 and the bracketed figure in 7.
// The settled one has 9: score in 5, amount in 6 and time in 7.
std::string MarketHeader(const std::string& id, bool settled = false) {
    if (settled) {
        return Line(9, {{0, id},
                        {1, "0"},
                        {3, "曼城"},
                        {4, "利物浦"},
                        {5, "2:0"},
                        {6, "500"},
                        {7, kNoon},
                        {8, "0"}});
    }
    return Line(
        8, {{0, id}, {1, "0"}, {3, "曼城"}, {4, "利物浦"}, {5, "500"}, {6, kNoon}, {7, "120"}});
}

TEST(RecordListsTest, OpenedMarketsGatherTheBetsOfTheirId) {
    RecordsHost host;
    std::u16string error;
    // Bet line "61|3" is too short to be a bet of market 61 and is dropped. Only the first bet
    // line stays.
    ASSERT_EQ(host.Parse(WJKP,
                         Reply({MarketHeader("61"), Fields({"61", "3", "0.9", "50\r"}),
                                Fields({"61", "3"}), Line(5, {{0, "62"}}), Fields({"62", "x"}),
                                MarketHeader("63")}),
                         error),
              1);
    // Market 62's header is short: skipped with its line, the list goes on.
    ASSERT_EQ(host.Rows(WJKP), 2);
    EXPECT_EQ(host.Cell(WJKP, 0, u"lblBRMatch"), u"曼城 vs 利物浦");
    EXPECT_EQ(host.Cell(WJKP, 0, u"lblBRType"), u"让球(分)盘");
    // The amount comes from header slot 5 and the bracket from slot 7.
    EXPECT_EQ(host.Cell(WJKP, 0, u"lblBRAmount"), u"500.00(120.00)");
    EXPECT_EQ(host.Cell(WJKP, 1, u"lblBRID"), u"63");
    const auto& details = static_cast<CBRDetailBase&>(host.List(WJKP)).Details();
    const BetDetailLines& bets = details.at(u"61");
    ASSERT_EQ(bets.size(), 1u);
    // Each detail line carries a heading made of the match, the market type and "详细清单". Odds 0.9
    // show as 1.900 and the stake "50\r" shows as 50.00.
    EXPECT_EQ(bets[0].texts[2], u"曼城 vs 利物浦 让球(分)盘 详细清单");
    EXPECT_EQ(bets[0].texts[3], u"1.900");
    EXPECT_EQ(bets[0].texts[4], u"50.00");
    EXPECT_EQ(bets[0].texts[5], u"曼城");
    // Two markets at 500 each give 1000.00 in funds held.
    EXPECT_EQ(host.List(WJKP).Summary(), u"共2笔开盘, 占用资金: 1000.00");

    // The settled bet lines have seven fields. Market 71's income is the sum of its bets' slot 5:
    // 50 + (-18) = 32.00. Slot 6 is kept per bet, e.g. "-50\r" shows as -50.00.
    ASSERT_EQ(
        host.Parse(
            YJKP,
            Reply({MarketHeader("71", true), Fields({"71", "3", "0.9", "50", kNoon, "50", "-50\r"}),
                   Fields({"71", "3", "0.9", "20", kNoon, "-18", "38"}), MarketHeader("72", true),
                   Fields({"72", "3", "0.9", "20", kNoon, "-18", "38"})}),
            error),
        1);
    ASSERT_EQ(host.Rows(YJKP), 2);
    EXPECT_EQ(host.Cell(YJKP, 0, u"lblBRScore"), u"2:0");
    // A settled market shows 0.00 in the bracket instead of a figure from the header.
    EXPECT_EQ(host.Cell(YJKP, 0, u"lblBRAmount"), u"500.00(0.00)");
    EXPECT_EQ(host.Cell(YJKP, 0, u"lblBRIncome"), u"32.00");
    const BetDetailLine& settled =
        static_cast<CBRDetailBase&>(host.List(YJKP)).Details().at(u"71").at(0);
    EXPECT_EQ(settled.texts[0], u"2023-03-15 12:00:00");
    EXPECT_EQ(settled.texts[6], u"-50.00");
    // Market 71's 32 goes to profit and market 72's single -18 to loss.
    EXPECT_EQ(host.List(YJKP).Summary(), u"共2笔开盘, 盈利: 32.00, 亏损: -18.00");
}

}  // namespace
}  // namespace ludora
