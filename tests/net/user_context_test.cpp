/*
 * Tests how the user context is built. The machine identifier comes from the network adapters,
 * which are read here from fake kernel files, and each source is called in order when the context
 * is constructed. Other checks cover the proxy settings read from the current directory, the guest
 * rule and the version text. MachineIdentifier takes the optional adapter list that SystemAdapters
 * or KernelAdapters return and turns the first adapter with a usable gateway into twelve hex
 * digits. An empty list or a failed query yields all zeros.
 */
#include "net/user_context.h"

#include <gtest/gtest.h>

#include <regex>

#include <fstream>
#include "base/text.h"
#include "net/proxy_record.h"
#include "net/temp_dir.h"

namespace ludora {
namespace {

NetAdapter Adapter(std::array<std::uint8_t, 6> address, std::string gateway) {
    NetAdapter adapter;
    adapter.address = address;
    adapter.gateway = std::move(gateway);
    return adapter;
}

TEST(MachineIdentifierTest, FirstAdapterWithAGatewayNotStartingWithZero) {
    const auto a = Adapter({0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, "0.0.0.0");
    const auto b = Adapter({0xde, 0xad, 0xbe, 0xef, 0x00, 0x01}, "192.168.1.1");
    const auto c = Adapter({0x02, 0x00, 0x00, 0x00, 0x00, 0x02}, "10.0.0.1");
    const auto leading_zero = Adapter({0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff}, "010.0.0.1");
    const auto empty = Adapter({0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff}, "");
    struct Case {
        std::string name;
        std::optional<std::vector<NetAdapter>> adapters;
        std::u16string expected;
    };
    const std::vector<Case> cases = {
        {"query failed", std::nullopt, u"000000000000"},
        {"no adapters", std::vector<NetAdapter>{}, u"000000000000"},
        {"only adapter without gateway", std::vector{a}, u"000000000000"},
        {"gateway text starting with 0", std::vector{leading_zero}, u"000000000000"},
        {"empty gateway text", std::vector{empty}, u"000000000000"},
        {"second adapter has the gateway", std::vector{a, b, c}, u"DEADBEEF0001"},
        {"first qualifying wins", std::vector{c, b}, u"020000000002"},
        {"five adapters still fit", std::vector{a, a, a, a, b}, u"DEADBEEF0001"},
        {"six adapters do not fit", std::vector{b, a, a, a, a, a}, u"000000000000"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(MachineIdentifier(k.adapters), k.expected) << k.name;
    }
}

TEST(MachineIdentifierTest, ThisMachineGivesTwelveUpperCaseHexDigits) {
    const std::string id = Utf16ToUtf8(MachineIdentifier(SystemAdapters()));
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{12}"))) << id;
}

// A prepared /sys/class/net and /proc/net/route.
class FakeNetwork {
public:
    void Interface(const std::string& name, int index, int type, const std::string& address) {
        auto dir = m_dir.Path() / "net" / name;
        std::filesystem::create_directories(dir);
        // Writes the ifindex, type and address files that KernelAdapters reads for each interface
        // directory.
        std::ofstream(dir / "ifindex") << index << "\n";
        std::ofstream(dir / "type") << type << "\n";
        std::ofstream(dir / "address") << address << "\n";
    }
    void Routes(const std::string& lines) {
        // The header line mirrors the kernel route table and is followed by one tab-separated
        // route per line.
        std::ofstream(m_dir.Path() / "route")
            << "Iface\tDestination\tGateway "
               "\tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
            << lines;
    }
    std::optional<std::vector<NetAdapter>> Read() const {
        return KernelAdapters(m_dir.Path() / "net", m_dir.Path() / "route");
    }

private:
    test::TempDir m_dir;
};

TEST(SystemAdaptersTest, InterfacesInIndexOrderWithTheirDefaultGateways) {
    FakeNetwork net;
    // The loopback (type 772) and the tunnel with no address (type 65534) are left out of the
    // result.
    net.Interface("lo", 1, 772, "00:00:00:00:00:00");
    net.Interface("wlan0", 3, 1, "de:ad:be:ef:00:01");
    // eth0 is created after wlan0 but has the lower index, so it comes first.
    net.Interface("eth0", 2, 1, "02:fc:00:00:00:01");
    net.Interface("tun0", 4, 65534, "");
    // eth0's default route through 192.0.2.1 (little-endian hex); wlan0 only a local route.
    net.Routes(
        "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
        "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
        "wlan0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n");
    auto adapters = net.Read();
    ASSERT_TRUE(adapters);
    ASSERT_EQ(adapters->size(), 2u);
    EXPECT_EQ((*adapters)[0].name, "eth0");
    EXPECT_EQ((*adapters)[0].gateway, "192.0.2.1");
    EXPECT_EQ((*adapters)[1].name, "wlan0");
    EXPECT_EQ((*adapters)[1].gateway, "0.0.0.0");
    EXPECT_EQ(MachineIdentifier(adapters), u"02FC00000001");

    // The default route moves to wlan0: its address becomes the identifier.
    net.Routes("wlan0\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
    EXPECT_EQ(MachineIdentifier(net.Read()), u"DEADBEEF0001");
}

TEST(SystemAdaptersTest, MoreThanFiveAdaptersFailTheQuery) {
    FakeNetwork net;
    for (int i = 0; i < 6; ++i) {
        net.Interface("eth" + std::to_string(i), i + 2, 1, "02:00:00:00:00:0" + std::to_string(i));
    }
    net.Routes("eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
    // Six interfaces make KernelAdapters return nothing, so the identifier is all zeros.
    EXPECT_FALSE(net.Read());
    EXPECT_EQ(MachineIdentifier(net.Read()), u"000000000000");
}

TEST(UserContextTest, ConstructionFillsEveryFieldInOrder) {
    std::vector<std::string> order;
    UserContext::Sources sources;
    sources.hostList = [&] {
        order.push_back("hosts");
        return std::vector<std::u16string>{u"a.example", u"b.example"};
    };
    sources.proxy = [&] {
        order.push_back("proxy");
        return ProxySettings{kProxyUser, u"10.0.0.1:8080"};
    };
    sources.version = [&] {
        order.push_back("version");
        return std::u16string(u"1.0.0.1(Feb 27 2025)");
    };
    sources.adapters = [&]() -> std::optional<std::vector<NetAdapter>> {
        order.push_back("adapters");
        return std::vector{Adapter({1, 2, 3, 4, 5, 6}, "192.168.0.1")};
    };
    UserContext context(sources);
    // The sources are called in this fixed order.
    EXPECT_EQ(order, (std::vector<std::string>{"hosts", "proxy", "version", "adapters"}));
    EXPECT_EQ(context.Proxy(), (ProxySettings{kProxyUser, u"10.0.0.1:8080"}));
    EXPECT_EQ(context.m_userName, u"");
    EXPECT_EQ(context.m_password, u"");
    // The private room and vendor code start as "0", while the name, password and balances start
    // empty.
    EXPECT_EQ(context.m_privateRoom, u"0");
    EXPECT_EQ(context.m_balance, u"");
    EXPECT_EQ(context.m_frozenBalance, u"");
    EXPECT_EQ(context.m_version, u"1.0.0.1(Feb 27 2025)");
    EXPECT_EQ(context.m_hostList, (std::vector<std::u16string>{u"a.example", u"b.example"}));
    EXPECT_EQ(context.m_updateDone, 0);
    EXPECT_EQ(context.m_vendorCode, u"0");
    EXPECT_EQ(context.m_serverHost, u"");
    // The identifier comes from the single adapter's address.
    EXPECT_EQ(context.m_machineId, u"010203040506");
}

TEST(UserContextTest, SystemSourcesReadPcnfFromTheCurrentDirectory) {
    test::TempDir dir;
    test::ScopedCurrentDir cwd(dir.Path());
    // SaveProxySettings writes its file to the current directory, which SystemSources then reads
    // back.
    ASSERT_TRUE(SaveProxySettings({kProxyList, u"10.0.0.1:3128"}));
    UserContext context(UserContext::SystemSources());
    EXPECT_EQ(context.Proxy(), (ProxySettings{kProxyList, u"10.0.0.1:3128"}));
    EXPECT_FALSE(context.m_hostList.empty());
    EXPECT_EQ(context.m_machineId.size(), 12u);
}

// IsGuest stays true unless both the name and the password are non-empty.
TEST(UserContextTest, GuestUntilBothNameAndPasswordAreSet) {
    UserContext context(UserContext::Sources{});
    EXPECT_TRUE(context.IsGuest());
    context.m_userName = u"zhang";
    EXPECT_TRUE(context.IsGuest());
    context.m_password = u"secret";
    EXPECT_FALSE(context.IsGuest());
    context.m_userName.clear();
    EXPECT_TRUE(context.IsGuest());
}

TEST(UserContextTest, VersionTextHasTheFourPartsAndTheBuildDate) {
    const std::string version = Utf16ToUtf8(VersionText());
    // An empty text would mean the version was not compiled in, as a program without a
    // version resource; the test builds always carry it.
    EXPECT_TRUE(std::regex_match(
        version,
        std::regex(
            R"(\d+\.\d+\.\d+\.\d+\((Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3]\d \d{4}\))")))
        << version;
}

}  // namespace
}  // namespace ludora
