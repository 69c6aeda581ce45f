// The peer market from end to end against the demo service in this process, with two accounts:
// banker_wang opens a market through the open-market dialog, lucky88 finds it on the peer
// board and takes part of it through the single bet dialog. The balances the user-information
// request reports move as the service's rules say; a take beyond what is left is refused with
// the service's text and costs nothing.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "betentry/open_bet_dlg.h"
#include "board_host.h"
#include "boards/single_bet_dlg.h"
#include "demo_service.h"
#include "net/http_task.h"
#include "net/protocol.h"
#include "net/request_catalogue.h"
#include "peer_host.h"
#include "ui/list.h"
#include "ui/message_box_recorder.h"
#include "ui/modal_driver.h"

namespace ludora {
namespace {

using testing::DemoService;
using testing::PeerHost;

struct Funds {
    double frozen = -1;
    double balance = -1;
};

void LogIn(const char16_t* user, const char16_t* password) {
    UserContext& context = UserContext::Get();
    context.m_userName = user;
    context.m_password = password;
}

// Frozen and available money as the main window's user-information request reads them
// (fields 3 and 4).
Funds FetchFunds() {
    const UserContext& context = UserContext::Get();
    HttpTask task(0, 0);
    task.m_host = context.m_serverHost;
    task.m_path = UserInfoRequest({context.m_userName, context.m_password}, context.m_vendorCode,
                                  context.m_machineId);
    task.m_port = 443;
    task.m_secure = 1;
    if (RunAndWait(task) != kWaitCompleted) {
        ADD_FAILURE() << Utf16ToUtf8(task.ErrorText());
        return {};
    }
    const std::u16string text = task.ReplyText();
    const LineReply reply = ReadLineReply(text, 6);
    EXPECT_TRUE(reply.ok) << Utf16ToUtf8(reply.failure);
    return {ToDouble(reply.fields.Text(3)), ToDouble(reply.fields.Text(4))};
}

std::string ShotPath(const char* name) {
    std::filesystem::create_directories(LUDORA_TEST_OUT);
    return std::string(LUDORA_TEST_OUT) + name;
}

// Where an offer sits on the board: its path in the tree and its place among the match's
// offers.
struct OfferPlace {
    int event = -1;
    int match = -1;
    int outcome = -1;  // the outcome node of its selection
    std::u16string offerId;
    PeerOffer offer;
};

// The newest offer of `banker` on the board's current kind (offer ids grow).
OfferPlace NewestOfferOf(const CPKWSP& board, std::u16string_view banker) {
    OfferPlace found;
    const auto& groups = board.m_groups[static_cast<std::size_t>(board.m_currentKind)];
    for (std::size_t e = 0; e < groups.size(); ++e) {
        for (std::size_t m = 0; m < groups[e].matches.size(); ++m) {
            const auto& offers = groups[e].matches[m].offers;
            std::vector<std::u16string> selections;
            for (const PeerOffer& offer : offers) {
                if (std::find(selections.begin(), selections.end(), offer.selection) ==
                    selections.end()) {
                    selections.push_back(offer.selection);
                }
                if (offer.banker == banker &&
                    (found.offerId.empty() || ToInt64(offer.offerId) > ToInt64(found.offerId))) {
                    found.event = static_cast<int>(e);
                    found.match = static_cast<int>(m);
                    found.outcome = static_cast<int>(selections.size()) - 1;
                    for (std::size_t s = 0; s < selections.size(); ++s) {
                        if (selections[s] == offer.selection) {
                            found.outcome = static_cast<int>(s);
                        }
                    }
                    found.offerId = offer.offerId;
                    found.offer = offer;
                }
            }
        }
    }
    return found;
}

// The bet button of the offer row showing `offerId`, its row scrolled into view; nullptr when
// no row shows it.
CControlUI* BetButtonOf(CListUI* list, std::u16string_view offerId) {
    for (int i = 0; i < list->GetCount(); ++i) {
        auto* row = dynamic_cast<CContainerUI*>(list->GetItemAt(i));
        CControlUI* bet = row != nullptr ? row->FindSubControl(u"btnBet") : nullptr;
        if (bet != nullptr && bet->GetUserData().ends_with(u"|" + std::u16string(offerId))) {
            return testing::ShowListRowControl(list, i, u"btnBet");
        }
    }
    return nullptr;
}

TEST(PeerEndToEnd, BankerOpensAMarketAndAnotherUserTakesPartOfIt) {
    testing::UseSkinFolder();
    testing::MessageBoxRecorder boxes;
    DemoService service;
    ASSERT_TRUE(service.started()) << service.error();
    UserContext& context = UserContext::Get();

    // --- banker_wang opens a win/draw/lose market of 1000 on the home win -------------------
    LogIn(u"banker_wang", u"wang2026");
    const Funds bankerBefore = FetchFunds();
    ASSERT_GT(bankerBefore.balance, 1000.0);

    std::u16string match;
    std::u16string odds;
    testing::ModalDriver driver;
    driver.When(u"COpenBetDlg", [&](WindowImplBase& w) {
        auto& dlg = static_cast<COpenBetDlg&>(w);
        auto* list = static_cast<CListUI*>(dlg.GetPaintManager().FindControl(u"listSPF"));
        ASSERT_GT(list->GetCount(), 0);
        list->SelectItem(0);
        auto* home = static_cast<CCheckBoxUI*>(dlg.GetPaintManager().FindControl(u"optionSPF1"));
        ASSERT_TRUE(home->GetParent()->IsVisible());
        match = static_cast<CListTextElementUI*>(list->GetItemAt(0))->GetText(3);
        home->SetCheck(true);
        odds = home->GetParent()->GetChildAt(1)->GetText();  // the suggested odds, kept
        dlg.GetPaintManager().FindControl(u"editAmount")->SetText(u"1000");
        testing::RunEventsFor(100);
        EXPECT_TRUE(testing::SaveWindowShot(dlg, ShotPath("boards-peer-open-market.png")));
        testing::ClickControl(dlg, u"btnConfirm");
    });
    COpenBetDlg dlg;
    ASSERT_EQ(RunDialog(dlg, nullptr, u"开盘"), kMarketOpened) << Utf16ToUtf8(boxes.Last().text);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_TRUE(boxes.Last().text.starts_with(u"开盘成功")) << Utf16ToUtf8(boxes.Last().text);

    // The stake moves from the balance to the frozen money.
    const Funds bankerOpened = FetchFunds();
    EXPECT_DOUBLE_EQ(bankerOpened.balance, bankerBefore.balance - 1000);
    EXPECT_DOUBLE_EQ(bankerOpened.frozen, bankerBefore.frozen + 1000);

    // --- lucky88 finds it on the peer board -------------------------------------------------
    LogIn(u"lucky88", u"lucky888");
    const Funds takerBefore = FetchFunds();
    context.m_balance = Format("%.2f", takerBefore.balance);
    CPKWSP board;
    PeerHost host(board);
    ASSERT_TRUE(host.Open());
    boxes.Clear();
    ASSERT_EQ(board.Refresh(0), kWaitCompleted);
    ASSERT_TRUE(boxes.Calls().empty()) << Utf16ToUtf8(boxes.Last().text);

    const OfferPlace place = NewestOfferOf(board, u"WangDaZhuang");
    ASSERT_FALSE(place.offerId.empty());
    EXPECT_EQ(place.offer.homeName + u" vs " + place.offer.awayName, match);
    EXPECT_EQ(place.offer.selectionText, u"主队(左选项)胜");
    EXPECT_EQ(place.offer.stakeText, u"1000.00 RMB");
    const double net = ToDouble(odds) - 1;
    const int available = static_cast<int>(1000 / net + 1e-9);
    EXPECT_EQ(place.offer.availableText, Format("%d RMB", available));

    board.RestoreSelection(1, place.event, place.match, place.outcome);
    CControlUI* bet = BetButtonOf(board.m_pList, place.offerId);
    ASSERT_NE(bet, nullptr);
    testing::RunEventsFor(100);
    EXPECT_TRUE(testing::SaveWindowShot(host, ShotPath("boards-peer-offers.png")));

    // --- a take beyond what is left is refused with the service's text ----------------------
    std::vector<MessageBoxRequest> seen;
    const std::u16string tooMuch = Format("%d", available + 1);
    driver.When(u"CSingleBetDlg", [&](WindowImplBase& w) {
        EXPECT_EQ(static_cast<CSingleBetDlg&>(w).m_mode, kTakeOfferMode);
        w.GetPaintManager().FindControl(u"editAmount")->SetText(tooMuch);
        boxes.Clear();
        testing::ClickControl(w, u"btnConfirm");
        seen = boxes.Calls();
        // Still open after the refusal: then the part that is left is taken.
        EXPECT_FALSE(FindWindowsByClass(u"CSingleBetDlg").empty());
        EXPECT_DOUBLE_EQ(FetchFunds().balance, takerBefore.balance);
        w.GetPaintManager().FindControl(u"editAmount")->SetText(u"100");
        testing::ClickControl(w, u"btnConfirm");
    });
    ASSERT_TRUE(testing::ClickControl(bet));
    EXPECT_EQ(driver.Pending(), 0u);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, Format("庄家可受注彩金不足, 最多可投 %d 元", available));
    EXPECT_EQ(seen[0].type, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_EQ(boxes.Last().type, static_cast<UINT>(MB_ICONINFORMATION))
        << Utf16ToUtf8(boxes.Last().text);
    EXPECT_TRUE(FindWindowsByClass(u"CSingleBetDlg").empty());

    // The taker pays the stake; the banker's money stays as the opening left it.
    EXPECT_DOUBLE_EQ(FetchFunds().balance, takerBefore.balance - 100);
    LogIn(u"banker_wang", u"wang2026");
    const Funds bankerAfter = FetchFunds();
    EXPECT_DOUBLE_EQ(bankerAfter.balance, bankerOpened.balance);
    EXPECT_DOUBLE_EQ(bankerAfter.frozen, bankerOpened.frozen);

    // The board shows what is left of the offer after the take.
    LogIn(u"lucky88", u"lucky888");
    ASSERT_EQ(board.Refresh(0), kWaitCompleted);
    const OfferPlace after = NewestOfferOf(board, u"WangDaZhuang");
    EXPECT_EQ(after.offerId, place.offerId);
    // The service books the take as the banker's liability in cents, rounded up, and reports
    // it back as the amount taken at the offer's odds, in cents rounded down.
    const std::int64_t thousandths = std::llround(net * 1000);
    const std::int64_t liability = (100 * 100 * thousandths + 999) / 1000;
    const double taken = static_cast<double>(liability * 1000 / thousandths) / 100;
    EXPECT_EQ(after.offer.availableText,
              Format("%d RMB", static_cast<int>(1000 / net - taken + 1e-9)));
    host.Close(IDOK);
}

}  // namespace
}  // namespace ludora
