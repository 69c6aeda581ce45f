// The demo operator service in the test's own process, on a loopback address of its own and
// the standard HTTPS port, with its clock standing still; the client is pointed at it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/text.h"
#include "net/test_server.h"
#include "net/user_context.h"
#include "server/demo_server.h"
#include "server/wire.h"

namespace ludora::testing {

class DemoService {
public:
    DemoService() {
        m_folder =
            std::filesystem::temp_directory_path() /
            ("ludora-boards-test-" + std::to_string(getpid()) + "-" + std::to_string(++s_count));
        demo::ServerOptions options;
        options.address = test::FreshLoopbackAddress();
        options.httpsPort = 443;  // the client always asks the standard port
        options.httpPort = 0;
        options.dataDir = m_folder.string();
        options.database = ":memory:";
        options.fixedTime = *demo::ParseStamp("20261212120000");
        options.liveMarket = false;
        m_address = options.address;
        m_server = std::make_unique<demo::DemoServer>(options);
        m_started = m_server->Start(m_error);
        if (m_started) {
            // The service's authority replaces the test servers' one while it runs.
            if (const char* previous = std::getenv("SSL_CERT_FILE")) {
                m_previousCa = previous;
            }
            setenv("SSL_CERT_FILE", m_server->Certificates().caPath.c_str(), 1);
        }
        UserContext::Get().m_serverHost = Utf8ToUtf16(m_address);
    }
    ~DemoService() {
        m_server.reset();
        if (m_started) {
            if (m_previousCa) {
                setenv("SSL_CERT_FILE", m_previousCa->c_str(), 1);
            } else {
                unsetenv("SSL_CERT_FILE");
            }
        }
        UserContext& context = UserContext::Get();
        context.m_serverHost.clear();
        context.m_userName.clear();
        context.m_password.clear();
        context.m_balance.clear();
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    DemoService(const DemoService&) = delete;
    DemoService& operator=(const DemoService&) = delete;

    bool started() const { return m_started; }
    const std::string& error() const { return m_error; }
    demo::DemoServer& server() { return *m_server; }

    // Logs the demo user in as the login dialog would leave the context.
    static void LogInDemoUser() {
        UserContext& context = UserContext::Get();
        context.m_userName = Utf8ToUtf16(demo::kDemoUser);
        context.m_password = Utf8ToUtf16(demo::kDemoPassword);
    }

private:
    static inline int s_count = 0;
    std::filesystem::path m_folder;
    std::string m_address;
    std::unique_ptr<demo::DemoServer> m_server;
    bool m_started = false;
    std::string m_error;
    std::optional<std::string> m_previousCa;
};

}  // namespace ludora::testing
