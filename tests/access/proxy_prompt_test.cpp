// Discovery's proxy prompt: asked when the network works but no server answers; Yes opens the
// proxy dialog and searches again, No gives up with no host.
#include <gtest/gtest.h>

#include <thread>

#include "access/net_wait.h"
#include "access/proxy_dialog.h"
#include "base/text.h"
#include "net/server_discovery.h"
#include "support/net/test_ca.h"
#include "support/net/test_server.h"
#include "support/ui/message_box_recorder.h"
#include "support/ui/modal_driver.h"

namespace ludora {
namespace {

class ProxyPromptTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CPaintManagerUI::SetResourcePath(u"" LUDORA_SKIN_DIR);
        test::SharedTestCa();
    }
    void SetUp() override {
        // The wait and the prompt are installed fresh for each test, and TearDown removes both so
        // that no other test finds them installed.
        InstallNetWait();
        InstallProxyPrompt();
    }
    void TearDown() override {
        ServerDiscovery::SetProxyPrompt(nullptr);
        SetTaskWaiter(nullptr);
    }

    // No server at any host, but the probe host answers (with any status at all).
    std::unique_ptr<ServerDiscovery> Discovery(UserContext& context) {
        test::TestServer::Options options;
        options.port = 443;
        m_probe = std::make_unique<test::TestServer>(options);
        // "*" answers every path with 404. Any answer from the probe host counts as the network
        // working.
        m_probe->Reply("*", 404, "not here");
        DiscoveryConfig config;
        config.probeHost = Utf8ToUtf16(m_probe->Address());
        return std::make_unique<ServerDiscovery>(context, config, ServerDiscovery::Hooks{});
    }
    UserContext Context() {
        UserContext::Sources sources;
        sources.adapters = [] { return std::optional<std::vector<NetAdapter>>(); };
        // Loopback addresses where nothing listens: refused at once.
        sources.hostList = [dead = Utf8ToUtf16(test::FreshLoopbackAddress())] {
            return std::vector<std::u16string>{dead};
        };
        sources.proxy = [] { return ProxySettings{}; };
        sources.version = [] { return std::u16string(); };
        return UserContext(sources);
    }

    std::unique_ptr<test::TestServer> m_probe;
    testing::MessageBoxRecorder m_boxes;
};

TEST_F(ProxyPromptTest, YesOpensTheProxyDialogAndSearchesAgainNoGivesUp) {
    UserContext context = Context();
    auto discovery = Discovery(context);
    // Answers are queued in order: Yes to the first prompt, then No to the second.
    m_boxes.Answer(IDYES);
    m_boxes.Answer(IDNO);
    testing::ModalDriver driver;
    driver.CloseWith(u"CSetProxyDlg", IDCANCEL);
    // Yes opens the proxy dialog, which the driver cancels, and discovery then searches again.
    // When that search also fails it asks a second time, and No ends the search with an empty
    // host.
    EXPECT_EQ(discovery->GetServerHost(0), u"");
    EXPECT_EQ(driver.Pending(), 0u);
    // Exactly two boxes appear, one for each search, and both use the same yes/no prompt.
    ASSERT_EQ(m_boxes.Calls().size(), 2u);
    for (const MessageBoxRequest& box : m_boxes.Calls()) {
        EXPECT_EQ(box.text, u"未检测到可用服务器, 是否设置代理?");
        EXPECT_EQ(box.caption, u"确认信息");
        EXPECT_EQ(box.type, MB_YESNO);
    }
}

TEST_F(ProxyPromptTest, SearchOffTheUiThreadDoesNotAsk) {
    UserContext context = Context();
    auto discovery = Discovery(context);
    std::u16string host = u"unset";
    // Run on a worker thread, the same failed search ends with an empty host and shows no prompt.
    std::thread worker([&] { host = discovery->GetServerHost(0); });
    worker.join();
    EXPECT_EQ(host, u"");
    EXPECT_TRUE(m_boxes.Calls().empty());
}

}  // namespace
}  // namespace ludora
