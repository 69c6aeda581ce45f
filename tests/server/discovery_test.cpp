// Server discovery of the client against the demo service: when the built-in host does not
// answer, the client's remote host list (at the address this build carries) comes from the
// service, and the host it names is used and saved in d.cnf.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/crypto.h"
#include "base/text.h"
#include "net/saved_host.h"
#include "net/server_discovery.h"
#include "net/user_context.h"
#include "test_service.h"

namespace ludora::demo::testing {
namespace {

// The service's authority names the servers the client trusts while the object lives.
class TrustedAuthority {
public:
    explicit TrustedAuthority(const std::string& caPath) {
        if (const char* previous = std::getenv("SSL_CERT_FILE"))
            m_previous = previous;
        setenv("SSL_CERT_FILE", caPath.c_str(), 1);
    }
    ~TrustedAuthority() {
        if (m_previous)
            setenv("SSL_CERT_FILE", m_previous->c_str(), 1);
        else
            unsetenv("SSL_CERT_FILE");
    }
    TrustedAuthority(const TrustedAuthority&) = delete;
    TrustedAuthority& operator=(const TrustedAuthority&) = delete;

private:
    std::optional<std::string> m_previous;
};

TEST(Discovery, DeadBuiltInHostFallsBackToTheServicesRemoteListAndSavesItsHost) {
    TestService s;
    ASSERT_TRUE(s.started()) << s.error();
    if (s.server().HttpsPort() != 443)
        GTEST_SKIP() << "the client asks port 443, which needs root";
    TrustedAuthority trust(s.server().Certificates().caPath);
    ludora::test::TempFolder folder;

    // The built-in host is an address where nothing listens; the remote list lives on the
    // service's address at the path this build carries.
    const std::u16string dead = Utf8ToUtf16(NextAddress());
    UserContext context{UserContext::Sources{}};
    context.m_hostList = {dead};
    DiscoveryConfig config = DiscoveryConfig::Built();
    config.remoteHost = Base64Encode(config.marker + s.address());
    config.probeHost = Utf8ToUtf16(NextAddress());
    ServerDiscovery::Hooks hooks;
    hooks.readSavedHost = [&] { return ReadSavedHost(folder.Path()); };
    hooks.saveHost = [&](const std::u16string& host) { SaveHost(host, folder.Path()); };
    std::vector<std::u16string> updates;
    hooks.updateCheck = [&](const std::u16string& host) { updates.push_back(host); };

    ServerDiscovery discovery(context, config, hooks);
    const std::u16string host = discovery.GetServerHost(0);
    EXPECT_EQ(Utf16ToUtf8(host), s.address());
    EXPECT_EQ(updates, std::vector<std::u16string>{host});
    // Saved for the next run: d.cnf in the folder names the service.
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / kSavedHostFileName));
    const std::optional<std::u16string> saved = ReadSavedHost(folder.Path());
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(Utf16ToUtf8(*saved), s.address());

    // The next run finds the saved host first, though the built-in host is still dead.
    UserContext nextRun{UserContext::Sources{}};
    nextRun.m_hostList = {dead};
    DiscoveryConfig noRemote = config;
    noRemote.remoteHost = Base64Encode(config.marker + NextAddress());
    ServerDiscovery again(nextRun, noRemote, hooks);
    EXPECT_EQ(Utf16ToUtf8(again.GetServerHost(0)), s.address());
}

}  // namespace
}  // namespace ludora::demo::testing
