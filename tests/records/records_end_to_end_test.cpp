// Bets from placement to settlement against the demo service in this process: a single bet, a
// parlay and a market opened as banker (taken by another user), seen in the unsettled lists;
// the demo clock moves past the matches and the service settles them; the settled lists show
// their results as the service booked them, the account records list the stakes and payouts
// with their labels, and the balance line agrees with the user information.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "demo_bets.h"
#include "domain/bet_text.h"
#include "records/account_records_dlg.h"
#include "records/bet_record_dlg.h"
#include "records_host.h"
#include "ui/message_box_recorder.h"
#include "ui/modal_driver.h"

namespace ludora {
namespace {

using testing::ClickControl;
using testing::DemoBets;
using testing::DemoService;
using testing::Stored;

// The local calendar day of a point in time, at noon.
SYSTEMTIME DayOf(std::int64_t seconds) {
    // localtime_r gives the local calendar fields. tm_year counts from 1900 and tm_mon from 0,
    // hence the +1900 and +1. The hour is pinned to 12 so only the day matters.
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    SYSTEMTIME day;
    day.wYear = local.tm_year + 1900;
    day.wMonth = local.tm_mon + 1;
    day.wDay = local.tm_mday;
    day.wHour = 12;
    return day;
}

// The pickers take whole days. (now - 86400, now) therefore spans yesterday's and today's dates in
// local time.
void SetRange(WindowImplBase& dlg, std::int64_t from, std::int64_t to) {
    CPaintManagerUI& pm = dlg.GetPaintManager();
    static_cast<CDateTimeUI*>(pm.FindControl(u"dtFrom"))->SetTime(DayOf(from));
    static_cast<CDateTimeUI*>(pm.FindControl(u"dtTo"))->SetTime(DayOf(to));
}

// A row that is not a text element, or a column with no text, reads as empty. FindRow then just
// skips such rows.
std::u16string Cell(CListUI* list, int row, int column) {
    auto* r = dynamic_cast<CListTextElementUI*>(list->GetItemAt(row));
    const char16_t* text = r != nullptr ? r->GetText(column) : nullptr;
    return text != nullptr ? text : u"";
}

// A missing control reads as "<missing>", not empty. That lets EXPECT_NE(..., u"") on lblBRScore
// fail when the label is absent.
std::u16string Named(CListUI* list, int row, std::u16string_view name) {
    auto* r = dynamic_cast<CContainerUI*>(list->GetItemAt(row));
    CControlUI* c = r != nullptr ? r->FindSubControl(name) : nullptr;
    return c != nullptr ? c->GetText() : u"<missing>";
}

// The first text row whose column `column` is `text`, or -1.
int FindRow(CListUI* list, int column, std::u16string_view text) {
    for (int r = 0; r < list->GetCount(); ++r) {
        if (Cell(list, r, column) == text) {
            return r;
        }
    }
    return -1;
}

// The first item row whose "lblBRID" is `id`, or -1.
int FindRecord(CListUI* list, std::u16string_view id) {
    for (int r = 0; r < list->GetCount(); ++r) {
        if (Named(list, r, u"lblBRID") == id) {
            return r;
        }
    }
    return -1;
}

// Cents to two decimals, e.g. 12345 becomes "123.45".
std::u16string Money(std::int64_t cents) {
    return Format("%.2f", static_cast<double>(cents) / 100.0);
}

// The id is zero-padded to eight digits after the kind letter, e.g. 'B' and "42" give "流水号:
// B00000042". std::stoll throws on a non-numeric id.
std::u16string Serial(char kind, const std::u16string& id) {
    return Format("流水号: %c%08lld", kind, std::stoll(Utf16ToUtf8(id)));
}

class RecordsEndToEnd : public ::testing::Test {
protected:
    // The service must be running before the login. The credentials are copied for the user
    // information request at the end.
    void SetUp() override {
        testing::UseRecordsSkin();
        ASSERT_TRUE(m_service.started()) << m_service.error();
        DemoService::LogInDemoUser();
        const UserContext& context = UserContext::Get();
        m_user = {context.m_userName, context.m_password};
    }

    // Runs `step` in the bet records dialog once it has opened, then closes it.
    void WithBetRecords(const std::function<void(CBetRecordDlg&)>& step) {
        testing::ModalDriver driver;
        driver.When(u"CBetRecordDlg", [&](WindowImplBase& w) {
            step(static_cast<CBetRecordDlg&>(w));
            w.Close(IDOK);
        });
        CBetRecordDlg dialog;
        RunDialog(dialog, nullptr, u"投注记录");
        EXPECT_EQ(driver.Pending(), 0u);
    }

    // Reads one integer column from the service's store for the given id, in cents.
    std::int64_t Cents(const char* sql, const std::u16string& id) {
        return Stored(m_service, sql, id);
    }

    testing::MessageBoxRecorder m_boxes;
    DemoService m_service;
    Credentials m_user;
};

TEST_F(RecordsEndToEnd, BetsFromPlacementToSettlement) {
    DemoBets bets;
    ASSERT_NO_FATAL_FAILURE(testing::PlaceDemoBets(m_service, m_user, bets));
    const testing::Pick& a = bets.a;
    const testing::Pick& b = bets.b;
    const std::u16string matchA = a.home + u" vs " + a.away;
    const std::u16string homeWin = u"主队(左选项)胜";

    WithBetRecords([&](CBetRecordDlg& dlg) {
        // Opening shows the unsettled single bets, the bet among them.
        CListUI* singles = dlg.ListAt(0).List();
        // Column 6 holds the id in unsettled singles.
        const int row = FindRow(singles, 6, bets.singleId);
        ASSERT_GE(row, 0);
        EXPECT_EQ(Cell(singles, row, 0), matchA);
        EXPECT_EQ(Cell(singles, row, 1), u"胜平负盘");
        EXPECT_EQ(Cell(singles, row, 2), homeWin + u" @ " + DisplayedOdds(a.odds));
        EXPECT_EQ(Cell(singles, row, 3), u"100.00");
        EXPECT_EQ(Cell(singles, row, 4), u"2026-12-12 12:00:00");  // the demo clock
        EXPECT_EQ(Cell(singles, row, 7), u"有效");
        // Only the count part of the summary is checked against the rows shown.
        EXPECT_TRUE(dlg.GetPaintManager().FindControl(u"lblSum")->GetText().starts_with(
            Format("共%d笔投注, 总资金: ", singles->GetCount())));

        // ListAt takes the same page order as the list tests, so 2 is the unsettled parlays and 8
        // the unsettled markets.
        ASSERT_TRUE(ClickControl(dlg, u"btnWJGG"));
        CListUI* parlays = dlg.ListAt(2).List();
        const int parlay = FindRecord(parlays, bets.parlayId);
        ASSERT_GE(parlay, 0);
        EXPECT_EQ(Named(parlays, parlay, u"lblBRMatchCount"), u"2");
        EXPECT_EQ(Named(parlays, parlay, u"lblBRCombType"), u"二串三");
        EXPECT_EQ(Named(parlays, parlay, u"lblBRAmount"), u"10.00");
        const auto& legs = static_cast<CBRDetailBase&>(dlg.ListAt(2)).Details().at(bets.parlayId);
        ASSERT_EQ(legs.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            const testing::Pick& pick = i == 0 ? a : b;
            EXPECT_EQ(legs[i].texts[1], u"胜平负盘");
            EXPECT_EQ(legs[i].texts[2], u"二串三");
            EXPECT_EQ(legs[i].texts[3], homeWin);
            // Leg odds stay as sent, while the single's pick shows DisplayedOdds.
            EXPECT_EQ(legs[i].texts[4], pick.odds);
            EXPECT_EQ(legs[i].texts[5] + u" vs " + legs[i].texts[6],
                      pick.home + u" vs " + pick.away);
        }

        ASSERT_TRUE(ClickControl(dlg, u"btnWJKP"));
        CListUI* markets = dlg.ListAt(8).List();
        const int market = FindRecord(markets, bets.marketId);
        ASSERT_GE(market, 0);
        EXPECT_EQ(Named(markets, market, u"lblBRMatch"), matchA);
        EXPECT_EQ(Named(markets, market, u"lblBRType"), u"胜平负盘");
        // The bracket shows the liability the service stored for the market.
        EXPECT_EQ(
            Named(markets, market, u"lblBRAmount"),
            u"200.00(" +
                Money(Cents("SELECT liability FROM banker_markets WHERE id = ?", bets.marketId)) +
                u")");
        const auto& taken = static_cast<CBRDetailBase&>(dlg.ListAt(8)).Details().at(bets.marketId);
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].texts[1], homeWin);
        EXPECT_EQ(taken[0].texts[2], matchA + u" 胜平负盘 详细清单");
        EXPECT_EQ(taken[0].texts[3], DisplayedOdds(bets.marketOdds));
        EXPECT_EQ(taken[0].texts[4], u"50.00");
    });
    EXPECT_TRUE(m_boxes.Calls().empty()) << Utf16ToUtf8(m_boxes.Last().text);

    testing::SettleDemoBets(m_service, bets);
    const std::int64_t now = bets.settledAt;
    const std::int64_t singlePayout = Cents("SELECT payout FROM bets WHERE id = ?", bets.singleId);
    const std::int64_t parlayPayout = Cents("SELECT payout FROM bets WHERE id = ?", bets.parlayId);
    const std::int64_t income =
        Cents("SELECT income FROM banker_markets WHERE id = ? AND status = 2", bets.marketId);
    // The home win of `a` pays the single bet at its odds, the parlay only its single on `a`.
    EXPECT_EQ(singlePayout, std::llround(100 * (ToDouble(a.odds) + 1) * 100));
    EXPECT_EQ(parlayPayout, std::llround(10 * (ToDouble(a.odds) + 1) * 100));
    // A negative income means the banker paid out to the taker.
    ASSERT_LT(income, 0) << "the market was not settled, or its taker lost";

    WithBetRecords([&](CBetRecordDlg& dlg) {
        // Once settled, the single is gone from the unsettled list.
        EXPECT_EQ(FindRow(dlg.ListAt(0).List(), 6, bets.singleId), -1);
        // Each settled page is opened and queried before the lists are read.
        for (const char16_t* page : {u"btnYJDS", u"btnYJGG", u"btnYJKP"}) {
            ASSERT_TRUE(ClickControl(dlg, page));
            SetRange(dlg, now - 86400, now);
            ASSERT_TRUE(ClickControl(dlg, u"btnQuery"));
        }
        CListUI* singles = dlg.ListAt(1).List();
        // Settled singles keep the id in column 9. Column 7 is payout minus the 100.00 stake
        // (10000 cents).
        const int row = FindRow(singles, 9, bets.singleId);
        ASSERT_GE(row, 0);
        EXPECT_EQ(Cell(singles, row, 0), matchA);
        EXPECT_EQ(Cell(singles, row, 2), u"胜平负盘");
        EXPECT_EQ(Cell(singles, row, 4), u"100.00");
        EXPECT_EQ(Cell(singles, row, 7), Money(singlePayout - 10000));

        CListUI* parlays = dlg.ListAt(3).List();
        const int parlay = FindRecord(parlays, bets.parlayId);
        ASSERT_GE(parlay, 0);
        EXPECT_EQ(Named(parlays, parlay, u"lblBRCombType"), u"二串三");
        // Parlay income is the payout minus the three 10.00 bets of the 二串三, i.e. 3000 cents.
        EXPECT_EQ(Named(parlays, parlay, u"lblBRIncome"), Money(parlayPayout - 3000));
        EXPECT_EQ(Named(parlays, parlay, u"lblBRStatus"), u"有效");

        CListUI* markets = dlg.ListAt(9).List();
        const int market = FindRecord(markets, bets.marketId);
        ASSERT_GE(market, 0);
        EXPECT_EQ(Named(markets, market, u"lblBRMatch"), matchA);
        EXPECT_NE(Named(markets, market, u"lblBRScore"), u"");
        EXPECT_EQ(Named(markets, market, u"lblBRAmount"), u"200.00(0.00)");
        EXPECT_EQ(Named(markets, market, u"lblBRIncome"), Money(income));
    });
    EXPECT_TRUE(m_boxes.Calls().empty()) << Utf16ToUtf8(m_boxes.Last().text);

    // The account records: the stakes and payouts with their labels, and the balance of 4012.
    std::u16string balanceLine;
    std::vector<std::tuple<std::u16string, std::u16string, std::u16string>> movements;
    {
        testing::ModalDriver driver;
        driver.When(u"CAccountRecordsDlg", [&](WindowImplBase& w) {
            // Two days back, so both the placement and the settlement movements fall in range.
            SetRange(w, now - 86400 * 2, now);
            ASSERT_TRUE(ClickControl(w, u"btnQuery"));
            auto* list = static_cast<CListUI*>(w.GetPaintManager().FindControl(u"listAR"));
            for (int r = 0; r < list->GetCount(); ++r) {
                // Column 1 is the label, 2 the amount and 4 the serial.
                movements.emplace_back(Cell(list, r, 1), Cell(list, r, 2), Cell(list, r, 4));
            }
            balanceLine = w.GetPaintManager().FindControl(u"lblAccountInfo")->GetText();
            w.Close(IDOK);
        });
        CAccountRecordsDlg dialog;
        RunDialog(dialog, nullptr, u"查账");
        EXPECT_EQ(driver.Pending(), 0u);
    }
    // The match is exact on all three texts, so a wrong sign, a decimal or a serial letter fails
    // it.
    auto moved = [&](std::u16string_view label, const std::u16string& amount,
                     const std::u16string& serial) {
        return std::find(movements.begin(), movements.end(),
                         std::make_tuple(std::u16string(label), amount, serial)) != movements.end();
    };
    // Stakes are debited under a B serial and the banker's stake under a K serial. The payouts
    // below use P.
    EXPECT_TRUE(moved(u"胜负平盘投注盈亏", u"-100.00", Serial('B', bets.singleId)));
    EXPECT_TRUE(moved(u"过关投注盈亏", u"-30.00", Serial('B', bets.parlayId)));
    EXPECT_TRUE(moved(u"胜负平盘开盘盈亏", u"-200.00", Serial('K', bets.marketId)));
    // The banker gets the stake back with the market's income.
    EXPECT_TRUE(moved(u"胜负平盘开盘盈亏", Money(20000 + income), Serial('K', bets.marketId)));
    EXPECT_TRUE(moved(u"胜负平盘投注盈亏", Money(singlePayout), Serial('P', bets.singleId)));
    EXPECT_TRUE(moved(u"过关投注盈亏", Money(parlayPayout), Serial('P', bets.parlayId)));

    const UserContext& context = UserContext::Get();
    // Field 4 of the reply is the balance and field 3 the frozen amount, in the order the balance
    // line prints them.
    const std::u16string info =
        testing::Send(UserInfoRequest(m_user, context.m_vendorCode, context.m_machineId));
    const ReplyFields f = Split(std::u16string_view(info), u'|');
    ASSERT_GE(f.size(), 6u) << Utf16ToUtf8(info);
    EXPECT_EQ(balanceLine, Format("%s 账户彩金:%.2f元, 冻结彩金:%.2f元", m_user.userName,
                                  ToDouble(f[4]), ToDouble(f[3])));
    // The logged-in context must hold the same balance text the service reports.
    EXPECT_EQ(context.m_balance, f.Text(4));
    EXPECT_TRUE(m_boxes.Calls().empty()) << Utf16ToUtf8(m_boxes.Last().text);
}

}  // namespace
}  // namespace ludora
