// The client over a distant link: the demo service behind a relay that delays every byte, as
// an operator 50 ms away would. Login, the first board, a switch to another board and a bet
// all travel on the one connection the login opened, and the bet reaches the service once.
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app_fixture.h"
#include "support/net/slow_link.h"
#include "ui/list.h"

namespace ludora {
namespace {

using namespace std::chrono_literals;
using apptest::AppTest;

class SlowLinkTest : public AppTest {
protected:
    // The service on a port of its own, reached through the link on port 443 of the same
    // address (so its certificate fits).
    void SetUpService(std::chrono::milliseconds oneWay) {
        demo::ServerOptions options;
        options.address = test::FreshLoopbackAddress();
        options.httpsPort = 0;
        options.httpPort = 0;
        options.dataDir = (m_folder / "demo").string();
        options.database = ":memory:";
        options.liveMarket = false;
        m_service = std::make_unique<demo::DemoServer>(options);
        std::string error;
        ASSERT_TRUE(m_service->Start(error)) << error;
        setenv("SSL_CERT_FILE", m_service->Certificates().caPath.c_str(), 1);
        m_link = std::make_unique<test::SlowLink>(options.address, 443, options.address,
                                                  m_service->HttpsPort(), oneWay);
        UserContext::Get().m_serverHost = Utf8ToUtf16(options.address);
        CLoginDlg::SetNoticeHost(Utf8ToUtf16(options.address));
    }
    std::int64_t Bets() {
        return m_service->WithState([](demo::Store& store, demo::Book&) {
            return store.Scalar(-1, "SELECT COUNT(*) FROM bets");
        });
    }

    std::unique_ptr<demo::DemoServer> m_service;
    std::unique_ptr<test::SlowLink> m_link;
};

TEST_F(SlowLinkTest, ASessionGoesOnOneConnectionAndItsBetArrivesOnce) {
    SetUpService(25ms);
    const std::int64_t betsBefore = Bets();

    testing::ModalDriver login;
    login.When(u"CLoginDlg", [](WindowImplBase& w) {
        w.GetPaintManager().FindControl(u"editUserName")->SetText(u"demo");
        w.GetPaintManager().FindControl(u"editPassword")->SetText(u"demo123");
        testing::ClickControl(w, u"btnLogin");
    });
    {
        CLoginDlg dlg;
        ASSERT_NE(dlg.Create(nullptr, u"登陆", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
        ASSERT_EQ(dlg.ShowModal(), static_cast<UINT>(kLoginEntered))
            << Utf16ToUtf8(m_boxes.Calls().empty() ? u"" : m_boxes.Last().text);
    }

    bool firstBoard = false;
    bool switched = false;
    testing::ModalDriver driver;
    driver.When(u"LudoraDlg", [&](WindowImplBase& window) {
        auto& w = static_cast<LudoraDlg&>(window);
        // The window opens on its first board, which fetches at once.
        firstBoard = testing::WaitUntil([&] { return w.Board(0)->HasSections(); });
        testing::ModalDriver bet;
        bet.When(u"CSingleBetDlg", [](WindowImplBase& dlg) {
            testing::TypeKeys(dlg, u"editAmount", u"100");
            testing::ClickControl(dlg, u"btnConfirm");
        });
        testing::ClickControl(w, u"btn_ZQ_RQP");
        auto* list = static_cast<CListUI*>(w.GetPaintManager().FindControl(u"listZQRQP"));
        switched = testing::WaitUntil([&] { return list->GetCount() > 1; });
        if (switched) {
            EXPECT_TRUE(testing::ClickControl(testing::ShowListRowControl(list, 1, u"btnBetHome")));
        }
        EXPECT_EQ(bet.Pending(), 0u);
        w.Close(kMainRelogin);
    });
    {
        LudoraDlg dlg;
        ASSERT_NE(dlg.Create(nullptr, u"体育", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
        dlg.ShowModal();
    }
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_TRUE(firstBoard);
    EXPECT_TRUE(switched);
    ASSERT_FALSE(m_boxes.Calls().empty());
    EXPECT_TRUE(m_boxes.Last().text.starts_with(u"投注成功")) << Utf16ToUtf8(m_boxes.Last().text);
    EXPECT_EQ(Bets(), betsBefore + 1);
    // Login, messages, the two boards, the balances, the heartbeat, the odds check and the
    // bet: all on the connection the login opened.
    EXPECT_EQ(m_link->Connections(), 1u);
}

}  // namespace
}  // namespace ludora
