/*
 * Tests the search for a game server host. This covers decoding host lists and marked addresses,
 * probing a saved host, then the built-in list, then a remote list, falling back to a clock-based
 * pick, and offering the proxy settings. Fake Host services on port 443 answer the probe path, and
 * DeadHost addresses refuse connections. The fixture's hooks keep the saved host in memory, fix
 * the clock and record update checks, so each test can count saves, probes and update checks.
 * GetServerHost chooses once and is asked again from several threads.
 */
#include "net/server_discovery.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/crypto.h"
#include "base/text.h"
#include "net/post_recorder.h"
#include "net/saved_host.h"
#include "net/temp_dir.h"
#include "net/test_server.h"

namespace ludora {
namespace {

using test::TestServer;

TEST(DiscoveryDecodingTest, HostListsAndMarkedAddresses) {
    EXPECT_EQ(DecodeHostList(Base64Encode("a.example|b.example|10.0.0.1|d")),
              (std::vector<std::u16string>{u"a.example", u"b.example", u"10.0.0.1", u"d"}));
    // Empty input still yields one entry: the empty string before any separator.
    EXPECT_EQ(DecodeHostList(""), std::vector<std::u16string>{u""});
    // Decoding stops at the first character outside the alphabet.
    EXPECT_EQ(DecodeHostList(Base64Encode("h1|h2") + "!" + Base64Encode("zz")),
              (std::vector<std::u16string>{u"h1", u"h2"}));
    // Every occurrence of the marker is removed from the decoded text, not just a leading one.
    EXPECT_EQ(DecodeMarked(Base64Encode("0BADF00Dfiles.example0BADF00D.org"), "0BADF00D"),
              u"files.example.org");
    EXPECT_EQ(DecodeMarked(Base64Encode("0BADF00D/list.txt"), "0BADF00D"), u"/list.txt");
    // Filler anywhere in the Base64 text is as if absent.
    std::string clean = Base64Encode("alpha.example|beta.example|gamma.example");
    std::u16string filled;
    // A filler character from "-!@#$" is inserted after every third character. DecodeRemoteList
    // must skip it, whereas DecodeHostList would stop at it.
    for (std::size_t i = 0; i < clean.size(); ++i) {
        filled += static_cast<char16_t>(clean[i]);
        if (i % 3 == 2) {
            filled += u"-!@#$"[i % 5];
        }
    }
    EXPECT_EQ(DecodeRemoteList(filled),
              (std::vector<std::u16string>{u"alpha.example", u"beta.example", u"gamma.example"}));
}

// A service on port 443 of its own loopback address that counts the probes it answers.
struct Host {
    // The probe reply's first field decides acceptance: "1|..." accepts and "0|..." refuses.
    explicit Host(const std::string& probe_reply) : server(Options()) {
        server.Reply("/betengine/ZOReroro220.dll", 200, probe_reply);
    }
    static TestServer::Options Options() {
        TestServer::Options options;
        options.port = 443;
        return options;
    }
    std::u16string Name() const { return Utf8ToUtf16(server.Address()); }
    TestServer server;
};

// An address where nothing listens: connections are refused at once.
std::u16string DeadHost() {
    return Utf8ToUtf16(test::FreshLoopbackAddress());
}

class DiscoveryTest : public ::testing::Test {
protected:
    // The remote list host is a fresh loopback address with no listener, and the probe host is
    // dead. So by default there is neither a remote list nor a network, unless a test replaces
    // them.
    DiscoveryTest() : m_context(UserContext::Sources{}) {
        test::PostRecorder::Install();
        m_config.marker = "5A3C9E1F";
        m_config.remoteHost = Base64Encode(m_config.marker + test::FreshLoopbackAddress());
        m_config.remotePath = Base64Encode(m_config.marker + "/hosts.txt");
        m_config.probeHost = DeadHost();
        // An empty m_saved means that no host has been saved.
        m_hooks.readSavedHost = [this]() -> std::optional<std::u16string> {
            if (m_saved.empty()) {
                return std::nullopt;
            }
            return m_saved;
        };
        m_hooks.saveHost = [this](const std::u16string& host) {
            m_saved = host;
            ++m_saves;
        };
        m_hooks.updateCheck = [this](const std::u16string& host) { m_updates.push_back(host); };
        // The fixed clock value is used both for the fallback pick and as the probe path.
        m_hooks.now = [] { return std::time_t{1'700'000'001}; };
    }
    // Clears the static proxy prompt so that a lambda capturing a finished test's locals is never
    // called later.
    ~DiscoveryTest() override { ServerDiscovery::SetProxyPrompt(nullptr); }

    UserContext m_context;
    DiscoveryConfig m_config;
    ServerDiscovery::Hooks m_hooks;
    std::u16string m_saved;
    int m_saves = 0;
    std::vector<std::u16string> m_updates;
};

TEST_F(DiscoveryTest, SavedHostStillGood) {
    Host good("1|ok");
    m_saved = good.Name();
    ServerDiscovery discovery(m_context, m_config, m_hooks);
    EXPECT_EQ(discovery.GetServerHost(1), good.Name());
    // One probe only: the saved host answered, so the built-in list is never tried.
    EXPECT_EQ(good.server.RequestCount(), 1u);
    EXPECT_EQ(good.server.Requests()[0].target,
              "/betengine/ZOReroro220.dll?DATA_ACQUIRE&txtLanguage=1&txtSubjectID=1002");
    // Even a host that was already saved is saved again once it is chosen.
    EXPECT_EQ(m_saves, 1);
    EXPECT_EQ(m_updates, std::vector<std::u16string>{good.Name()});
    EXPECT_EQ(m_context.m_updateDone, 1);
    // Chosen once: later calls neither probe nor check for updates again.
    EXPECT_EQ(discovery.GetServerHost(1), good.Name());
    EXPECT_EQ(good.server.RequestCount(), 1u);
    EXPECT_EQ(m_updates.size(), 1u);
}

TEST_F(DiscoveryTest, SavedHostDeadSecondBuiltInHostGood) {
    Host refusing("0|维护中");
    Host good("1|ok");
    Host never("1|ok");
    // Order of the search: saved host, then the built-in list in order, stopping at the first host
    // that accepts; a refusing reply moves on like a dead host.
    m_saved = DeadHost();
    m_context.m_hostList = {refusing.Name(), good.Name(), never.Name()};
    ServerDiscovery discovery(m_context, m_config, m_hooks);
    EXPECT_EQ(discovery.GetServerHost(1), good.Name());
    EXPECT_EQ(refusing.server.RequestCount(), 1u);
    EXPECT_EQ(good.server.RequestCount(), 1u);
    EXPECT_EQ(never.server.RequestCount(), 0u);
    EXPECT_EQ(m_saved, good.Name());
    EXPECT_EQ(m_updates.size(), 1u);
}

TEST_F(DiscoveryTest, TheSavedHostFileIsReadAndRewritten) {
    test::TempDir dir;
    test::ScopedCurrentDir cwd(dir.Path());
    Host good("1|ok");
    // With no folder given, SaveHost writes d.cnf in the current directory, which here is the
    // temporary one.
    ASSERT_TRUE(SaveHost(DeadHost()));
    m_context.m_hostList = {good.Name()};
    // SystemHooks uses the real file and clock; only the update check is replaced so it can be
    // counted.
    ServerDiscovery::Hooks hooks = ServerDiscovery::SystemHooks();
    hooks.updateCheck = m_hooks.updateCheck;
    ServerDiscovery discovery(m_context, m_config, hooks);
    EXPECT_EQ(discovery.GetServerHost(1), good.Name());
    EXPECT_EQ(ReadSavedHost(), good.Name());
    EXPECT_EQ(m_updates.size(), 1u);
}

TEST_F(DiscoveryTest, RemoteListWithFillerFindsTheHost) {
    Host good("1|ok");
    const std::string remote_address = test::FreshLoopbackAddress();
    TestServer::Options options;
    options.port = 443;
    options.address = remote_address;
    TestServer remote(options);
    // The first listed host is dead and the second is the good one, so the remote list is walked
    // in order.
    std::string list = Base64Encode(test::FreshLoopbackAddress() + "|" + good.server.Address());
    std::string filled;
    for (std::size_t i = 0; i < list.size(); ++i) {
        filled += list[i];
        if (i % 4 == 3) {
            filled += "-";
        }
    }
    // Junk before and after the list and a '-' after every fourth character must all be ignored.
    remote.Reply("/hosts.txt", 200, "@#" + filled + "$!");
    // The path after the marker is "/hosts.txt", so the list is fetched from that path on this
    // host.
    m_config.remoteHost = Base64Encode(m_config.marker + remote_address);
    m_context.m_hostList = {DeadHost(), DeadHost()};
    ServerDiscovery discovery(m_context, m_config, m_hooks);
    EXPECT_EQ(discovery.GetServerHost(1), good.Name());
    EXPECT_EQ(remote.RequestCount(), 1u);
    EXPECT_EQ(m_saved, good.Name());
    EXPECT_EQ(m_updates.size(), 1u);
}

TEST_F(DiscoveryTest, NoNetworkPicksByTheClockWithoutSavingOrUpdating) {
    m_context.m_hostList = {DeadHost(), DeadHost(), DeadHost(), DeadHost()};
    ServerDiscovery discovery(m_context, m_config, m_hooks);
    bool asked = false;
    // Without a network the prompt is not offered; the flag shows whether it was called.
    ServerDiscovery::SetProxyPrompt([&](WindowId) { return asked = true; });
    // 1,700,000,001 mod 4 = 1
    EXPECT_EQ(discovery.GetServerHost(1), m_context.m_hostList[1]);
    EXPECT_EQ(m_saves, 0);
    EXPECT_TRUE(m_updates.empty());
    EXPECT_FALSE(asked);

    UserContext empty_list(UserContext::Sources{});
    ServerDiscovery none(empty_list, m_config, m_hooks);
    // An empty host list falls back to the loopback address.
    EXPECT_EQ(none.GetServerHost(1), u"127.0.0.1");
}

TEST_F(DiscoveryTest, NetworkUpButNoServerOffersTheProxySettings) {
    Host probe("not the service");
    // Any HTTP reply, even a 404, counts as a working network, so the dead host list leads to the
    // proxy prompt.
    probe.server.Reply("*", 404, "not found");
    m_config.probeHost = probe.Name();
    m_context.m_hostList = {DeadHost()};
    ServerDiscovery discovery(m_context, m_config, m_hooks);

    // Unset prompt: No. The host stays empty and the next call searches again.
    EXPECT_EQ(discovery.GetServerHost(1), u"");
    const std::size_t probes = probe.server.RequestCount();
    EXPECT_GE(probes, 1u);
    // The probe path is the clock value.
    EXPECT_EQ(probe.server.Requests()[0].target, "/1700000001");

    // Yes: the user sets things right in the dialog and the search starts again.
    Host good("1|ok");
    std::vector<WindowId> owners;
    ServerDiscovery::SetProxyPrompt([&](WindowId owner) {
        owners.push_back(owner);
        m_context.m_hostList.push_back(good.Name());
        return true;
    });
    // The owner window passed in reaches the prompt, and a Yes restarts the search, which now
    // finds the host the prompt appended.
    EXPECT_EQ(discovery.GetServerHost(42), good.Name());
    EXPECT_GT(probe.server.RequestCount(), probes);
    EXPECT_EQ(owners, std::vector<WindowId>{42});
    EXPECT_EQ(m_saved, good.Name());
    EXPECT_EQ(m_updates.size(), 1u);
}

TEST_F(DiscoveryTest, NetworkProbeDirectBypassesABrokenProxy) {
    Host probe("");
    probe.server.Reply("*", 404, "");
    m_config.probeHost = probe.Name();
    m_context.SetProxy({kProxyUser, DeadHost() + u":3128"});
    ServerDiscovery discovery(m_context, m_config, m_hooks);
    // Through the user proxy at a dead address the probe fails; with direct set it reaches the
    // probe host, and its 404 still counts as success.
    EXPECT_FALSE(discovery.NetworkProbe(false));
    EXPECT_TRUE(discovery.NetworkProbe(true));
}

TEST_F(DiscoveryTest, TwoThreadsAskAtOnceAndOneSearches) {
    Host good("1|ok");
    m_context.m_hostList = {DeadHost(), good.Name()};
    ServerDiscovery discovery(m_context, m_config, m_hooks);
    std::u16string first, second;
    std::thread a([&] { first = discovery.GetServerHost(1); });
    std::thread b([&] { second = discovery.GetServerHost(2); });
    a.join();
    b.join();
    EXPECT_EQ(first, good.Name());
    EXPECT_EQ(second, good.Name());
    // One request and one update check show that the second caller waited for the first caller's
    // search instead of starting its own.
    EXPECT_EQ(good.server.RequestCount(), 1u);
    EXPECT_EQ(m_updates.size(), 1u);
}

}  // namespace
}  // namespace ludora
