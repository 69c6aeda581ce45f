// Fetching a board from the demo service: sport filters, the throttle, the filter that
// empties itself, failures, and the event filter hand-off.
#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include "access/net_wait.h"
#include "board_host.h"
#include "boards/handicap_board.h"
#include "demo_service.h"
#include "net/http_task.h"
#include "net/request_catalogue.h"
#include "ui/list.h"
#include "ui/message_box_recorder.h"
#include "ui/modal_driver.h"

namespace ludora {
namespace {

using testing::BoardHost;
using testing::DemoService;
using testing::MessageBoxRecorder;

// Each test gets its own demo service and message-box recorder. The constructor points UI loading
// at the skin folder and flags, without aborting, a service that failed to start, printing its
// error.
class BoardRefreshTest : public ::testing::Test {
protected:
    BoardRefreshTest() {
        testing::UseSkinFolder();
        EXPECT_TRUE(m_service.started()) << m_service.error();
    }
    // A handicap tab of one sport, hosted and ready to fetch.
    struct Tab {
        // board is declared before host, so it is built before the host takes it and destroyed
        // after the host has closed.
        Tab(int sport, std::u16string list, int kind = 0)
            : host(board, std::move(list), u"足球-让球盘") {
            // The sport filter must be set before Open, since the host is opened with a
            // market-list request of the given kind and empty credentials.
            board.m_sportFilter = sport;
            EXPECT_TRUE(host.Open(MarketListRequest({}, kind)));
        }
        // Closing with IDOK when the tab leaves scope means a test block never leaves a board
        // window behind for the next one.
        ~Tab() { host.Close(IDOK); }
        CPKRQP board;
        BoardHost host;
    };
    // Gathers the distinct sportCode of every match in every section, to show that a tab kept only
    // its own sport from the shared reply.
    static std::set<std::u16string> Sports(const CPKBase& board) {
        std::set<std::u16string> sports;
        for (const EventSection& s : board.m_sections) {
            for (const MatchOdds& m : s.matches) {
                sports.insert(m.sportCode);
            }
        }
        return sports;
    }
    // Expected list count is one row per section plus one per match; for example, sections of 2
    // and 1 matches give 2 + 3 = 5.
    static int Rows(const CPKBase& board) {
        int rows = 0;
        for (const EventSection& s : board.m_sections) {
            rows += 1 + static_cast<int>(s.matches.size());
        }
        return rows;
    }

    // The recorder is declared first, so it is in place before the service starts and still
    // catches boxes while the service shuts down.
    MessageBoxRecorder m_boxes;
    DemoService m_service;
};

// No fake clock here, so the fetch time is checked against the wall clock read before the tabs
// were made. Football must hold no code "9", while basketball holds nothing else.
TEST_F(BoardRefreshTest, FootballAndBasketballTabsSplitOneReply) {
    const std::int64_t fetchedAfter = std::time(nullptr);
    Tab football(kSportFootball, u"listZQRQP");
    Tab basketball(kSportBasketball, u"listLQRQP");
    EXPECT_EQ(football.board.Refresh(0), kWaitCompleted);
    EXPECT_EQ(basketball.board.Refresh(0), kWaitCompleted);
    // gtest builds the streamed message only when the check fails, so Last() is read only when at
    // least one box was recorded.
    EXPECT_TRUE(m_boxes.Calls().empty()) << Utf16ToUtf8(m_boxes.Last().text);
    ASSERT_TRUE(football.board.HasSections());
    ASSERT_TRUE(basketball.board.HasSections());
    EXPECT_EQ(Sports(basketball.board), std::set<std::u16string>{u"9"});
    EXPECT_EQ(Sports(football.board).count(u"9"), 0u);
    EXPECT_EQ(football.host.List()->GetCount(), Rows(football.board));
    EXPECT_EQ(basketball.host.List()->GetCount(), Rows(basketball.board));
    EXPECT_GE(football.board.GetLastFetchTime(), fetchedAfter);
}

TEST_F(BoardRefreshTest, ThrottledRefreshWaitsTwoMinutesTheCommandDoesNot) {
    std::int64_t now = 1'800'000'000;
    // The clock lambda captures now by reference, so each later now += moves the board's clock
    // without setting it again.
    SetBoardClock([&] { return now; });
    Tab tab(kSportFootball, u"listZQRQP");
    ASSERT_EQ(tab.board.Refresh(0), kWaitCompleted);
    const int rows = tab.host.List()->GetCount();
    ASSERT_GT(rows, 0);
    EXPECT_EQ(tab.board.GetLastFetchTime(), now);
    const std::int64_t fetchedAt = now;

    // At 119 s, one second short of two minutes, the timer's refresh (argument 1) is cancelled and
    // leaves both the fetch time and the rows as they were.
    now += 119;
    EXPECT_EQ(tab.board.Refresh(1), kWaitCancelled);
    EXPECT_EQ(tab.board.GetLastFetchTime(), fetchedAt);
    EXPECT_EQ(tab.host.List()->GetCount(), rows);
    now += 1;  // two minutes on: the timer's refresh goes through
    EXPECT_EQ(tab.board.Refresh(1), kWaitCompleted);
    EXPECT_EQ(tab.board.GetLastFetchTime(), now);
    // The command ignores the throttle.
    now += 5;
    EXPECT_EQ(tab.board.Refresh(0), kWaitCompleted);
    EXPECT_EQ(tab.board.GetLastFetchTime(), now);
    SetBoardClock(nullptr);

    // A fetch already under way turns a second one away (the wait indicator pumps messages,
    // so a timer tick or a click can ask for one meanwhile).
    testing::ModalDriver driver;
    int inner = -1;
    // The driver runs this while the outer Refresh's wait window is up, so the inner call sees a
    // fetch already in progress and is turned away, while the outer one still completes.
    driver.When(u"CNetWait", [&](WindowImplBase&) { inner = tab.board.Refresh(0); });
    EXPECT_EQ(tab.board.Refresh(0), kWaitCompleted);
    EXPECT_EQ(inner, kWaitCancelled);
    EXPECT_EQ(tab.host.List()->GetCount(), rows);
}

// A selection naming no event in the reply is cleared rather than leaving an empty board. The
// board then shows every event and tells the host with one filter message instead of a message
// box.
TEST_F(BoardRefreshTest, FilterOfVanishedEventsIsDroppedAndReported) {
    Tab tab(kSportFootball, u"listZQRQP");
    tab.board.m_selectedEvents = {u"不存在的联赛"};
    ASSERT_EQ(tab.board.Refresh(0), kWaitCompleted);
    EXPECT_TRUE(tab.board.m_selectedEvents.empty());
    EXPECT_FALSE(tab.board.IsFilterActive());
    EXPECT_TRUE(tab.board.HasSections());
    // At least two events are left, enough for the event filter to be offered again.
    EXPECT_GE(tab.board.m_allEvents.size(), 2u);
    // The host's message count is polled instead of read at once, so the message need not have
    // arrived by the time Refresh returns.
    EXPECT_TRUE(testing::WaitUntil([&] { return tab.host.filterMessages == 1; }));
    EXPECT_TRUE(m_boxes.Calls().empty());
}

TEST_F(BoardRefreshTest, ARefusedReplyEmptiesTheListANetworkFailureKeepsTheLastData) {
    {
        // A refused reply still counts as a completed wait because an answer came back. The board
        // drops its sections, the list empties, and the service's text is shown with an
        // exclamation icon.
        Tab tab(kSportFootball, u"listZQRQP", 9);  // a kind the service refuses
        EXPECT_EQ(tab.board.Refresh(0), kWaitCompleted);
        EXPECT_FALSE(tab.board.HasSections());
        EXPECT_EQ(tab.host.List()->GetCount(), 0);
        EXPECT_EQ(m_boxes.Last().text, u"参数错误");
        EXPECT_EQ(m_boxes.Last().caption, u"提示");
        EXPECT_EQ(m_boxes.Last().type, MB_ICONEXCLAMATION);
    }
    {
        std::int64_t now = 1'800'000'000;
        SetBoardClock([&] { return now; });
        Tab tab(kSportFootball, u"listZQRQP");
        ASSERT_EQ(tab.board.Refresh(0), kWaitCompleted);
        const int rows = tab.host.List()->GetCount();
        ASSERT_GT(rows, 0);
        EXPECT_EQ(tab.board.GetFailedFetchTime(), 0);
        demo::Fault fault;
        fault.status = 503;
        m_service.server().SetFault("4027", fault);
        // Advancing 150 s keeps the failure time apart from the last good fetch time, so the two
        // clocks can be told apart below.
        now += 150;
        // The fault makes the service answer with HTTP status 503, which Refresh reports as a
        // failure rather than a refused reply.
        EXPECT_EQ(tab.board.Refresh(0), kWaitFailed);
        // The rows of the last good fetch stay, with their time; the failure has its own.
        EXPECT_TRUE(tab.board.HasSections());
        EXPECT_EQ(tab.host.List()->GetCount(), rows);
        EXPECT_EQ(tab.board.GetLastFetchTime(), now - 150);
        EXPECT_EQ(tab.board.GetFailedFetchTime(), now);
        EXPECT_EQ(m_boxes.Last().text, u"HTTP状态错误[503]");
        EXPECT_EQ(m_boxes.Last().caption, u"网络连接失败");
        EXPECT_EQ(m_boxes.Last().type, MB_ICONERROR);
        // The next fetch that comes through clears the failure.
        m_service.server().ClearFaults();
        now += 10;
        EXPECT_EQ(tab.board.Refresh(0), kWaitCompleted);
        EXPECT_EQ(tab.board.GetFailedFetchTime(), 0);
        EXPECT_EQ(tab.board.GetLastFetchTime(), now);
        SetBoardClock(nullptr);
    }
}

// A 3000 ms delay keeps the wait window up long enough for the driver to cancel the task. A cancel
// is not a failure: no failure time, no box, and the old rows and time remain.
TEST_F(BoardRefreshTest, CancelledFetchKeepsTheRowsAndTheLastFetchTime) {
    std::int64_t now = 1'800'000'000;
    SetBoardClock([&] { return now; });
    Tab tab(kSportFootball, u"listZQRQP");
    ASSERT_EQ(tab.board.Refresh(0), kWaitCompleted);
    const std::int64_t fetchedAt = now;
    now += 30;
    demo::Fault slow;
    slow.delayMs = 3000;
    m_service.server().SetFault("4027", slow);
    testing::ModalDriver cancel;
    cancel.When(u"CNetWait",
                [](WindowImplBase& wait) { static_cast<CNetWait&>(wait).GetTask().Cancel(); });
    const int rows = tab.host.List()->GetCount();
    EXPECT_EQ(tab.board.Refresh(0), kWaitCancelled);
    EXPECT_EQ(tab.board.GetLastFetchTime(), fetchedAt);
    EXPECT_TRUE(tab.board.HasSections());
    EXPECT_EQ(tab.host.List()->GetCount(), rows);
    EXPECT_EQ(tab.board.GetFailedFetchTime(), 0);
    EXPECT_TRUE(m_boxes.Calls().empty());
    // Not left busy: the next fetch goes through.
    m_service.server().ClearFaults();
    // This fetch completing shows the cancelled one released the board's busy state.
    EXPECT_EQ(tab.board.Refresh(0), kWaitCompleted);
    EXPECT_EQ(tab.board.GetLastFetchTime(), now);
    SetBoardClock(nullptr);
}

// The filter refuses to open with fewer than two events. Choosing one event stores it as the
// selection and refetches so only its sections remain, yet every event stays offered.
TEST_F(BoardRefreshTest, EventFilterNeedsTwoEventsAndRefetchesAfterAChoice) {
    Tab tab(kSportFootball, u"listZQRQP");
    // Set by hand before any fetch, a single event makes ShowEventFilter answer with an MB_OK box
    // instead of opening the dialog.
    tab.board.m_allEvents = {u"英超"};
    tab.board.ShowEventFilter();
    EXPECT_EQ(m_boxes.Last().text, u"赛事筛选仅在有两个或以上赛事时使用.");
    EXPECT_EQ(m_boxes.Last().type, MB_OK);

    ASSERT_EQ(tab.board.Refresh(0), kWaitCompleted);
    ASSERT_GE(tab.board.m_allEvents.size(), 2u);
    const std::u16string second = tab.board.m_allEvents[1];
    testing::ModalDriver driver;
    driver.When(u"CSelectEventsDlg", [](WindowImplBase& dlg) {
        auto* tiles =
            static_cast<CContainerUI*>(dlg.GetPaintManager().FindControl(u"tileLayoutContainer"));
        // The test relies on tile 1 matching m_allEvents[1], because the expected selection is
        // that second event.
        static_cast<COptionUI*>(tiles->GetItemAt(1))->Selected(true);
        testing::ClickControl(dlg, u"btnConfirm");
    });
    tab.board.ShowEventFilter();
    EXPECT_EQ(tab.board.m_selectedEvents, std::vector<std::u16string>{second});
    ASSERT_TRUE(tab.board.HasSections());
    for (const EventSection& s : tab.board.m_sections) {
        EXPECT_EQ(s.eventName, second);
    }
    // Every event stays on offer for the next choice.
    EXPECT_GE(tab.board.m_allEvents.size(), 2u);
    EXPECT_TRUE(testing::WaitUntil([&] { return tab.host.filterMessages == 1; }));

    // Cancelling changes nothing and fetches nothing.
    std::int64_t now = tab.board.GetLastFetchTime() + 10;
    // The clock is set 10 s past the last fetch, so any fetch made on cancel would show up as a
    // new fetch time equal to now.
    SetBoardClock([&] { return now; });
    // The same driver now closes the dialog with IDCANCEL instead of running the confirm callback.
    driver.CloseWith(u"CSelectEventsDlg", IDCANCEL);
    tab.board.ShowEventFilter();
    SetBoardClock(nullptr);
    EXPECT_EQ(tab.board.m_selectedEvents, std::vector<std::u16string>{second});
    EXPECT_EQ(tab.board.GetLastFetchTime(), now - 10);
}

}  // namespace
}  // namespace ludora
