// The peer page (对赌万事盘) inside the main window, against the demo service's markets counted
// on their way through a scripted server: the first visit loads the win/draw/lose kind and
// shows the first outcome's offers, expanding another kind loads it once, the event filter is
// not offered, and a second visit within two minutes asks nothing.
#include <filesystem>

#include "app/main_window.h"
#include "app_fixture.h"
#include "boards/peer_board.h"

namespace ludora {
namespace {

using apptest::AppTest;

class PeerPageTest : public AppTest {};

TEST_F(PeerPageTest, MemberBrowsesThePeerMarkets) {
    demo::DemoServer& market = Demo();
    test::TestServer& server = Scripted();
    server.Handle("/betengine/ZOReroro220.dll",
                  [&](const httplib::Request& req, httplib::Response& res) {
                      res.set_content(market.BettingReply(req.target), "text/plain");
                  });
    LogIn();
    std::filesystem::create_directories(LUDORA_TEST_OUT);
    testing::ModalDriver driver;
    driver.When(u"LudoraDlg", [&](WindowImplBase& window) {
        auto& w = static_cast<LudoraDlg&>(window);
        ASSERT_TRUE(testing::ClickControl(w, u"btnDDWSP"));
        EXPECT_EQ(apptest::CountSubject(server, 4017), 1u);
        auto* board = dynamic_cast<CPKWSP*>(w.Board(1));
        ASSERT_NE(board, nullptr);
        ASSERT_TRUE(board->HasSections()) << Utf16ToUtf8(m_boxes.Last().text);
        EXPECT_EQ(board->m_lastSelection, (std::array<int, 4>{1, 0, 0, 0}));
        EXPECT_GT(board->m_pList->GetCount(), 0);
        EXPECT_EQ(w.GetPaintManager().FindControl(u"lblYourPosition")->GetText(),
                  u"您现在的位置:对赌万事盘");
        EXPECT_EQ(w.GetPaintManager().FindControl(u"btnEventsFilter")->GetText(), u"赛事列表");
        testing::RunEventsFor(300);
        EXPECT_TRUE(
            SaveWindowImage(w, Utf8ToUtf16(std::string(LUDORA_TEST_OUT) + "main-peer.png")));

        // 大小球盘 is loaded by its expand button, once.
        // The first kind closes first, so that the second one's button is in sight whatever
        // the day's markets are.
        CTreeNodeUI* winDrawLose = board->m_kindNodes[1];
        ASSERT_TRUE(testing::ClickControl(winDrawLose->GetFolderButton()));
        EXPECT_FALSE(winDrawLose->IsExpanded());
        EXPECT_EQ(apptest::CountSubject(server, 4017), 1u);
        CTreeNodeUI* overUnder = board->m_kindNodes[3];
        ASSERT_TRUE(testing::ClickControl(overUnder->GetFolderButton()));
        EXPECT_EQ(apptest::CountSubject(server, 4017), 2u);
        EXPECT_TRUE(overUnder->IsExpanded());
        EXPECT_GT(overUnder->GetCountChild(), 0);
        ASSERT_TRUE(testing::ClickControl(overUnder->GetFolderButton()));
        EXPECT_EQ(apptest::CountSubject(server, 4017), 2u);

        m_boxes.Clear();
        ASSERT_TRUE(testing::ClickControl(w, u"btnEventsFilter"));
        EXPECT_EQ(m_boxes.Last().text, u"对赌万事盘无法支持赛事筛选.");

        // Another tab and back: the page keeps what it has.
        ASSERT_TRUE(testing::ClickControl(w, u"btn_ZQ_RQP"));
        ASSERT_TRUE(testing::ClickControl(w, u"btnDDWSP"));
        EXPECT_EQ(apptest::CountSubject(server, 4017), 2u);

        w.Close(kMainRelogin);
    });
    LudoraDlg dlg;
    ASSERT_NE(dlg.Create(nullptr, u"体育", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
    dlg.ShowModal();
    EXPECT_EQ(driver.Pending(), 0u);
}

}  // namespace
}  // namespace ludora
