// The one process-wide record: who is logged in, balances, the server host, the proxy settings,
// the client's version text and machine identifier.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/proxy_settings.h"

namespace ludora {

// One network adapter as the platform lists it.
struct NetAdapter {
    std::string name;
    std::array<std::uint8_t, 6> address{};
    // The default gateway as dotted text; "0.0.0.0" when the adapter has none.
    std::string gateway = "0.0.0.0";
};

// The platform's adapter list, or nothing when the query fails. The Windows query has room
// for five adapter records; a machine with more fails it the same way.
using AdapterSource = std::function<std::optional<std::vector<NetAdapter>>()>;
inline constexpr std::size_t kMaxAdapters = 5;

// The adapters of this machine: on Linux the kernel's (below), on Windows the system's adapter
// list with each adapter's first gateway (adapters_posix.cpp, adapters_windows.cpp).
std::optional<std::vector<NetAdapter>> SystemAdapters();

// The adapters as the Linux kernel describes them in a folder like /sys/class/net and a file
// like /proc/net/route: the Ethernet-like interfaces in the kernel's order, each with its
// default gateway from the routing table.
std::optional<std::vector<NetAdapter>> KernelAdapters(const std::filesystem::path& interfaces,
                                                      const std::filesystem::path& routes);

// "000000000000", or the hardware address of the first adapter whose gateway text does not
// begin with "0", as twelve upper-case hexadecimal digits.
std::u16string MachineIdentifier(const std::optional<std::vector<NetAdapter>>& adapters);

// "%d.%d.%d.%d(%s)" of the program's version and its build date ("Feb 27 2025").
std::u16string VersionText();

class UserContext {
public:
    // What construction reads from outside; tests give their own.
    struct Sources {
        AdapterSource adapters = [] { return SystemAdapters(); };
        // The built-in host list, decoded.
        std::function<std::vector<std::u16string>()> hostList;
        // The stored proxy settings (all zero, a direct connection, when there are none).
        std::function<ProxySettings()> proxy;
        std::function<std::u16string()> version = VersionText;
    };

    // The process-wide instance, built on first use from SystemSources.
    static UserContext& Get();
    // This build's host list, p.cnf in the current directory, this machine's adapters.
    static Sources SystemSources();

    explicit UserContext(const Sources& sources);

    bool IsGuest() const { return m_userName.empty() || m_password.empty(); }

    // The proxy settings, read and written under a lock: every new HTTP task copies them,
    // on whatever thread it is made (the heartbeat's among them), while the proxy dialog may
    // be storing new ones on the user-interface thread.
    ProxySettings Proxy() const;
    void SetProxy(ProxySettings proxy);

    std::u16string m_userName;
    std::u16string m_password;
    std::u16string m_privateRoom = u"0";
    std::u16string m_balance;
    std::u16string m_frozenBalance;
    std::u16string m_version;
    std::vector<std::u16string> m_hostList;
    std::int32_t m_updateDone = 0;
    std::u16string m_vendorCode = u"0";
    std::u16string m_serverHost;
    std::u16string m_machineId = u"000000000000";

private:
    mutable std::mutex m_proxyLock;
    ProxySettings m_proxy;
};

}  // namespace ludora
