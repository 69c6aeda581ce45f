// Shared set-up of the window tests: the skin, a clean user context aimed at a local server,
// and the servers themselves (the demo service in this process, or a scripted test server).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "access/net_wait.h"
#include "app/login_dialog.h"
#include "app/main_window.h"
#include "base/text.h"
#include "net/user_context.h"
#include "server/demo_server.h"
#include "server/market.h"
#include "support/net/test_ca.h"
#include "support/net/test_server.h"
#include "support/temp_folder.h"
#include "support/ui/message_box_recorder.h"
#include "support/ui/modal_driver.h"

namespace ludora::apptest {

// The test CA's file, as the shared test CA set it.
inline const std::string& TestCaFile() {
    static const std::string file = [] {
        test::SharedTestCa();
        const char* f = std::getenv("SSL_CERT_FILE");
        return std::string(f != nullptr ? f : "");
    }();
    return file;
}

// The parlay market of one match: the main window opens on the parlay board, which asks for
// it at once.
inline constexpr const char* kOneMatchMarket =
    "1|\n7001|1|英超|46368.8125|0|主队|客队|0|1\n7001|0|0|700101|3|0.85|190|0|0|0\n"
    "7001|0|0|700102|-3|0.95|0|0|0|0";

class AppTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CPaintManagerUI::SetResourcePath(u"" LUDORA_SKIN_DIR); }

    void SetUp() override {
        InstallNetWait();
        UserContext& c = UserContext::Get();
        c.m_userName.clear();
        c.m_password.clear();
        c.m_privateRoom = u"0";
        c.m_balance.clear();
        c.m_frozenBalance.clear();
        c.SetProxy(ProxySettings{});
        c.m_updateDone = 1;  // no update check against test servers
        LudoraDlg::InPlayAddress().clear();
        // Every test starts from the default settings, kept in its own folder.
        UseSettingsFolder(m_folder.Path());
    }
    void TearDown() override { SetTaskWaiter(nullptr); }

    // A scripted HTTPS server on port 443 of its own loopback address, as the server host.
    test::TestServer& Scripted() {
        if (!m_scripted) {
            setenv("SSL_CERT_FILE", TestCaFile().c_str(), 1);
            test::TestServer::Options options;
            options.port = 443;
            m_scripted = std::make_unique<test::TestServer>(options);
            // Only the market list answers until a test scripts more.
            m_scripted->Handle("/betengine/ZOReroro220.dll", [](const httplib::Request& req,
                                                                httplib::Response& res) {
                if (req.get_param_value("txtSubjectID") == "4027") {
                    res.set_content(Utf16ToGbk(Utf8ToUtf16(kOneMatchMarket)), "text/plain");
                } else {
                    res.status = 404;
                }
            });
            UserContext::Get().m_serverHost = Utf8ToUtf16(m_scripted->Address());
            CLoginDlg::SetNoticeHost(Utf8ToUtf16(m_scripted->Address()));
        }
        return *m_scripted;
    }

    // The demo service on ports 443 and 80 of its own loopback address, as the server host.
    demo::DemoServer& Demo() {
        if (!m_demo) {
            demo::ServerOptions options;
            options.address = test::FreshLoopbackAddress();
            options.dataDir = (m_folder / "demo").string();
            options.database = ":memory:";
            options.liveMarket = false;
            m_demo = std::make_unique<demo::DemoServer>(options);
            std::string error;
            EXPECT_TRUE(m_demo->Start(error)) << error;
            setenv("SSL_CERT_FILE", m_demo->Certificates().caPath.c_str(), 1);
            UserContext::Get().m_serverHost = Utf8ToUtf16(options.address);
            CLoginDlg::SetNoticeHost(Utf8ToUtf16(options.address));
        }
        return *m_demo;
    }

    static void LogIn(const char16_t* user = u"demo", const char16_t* password = u"demo123") {
        UserContext::Get().m_userName = user;
        UserContext::Get().m_password = password;
    }

    test::TempFolder m_folder;
    testing::MessageBoxRecorder m_boxes;
    std::unique_ptr<test::TestServer> m_scripted;
    std::unique_ptr<demo::DemoServer> m_demo;
};

// Requests the scripted server received whose target names the operation `subject`.
inline std::size_t CountSubject(const test::TestServer& server, int subject) {
    std::size_t n = 0;
    const std::string needle = "txtSubjectID=" + std::to_string(subject);
    for (const auto& r : server.Requests()) {
        std::size_t at = r.target.find(needle);
        if (at != std::string::npos &&
            (at + needle.size() == r.target.size() || r.target[at + needle.size()] == '&')) {
            ++n;
        }
    }
    return n;
}

}  // namespace ludora::apptest

namespace ludora::apptest {

// Answers the betting endpoint by operation: `replies` maps a SubjectID to its reply body
// (UTF-8 here, sent as GBK); other operations get "0|unknown".
// Scripted replies by SubjectID; the market list defaults to kOneMatchMarket.
inline void ScriptBetting(test::TestServer& server, std::map<int, std::string> replies) {
    replies.emplace(4027, kOneMatchMarket);
    server.Handle("/betengine/ZOReroro220.dll",
                  [replies](const httplib::Request& req, httplib::Response& res) {
                      int subject = std::atoi(req.get_param_value("txtSubjectID").c_str());
                      auto it = replies.find(subject);
                      std::string body = it != replies.end() ? it->second : "0|unknown";
                      res.set_content(Utf16ToGbk(Utf8ToUtf16(body)), "text/plain");
                  });
}

}  // namespace ludora::apptest
