// A parlay from end to end against the demo service in this process: the main window opens
// on the parlay board, three matches go on the bet card from their rows, a stake for 三串三
// (the three doubles of the three picks) is placed with the board's bet button; the balance
// drops by bets x stake and the record is among the unsettled parlays. The demo clock then
// moves past the three matches, whose results were decided so that two picks win and one
// loses, and the settled parlays show the payout of the one double whose legs both won.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app_fixture.h"
#include "boards/parlay_board.h"
#include "net/http_task.h"
#include "net/protocol.h"
#include "net/request_catalogue.h"
#include "ui/list.h"

namespace ludora {
namespace {

using apptest::AppTest;

// A reply of the betting endpoint as the client receives it, split into lines and fields.
struct Lines {
    std::vector<std::vector<std::string>> rows;  // row 0 is the status line
    std::string failure;
};

Lines Fetch(const std::u16string& path) {
    HttpTask task(0, 0);
    task.m_host = UserContext::Get().m_serverHost;
    task.m_path = path;
    task.m_port = 443;
    task.m_secure = 1;
    Lines out;
    if (RunAndWait(task) != kWaitCompleted) {
        out.failure = "request failed: " + Utf16ToUtf8(task.ErrorText());
        return out;
    }
    const std::string text = Utf16ToUtf8(task.ReplyText());
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::vector<std::string> fields;
        std::size_t f = start;
        while (true) {
            const std::size_t bar = text.find('|', f);
            if (bar == std::string::npos || bar >= end) {
                fields.push_back(text.substr(f, end - f));
                break;
            }
            fields.push_back(text.substr(f, bar - f));
            f = bar + 1;
        }
        out.rows.push_back(std::move(fields));
        start = end + 1;
    }
    if (out.rows.empty() || out.rows[0].empty() || out.rows[0][0] != "1") {
        out.failure = "refused: " + text.substr(0, 200);
    }
    return out;
}

Credentials User() {
    return {UserContext::Get().m_userName, UserContext::Get().m_password};
}

// Money texts ("123.45") in cents.
long long Cents(const std::string& text) {
    return std::llround(std::stod(text) * 100.0);
}

// The balance of the user-information reply, kept in the context as the login leaves it.
long long BalanceCents() {
    UserContext& c = UserContext::Get();
    const Lines info = Fetch(UserInfoRequest(User(), c.m_vendorCode, c.m_machineId));
    EXPECT_EQ(info.failure, "");
    if (info.rows.empty() || info.rows[0].size() < 5) {
        return -1;
    }
    c.m_balance = Utf8ToUtf16(info.rows[0][4]);
    c.m_frozenBalance = Utf8ToUtf16(info.rows[0][3]);
    return Cents(info.rows[0][4]);
}

// Odds texts ("1.925") in thousandths.
long long Milli(const std::u16string& odds) {
    return std::llround(ToDouble(odds) * 1000.0);
}

std::string LocalStamp(std::int64_t t, const char* format) {
    const std::time_t time = static_cast<std::time_t>(t);
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

class ParlayEndToEndTest : public AppTest {};

TEST_F(ParlayEndToEndTest, ThreeDoublesFromTheBoardSettleAtTheirOdds) {
    demo::DemoServer& demo = Demo();
    demo.GetClock().Fix(demo.GetClock().Now());  // nothing moves until the test moves it
    LogIn();
    const long long before = BalanceCents();
    ASSERT_GT(before, 3000);
    std::filesystem::create_directories(LUDORA_TEST_OUT);

    constexpr int kStake = 10;
    std::vector<BetCardEntry> card;
    std::optional<ParlayFigures> figures;  // the board's own figures for the stake typed
    std::u16string confirmation, placed;
    testing::ModalDriver driver;
    driver.When(u"LudoraDlg", [&](WindowImplBase& window) {
        auto& w = static_cast<LudoraDlg&>(window);
        auto* board = dynamic_cast<CPKGG*>(w.Board(0));
        ASSERT_NE(board, nullptr);
        // The window opens on the parlay board, which fetches at once.
        ASSERT_TRUE(testing::WaitUntil([&] { return board->HasSections(); }))
            << Utf16ToUtf8(m_boxes.Last().text);
        CListUI* list = board->m_pList;
        // Football matches from their rows: the home side of the first and third, the away
        // side of the second.
        const char16_t* const sides[] = {u"btnBetHome", u"btnBetAway", u"btnBetHome"};
        std::size_t picked = 0;
        for (int i = 0; i < list->GetCount() && picked < 3; ++i) {
            // The row scrolled into view first: the list has controls only for those in view.
            auto* row = dynamic_cast<CContainerUI*>(testing::ShowListRow(list, i));
            CControlUI* button = row != nullptr ? row->FindSubControl(sides[picked]) : nullptr;
            if (button == nullptr) {
                continue;  // a section header
            }
            const UINT_PTR tag = button->GetTag();
            const MatchOdds& match =
                board->m_sections.at(tag % kTagUnit).matches.at(tag / kTagUnit);
            if (match.sportCode == u"9") {
                continue;
            }
            ASSERT_TRUE(testing::ClickControl(button)) << i;
            ASSERT_EQ(board->m_betCard.size(), ++picked) << Utf16ToUtf8(m_boxes.Last().text);
        }
        ASSERT_EQ(picked, 3u);
        card = board->m_betCard;
        figures = board->ComputeParlayType(70005, kStake);  // 三串三

        // 三串三 is the second type offered for three picks.
        auto* stakes = static_cast<CListUI*>(w.GetPaintManager().FindControl(u"listGGInput"));
        ASSERT_EQ(stakes->GetCount(), 3);
        auto* doubles = dynamic_cast<CContainerUI*>(stakes->GetItemAt(1));
        ASSERT_NE(doubles, nullptr);
        EXPECT_EQ(doubles->FindSubControl(u"lblCombType")->GetText(), u"三串三");
        doubles->FindSubControl(u"editAmount")->SetText(Format("%d", kStake));
        testing::RunEventsFor(200);
        EXPECT_TRUE(
            SaveWindowImage(w, Utf8ToUtf16(std::string(LUDORA_TEST_OUT) + "main-parlay-card.png")));

        m_boxes.Clear();
        ASSERT_TRUE(testing::ClickControl(w, u"btnGGBet"));
        ASSERT_EQ(m_boxes.Calls().size(), 2u);
        confirmation = m_boxes.Calls()[0].text;
        placed = m_boxes.Calls()[1].text;
        EXPECT_TRUE(board->m_betCard.empty());
        EXPECT_EQ(stakes->GetCount(), 0);
        w.Close(kMainRelogin);
    });
    LudoraDlg dlg;
    ASSERT_NE(dlg.Create(nullptr, u"体育", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
    dlg.ShowModal();
    ASSERT_EQ(driver.Pending(), 0u);
    ASSERT_EQ(card.size(), 3u);

    // Every double pays stake x the product of its two odds; the confirmation states the net
    // return when all three win, as the board computes it (in single precision, so it may
    // differ from an exact sum by a cent).
    std::vector<long long> odds;
    for (const BetCardEntry& pick : card) {
        odds.push_back(Milli(pick.displayedOdds));
    }
    long long allWinMillicents = 0;  // stake x (product - 1), in thousandths of a cent
    for (std::size_t a = 0; a < 3; ++a) {
        for (std::size_t b = a + 1; b < 3; ++b) {
            allWinMillicents += (odds[a] * odds[b] - 1'000'000) * kStake / 10;
        }
    }
    ASSERT_TRUE(figures.has_value());
    EXPECT_EQ(figures->bets, 3);
    EXPECT_EQ(figures->totalStake, 3 * kStake);
    const double boardFigure = static_cast<double>(figures->maxPayout);
    EXPECT_NEAR(boardFigure * 100'000.0, static_cast<double>(allWinMillicents), 1'000.0);
    char allWinText[32];
    std::snprintf(allWinText, sizeof allWinText, "%.2f", boardFigure);
    EXPECT_NE(Utf16ToUtf8(confirmation)
                  .find("三串三 单注彩金：10\r\n总投注彩金：30元\r\n理论最高派彩：" +
                        std::string(allWinText) + "元"),
              std::string::npos)
        << Utf16ToUtf8(confirmation);
    ASSERT_TRUE(placed.starts_with(u"投注成功")) << Utf16ToUtf8(placed);
    const std::string betId = [&] {
        const std::string text = Utf16ToUtf8(placed);
        const std::size_t colon = text.find("注单号: ");
        return colon == std::string::npos
                   ? std::string()
                   : text.substr(colon + 11, text.find(',', colon) - colon - 11);
    }();
    ASSERT_FALSE(betId.empty()) << Utf16ToUtf8(placed);
    EXPECT_EQ(BalanceCents(), before - 3 * kStake * 100);

    // Among the unsettled parlays: three legs, the stake of each bet, type 2 (every pair).
    const auto findRecord = [&](const Lines& reply) -> std::size_t {
        for (std::size_t i = 1; i < reply.rows.size(); ++i) {
            if (reply.rows[i].size() >= 6 && reply.rows[i][0] == betId && reply.rows[i][1] == "3") {
                return i;
            }
        }
        return 0;
    };
    const Lines open = Fetch(BetRecordListRequest(User(), BetRecordList::kUnsettledParlay));
    ASSERT_EQ(open.failure, "");
    const std::size_t header = findRecord(open);
    ASSERT_NE(header, 0u) << "record " << betId << " not listed";
    EXPECT_EQ(open.rows[header][2], "10.00");
    EXPECT_EQ(open.rows[header][3], "2");
    ASSERT_GT(open.rows.size(), header + 3);
    for (std::size_t leg = 0; leg < 3; ++leg) {
        const std::vector<std::string>& line = open.rows[header + 1 + leg];
        ASSERT_GE(line.size(), 11u);
        EXPECT_EQ(line[1], Utf16ToUtf8(card[leg].matchId));
        EXPECT_EQ(line[7], Utf16ToUtf8(card[leg].betItemId));
    }

    // The first two picks win outright, the third loses.
    const std::pair<int, int> scores[] = {{9, 0}, {0, 9}, {0, 9}};
    std::int64_t lastStart = 0;
    for (std::size_t leg = 0; leg < 3; ++leg) {
        const std::int64_t id = std::stoll(Utf16ToUtf8(card[leg].matchId));
        demo.DecideResult(id, scores[leg].first, scores[leg].second);
        lastStart = std::max(lastStart, demo.WithState([&](demo::Store& store, demo::Book&) {
            return store.Scalar(0, "SELECT start FROM matches WHERE id = ?", id);
        }));
    }
    const std::int64_t firstDay = demo.GetClock().Now();
    demo.GetClock().Fix(lastStart + 4 * 3600);
    demo.Tick();

    const Lines settled = Fetch(BetRecordListRequest(
        User(), BetRecordList::kSettledParlay, Utf8ToUtf16(LocalStamp(firstDay, "%Y%m%d000000")),
        Utf8ToUtf16(LocalStamp(demo.GetClock().Now(), "%Y%m%d235959"))));
    ASSERT_EQ(settled.failure, "");
    const std::size_t done = findRecord(settled);
    ASSERT_NE(done, 0u) << "record " << betId << " not settled";
    ASSERT_GE(settled.rows[done].size(), 9u);
    // Only the double of the two winners pays: stake x both odds, to the cent below.
    const long long payout = kStake * 100 * odds[0] * odds[1] / 1'000'000;
    EXPECT_EQ(Cents(settled.rows[done][6]), payout);
    EXPECT_EQ(Cents(settled.rows[done][7]), payout - 3 * kStake * 100);
    EXPECT_EQ(settled.rows[done][8], "0");  // valid
    ASSERT_GT(settled.rows.size(), done + 3);
    EXPECT_EQ(settled.rows[done + 1].back(), "9:0");
    EXPECT_EQ(settled.rows[done + 3].back(), "0:9");
}

}  // namespace
}  // namespace ludora
