// One bet from each of the over/under, win/draw/lose, odd/even, correct-score, outright and
// index tabs, end to end against the demo service in this process: the tab fetched and shown
// as the main window does, an odds button (or a "more" button and its dialog) clicked, the
// stake confirmed; then the balance is lower by exactly the stake and the bet is among the
// unsettled records. Each tab and each dialog is saved as a PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "board_host.h"
#include "boards/correct_score_board.h"
#include "boards/index_board.h"
#include "boards/odd_even_board.h"
#include "boards/outright_board.h"
#include "boards/over_under_board.h"
#include "boards/win_draw_lose_board.h"
#include "demo_service.h"
#include "net/http_task.h"
#include "net/protocol.h"
#include "net/request_catalogue.h"
#include "ui/controls.h"
#include "ui/list.h"
#include "ui/message_box_recorder.h"
#include "ui/modal_driver.h"

namespace ludora {
namespace {

using testing::BoardHost;
using testing::DemoService;

// A request of the logged-in user, straight to the demo service.
std::u16string Fetch(const std::u16string& path) {
    // Every request goes to the host stored in the user context, always on port 443 with the
    // secure flag set, so the demo service must be reachable there under the logged-in user's
    // settings.
    const UserContext& context = UserContext::Get();
    HttpTask task(0, 0);
    task.m_host = context.m_serverHost;
    task.m_path = path;
    task.m_port = 443;
    task.m_secure = 1;
    // A wait that does not complete returns the error text in place of a reply. RecordsNaming then
    // finds no line after the first, and Balance falls back to -1 when the text does not read as
    // an ok reply.
    if (RunAndWait(task) != kWaitCompleted) {
        return u"request failed: " + task.ErrorText();
    }
    return task.ReplyText();
}

// Reads the balance from field 4 of the user-info reply. The -1 for an unreadable reply fails the
// test's later check that the balance exceeds 100.
double Balance() {
    const UserContext& context = UserContext::Get();
    const std::u16string text = Fetch(UserInfoRequest({context.m_userName, context.m_password},
                                                      context.m_vendorCode, context.m_machineId));
    LineReply reply = ReadLineReply(text, 6);
    return reply.ok ? ToDouble(reply.fields.Text(4)) : -1.0;
}

// The lines of an unsettled records list that name `id` in field `field`.
int RecordsNaming(BetRecordList list, std::size_t field, std::u16string_view id) {
    const UserContext& context = UserContext::Get();
    const std::u16string text =
        Fetch(BetRecordListRequest({context.m_userName, context.m_password}, list));
    // The test counts matching lines rather than looking for one. A record the demo service
    // already held for the same match therefore cannot hide the new bet: the test compares the
    // count before the bet with the count after.
    int count = 0;
    const ReplyFields lines = Split(text, u'\n');
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (Split(lines[i], u'|')[field] == id) {
            ++count;
        }
    }
    return count;
}

// Creates the output folder on every call, so the first screenshot of a run does not fail on a
// missing directory. The name is appended to LUDORA_TEST_OUT by plain concatenation, so that path
// has to end in a separator.
std::string ShotPath(const std::string& name) {
    std::filesystem::create_directories(LUDORA_TEST_OUT);
    return std::string(LUDORA_TEST_OUT) + name;
}

// One parameter set of the end-to-end test: how to build the board, the list and title the host
// shows it under, the request that fills it, the button to click, the window class the click
// opens, and the records list where the bet must appear.
struct Tab {
    const char* shot;
    // A factory rather than a board, so each run of the test gets a board of its own. The
    // over/under entries wrap OverUnder to choose the sport.
    std::function<std::unique_ptr<CPKBase>()> make;
    const char16_t* list;
    const char16_t* title;
    // Builds the request path from the user's credentials; host.Open receives the result.
    std::u16string (*request)(const Credentials&);
    const char16_t* button;  // clicked on the first match row
    const char16_t* dialog;  // the window the click opens
    BetRecordList records;   // where the bet shows up
    // The field of those records that names the match (4054) or, on the line after each bet,
    // the market (4050).
    std::size_t recordIdField;
};

// Both over/under tabs use the CPKDXQ board. They differ only in the sport filter set here, before
// the host shows the board.
std::unique_ptr<CPKBase> OverUnder(int sport) {
    auto board = std::make_unique<CPKDXQ>();
    board->SetSportFilter(sport);
    return board;
}
// These wrappers give MarketListRequest a fixed second argument per tab so that each fits the
// plain function pointer Tab::request. The outright and index tabs use OutrightBoardRequest
// directly.
std::u16string OverUnderList(const Credentials& user) {
    return MarketListRequest(user, 3);
}
std::u16string WinDrawLoseList(const Credentials& user) {
    return MarketListRequest(user, 1);
}
std::u16string OddEvenList(const Credentials& user) {
    return MarketListRequest(user, 7);
}
std::u16string CorrectScoreList(const Credentials& user) {
    return MarketListRequest(user, 2);
}

class MarketEndToEnd : public ::testing::TestWithParam<Tab> {};

TEST_P(MarketEndToEnd, OneBetLowersTheBalanceByTheStakeAndIsRecorded) {
    const Tab& tab = GetParam();
    testing::UseSkinFolder();
    testing::MessageBoxRecorder boxes;
    DemoService service;
    // Without a running demo service every later fetch would fail, so the test stops here. The
    // message carries the service's own error text.
    ASSERT_TRUE(service.started()) << service.error();
    DemoService::LogInDemoUser();
    UserContext& context = UserContext::Get();
    const double before = Balance();
    // The stake typed later is 100, so the balance must exceed it. A balance of 100 or less stops
    // the test here, and so does the -1 of an unreadable reply.
    ASSERT_GT(before, 100.0);
    // Copies the fetched balance into the user context as UTF-16 text before any board is built.
    context.m_balance = Utf8ToUtf16(std::to_string(before));
    const Credentials user{context.m_userName, context.m_password};

    std::unique_ptr<CPKBase> board = tab.make();
    BoardHost host(*board, tab.list, tab.title);
    // Open receives the tab's request path. Refresh then fetches it from the demo service and must
    // complete, with no message box raised and at least one section parsed.
    ASSERT_TRUE(host.Open(tab.request(user)));
    ASSERT_EQ(board->Refresh(0), kWaitCompleted);
    ASSERT_TRUE(boxes.Calls().empty()) << Utf16ToUtf8(boxes.Last().text);
    ASSERT_FALSE(board->m_sections.empty());
    // Row 1 holds the first match. Waiting until that row has a nonzero height means layout has
    // run, so the screenshot and the later click find a placed control.
    testing::WaitUntil([&] {
        CControlUI* row = host.List()->GetItemAt(1);
        return row != nullptr && row->GetPos().bottom > row->GetPos().top;
    });
    testing::RunEventsFor(100);
    EXPECT_TRUE(testing::SaveWindowShot(host, ShotPath(std::string("e2e-") + tab.shot + ".png")));

    // The match is a copy taken before the bet. Counting its records now gives the baseline that
    // the last check adds one to.
    const MatchOdds match = board->m_sections.at(0).matches.at(0);
    const int recordedBefore = RecordsNaming(tab.records, tab.recordIdField, match.matchId);
    testing::ModalDriver driver;
    // The handler is registered before the click because the click opens the dialog modally. This
    // handler fills the dialog and confirms the bet while the dialog is up.
    driver.When(tab.dialog, [&](WindowImplBase& dlg) {
        CPaintManagerUI& pm = dlg.GetPaintManager();
        // Only the correct-score dialog has a control of this name, so finding it picks this
        // branch. The loop then selects the lowest-numbered option the dialog shows.
        if (CControlUI* scores = pm.FindControl(u"OptionUI26")) {
            // The correct-score dialog: the first score the demo service offers.
            for (int code = 1; code <= 26; ++code) {
                auto* option = static_cast<COptionUI*>(
                    pm.FindControl(u"OptionUI" + U16(std::to_string(code))));
                if (option->IsVisible()) {
                    option->Selected(true);
                    break;
                }
            }
            // scores serves only as the branch condition; the cast keeps the variable referenced.
            static_cast<void>(scores);
        } else if (auto* tiles =
                       dynamic_cast<CContainerUI*>(pm.FindControl(u"tileLayoutContainer"))) {
            // The outright and index dialog lays its choices out as tiles, and the first tile is
            // chosen. The single-bet dialog has neither control and goes straight to the stake.
            ASSERT_GT(tiles->GetCount(), 0);
            static_cast<COptionUI*>(tiles->GetItemAt(0))->Selected(true);
        }
        // Stakes 100, the amount the final balance check expects to see taken.
        pm.FindControl(u"editAmount")->SetText(u"100");
        testing::RunEventsFor(100);
        EXPECT_TRUE(
            testing::SaveWindowShot(dlg, ShotPath(std::string("e2e-") + tab.shot + "-bet.png")));
        testing::ClickControl(dlg, u"btnConfirm");
    });
    // The cast to a container lets FindSubControl look inside the row for the tab's button.
    auto* row = static_cast<CContainerUI*>(host.List()->GetItemAt(1));
    ASSERT_TRUE(testing::ClickControl(row->FindSubControl(tab.button)));
    // No pending handler shows that the expected dialog opened. Exactly one information box is the
    // success notice, and no window of the dialog's class may remain after the confirm.
    EXPECT_EQ(driver.Pending(), 0u);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Last().type, MB_ICONINFORMATION) << Utf16ToUtf8(boxes.Last().text);
    EXPECT_TRUE(FindWindowsByClass(tab.dialog).empty());

    // Exact equality holds only if nothing else changed the balance between the two reads.
    EXPECT_DOUBLE_EQ(Balance(), before - 100);
    EXPECT_EQ(RecordsNaming(tab.records, tab.recordIdField, match.matchId), recordedBefore + 1);
    host.Close(IDOK);
}

INSTANTIATE_TEST_SUITE_P(
    Tabs, MarketEndToEnd,
    ::testing::Values(Tab{"over-under", [] { return OverUnder(kSportFootball); }, u"listZQDXQ",
                          u"足球-大小球", OverUnderList, u"btnBigOdd", u"CSingleBetDlg",
                          BetRecordList::kUnsettledSingle, 6},
                      Tab{"over-under-points", [] { return OverUnder(kSportBasketball); },
                          u"listLQDXF", u"篮球-大小分", OverUnderList, u"btnSmallOdd",
                          u"CSingleBetDlg", BetRecordList::kUnsettledSingle, 6},
                      Tab{"win-draw-lose", [] { return std::make_unique<CPKSPF>(); }, u"listZQSPF",
                          u"足球-胜平负", WinDrawLoseList, u"btnDraw", u"CSingleBetDlg",
                          BetRecordList::kUnsettledSingle, 6},
                      Tab{"odd-even", [] { return std::make_unique<CPKDSS>(); }, u"listLQDSS",
                          u"篮球-单双数", OddEvenList, u"btnShuangOdd", u"CSingleBetDlg",
                          BetRecordList::kUnsettledSingle, 6},
                      Tab{"correct-score", [] { return std::make_unique<CPKBFP>(); }, u"listZQBFP",
                          u"足球-比分盘", CorrectScoreList, u"btnMore", u"CSelectPKBFPDlg",
                          BetRecordList::kUnsettledSingle, 6},
                      Tab{"outright", [] { return std::make_unique<CPKGJ>(); }, u"listGJ",
                          u"总冠军", OutrightBoardRequest, u"btnMore", u"CSelectPKGJZSDlg",
                          BetRecordList::kUnsettledOutright, 1},
                      Tab{"index", [] { return std::make_unique<CPKZS>(); }, u"listZS", u"指数",
                          OutrightBoardRequest, u"btnMore", u"CSelectPKGJZSDlg",
                          BetRecordList::kUnsettledOutright, 1}),
    [](const ::testing::TestParamInfo<Tab>& param) {
        // The test name is built from shot with the dashes dropped, because GoogleTest accepts
        // only letters, digits and underscores in parameter names.
        std::string name = param.param.shot;
        std::erase(name, '-');
        return name;
    });

}  // namespace
}  // namespace ludora
