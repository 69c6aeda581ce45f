// One bet from end to end against the demo service in this process: the football handicap
// tab fetched and shown in a window hosting the board as the main window does, a click on a
// home odds button, the bet dialog filled and confirmed, then the user-information request
// shows the balance lowered by the stake. The screenshots of both tabs and of the dialog are
// saved beside the UI layer's.
#include <gtest/gtest.h>

#include <filesystem>

#include "board_host.h"
#include "boards/handicap_board.h"
#include "demo_service.h"
#include "net/http_task.h"
#include "net/protocol.h"
#include "net/request_catalogue.h"
#include "ui/list.h"
#include "ui/message_box_recorder.h"
#include "ui/modal_driver.h"

namespace ludora {
namespace {

using testing::BoardHost;
using testing::DemoService;

// The balance as the main window's user-information request reads it (field 4).
std::u16string FetchBalance() {
    const UserContext& context = UserContext::Get();
    HttpTask task(0, 0);
    task.m_host = context.m_serverHost;
    task.m_path = UserInfoRequest({context.m_userName, context.m_password}, context.m_vendorCode,
                                  context.m_machineId);
    task.m_port = 443;
    task.m_secure = 1;
    if (RunAndWait(task) != kWaitCompleted) {
        return u"request failed: " + task.ErrorText();
    }
    const std::u16string text = task.ReplyText();
    LineReply reply = ReadLineReply(text, 6);
    return reply.ok ? reply.fields.Text(4) : reply.failure;
}

std::string ShotPath(const char* name) {
    std::filesystem::create_directories(LUDORA_TEST_OUT);
    return std::string(LUDORA_TEST_OUT) + name;
}

// Lets the window lay out and paint its rows.
void Settle(BoardHost& host) {
    testing::WaitUntil([&] {
        CControlUI* row = host.List()->GetItemAt(1);
        return row != nullptr && row->GetPos().bottom > row->GetPos().top;
    });
    testing::RunEventsFor(100);
}

TEST(EndToEnd, FootballTabBetLowersTheBalance) {
    testing::UseSkinFolder();
    testing::MessageBoxRecorder boxes;
    DemoService service;
    ASSERT_TRUE(service.started()) << service.error();
    DemoService::LogInDemoUser();
    UserContext& context = UserContext::Get();
    context.m_balance = FetchBalance();
    const double before = ToDouble(context.m_balance);
    ASSERT_GT(before, 100.0) << Utf16ToUtf8(context.m_balance);
    const Credentials user{context.m_userName, context.m_password};

    CPKRQP basketball;
    basketball.m_sportFilter = kSportBasketball;
    BoardHost basketballHost(basketball, u"listLQRQP", u"篮球-让分盘");
    ASSERT_TRUE(basketballHost.Open(MarketListRequest(user, 0)));
    ASSERT_EQ(basketball.Refresh(0), kWaitCompleted);
    Settle(basketballHost);
    // The tab shows the service's basketball matches only, the first one in the first row.
    ASSERT_FALSE(basketball.m_sections.empty());
    for (const EventSection& section : basketball.m_sections) {
        for (const MatchOdds& m : section.matches) {
            EXPECT_EQ(m.sportCode, u"9") << Utf16ToUtf8(m.homeName);
        }
    }
    auto* firstRow = static_cast<CContainerUI*>(basketballHost.List()->GetItemAt(1));
    ASSERT_NE(firstRow, nullptr);
    EXPECT_EQ(firstRow->FindSubControl(u"lblHome")->GetText(),
              basketball.m_sections[0].matches.at(0).homeName);
    EXPECT_TRUE(testing::SaveWindowShot(basketballHost, ShotPath("boards-basketball.png")));
    basketballHost.Close(IDOK);

    CPKRQP football;
    football.m_sportFilter = kSportFootball;
    BoardHost host(football, u"listZQRQP", u"足球-让球盘");
    ASSERT_TRUE(host.Open(MarketListRequest(user, 0)));
    ASSERT_EQ(football.Refresh(0), kWaitCompleted);
    ASSERT_TRUE(boxes.Calls().empty()) << Utf16ToUtf8(boxes.Last().text);
    Settle(host);
    EXPECT_TRUE(testing::SaveWindowShot(host, ShotPath("boards-football.png")));

    const MatchOdds match = football.m_sections.at(0).matches.at(0);
    std::vector<std::u16string> shown;
    testing::ModalDriver driver;
    driver.When(u"CSingleBetDlg", [&](WindowImplBase& dlg) {
        for (const char16_t* name : {u"lblMatchInfo", u"lblChoice", u"lblOdd"}) {
            shown.push_back(dlg.GetPaintManager().FindControl(name)->GetText());
        }
        dlg.GetPaintManager().FindControl(u"editAmount")->SetText(u"100");
        testing::RunEventsFor(100);
        EXPECT_TRUE(testing::SaveWindowShot(dlg, ShotPath("boards-single-bet.png")));
        testing::ClickControl(dlg, u"btnConfirm");
    });
    auto* list = host.List();
    auto* row = static_cast<CContainerUI*>(list->GetItemAt(1));
    ASSERT_TRUE(testing::ClickControl(row->FindSubControl(u"btnBetHome")));
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(shown,
              (std::vector<std::u16string>{CPKRQP::MatchText(match), u"您的选择: " + match.homeName,
                                           u"赔率: " + match.Slot(4)}));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Last().type, MB_ICONINFORMATION) << Utf16ToUtf8(boxes.Last().text);
    // The dialog is gone: the bet was accepted.
    EXPECT_TRUE(FindWindowsByClass(u"CSingleBetDlg").empty());

    // The bet dialog leaves the balance alone; the next user-information request shows it.
    EXPECT_DOUBLE_EQ(ToDouble(context.m_balance), before);
    context.m_balance = FetchBalance();
    EXPECT_DOUBLE_EQ(ToDouble(context.m_balance), before - 100);
    host.Close(IDOK);
}

}  // namespace
}  // namespace ludora
