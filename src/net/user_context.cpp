/*
 * Builds the single user context and the machine facts it starts from. KernelAdapters reads each
 * interface folder, keeps the Ethernet-like interfaces in index order and gives each the default
 * gateway that DefaultGateways finds in the routing table. MachineIdentifier turns the first
 * adapter with a real gateway into twelve hex digits. UserContext::Get builds the instance from
 * SystemSources on its first call, and the constructor fills each field from whichever source
 * functions are set; only the proxy settings are guarded by a lock.
 */
#include "net/user_context.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/text.h"
#include "net/http_task.h"
#include "net/proxy_record.h"
#include "net/server_discovery.h"

namespace ludora {

namespace {

constexpr int kArphrdEther = 1;  // the kernel's link type of Ethernet-like interfaces

// A missing file leaves the line empty. atoi then gives 0 for type and ifindex, and the address
// parse fails, so an unreadable interface is passed over.
std::string ReadFirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// Takes six colon-separated hex pairs: "00:1a:2b:3c:4d:5e" gives {0x00, 0x1A, 0x2B, 0x3C, 0x4D,
// 0x5E}. A shorter text returns false and leaves `out` untouched.
bool ParseHardwareAddress(const std::string& text, std::array<std::uint8_t, 6>& out) {
    unsigned b[6];
    if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x", &b[0], &b[1], &b[2], &b[3], &b[4],
                    &b[5]) != 6) {
        return false;
    }
    for (int i = 0; i < 6; ++i) {
        out[i] = static_cast<std::uint8_t>(b[i]);
    }
    return true;
}

// Default gateways per interface from /proc/net/route (addresses in the kernel's byte order).
std::map<std::string, std::string> DefaultGateways(const std::filesystem::path& routes) {
    std::map<std::string, std::string> gateways;
    std::ifstream in(routes);
    std::string line;
    std::getline(in, line);  // column titles
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags_text;
        // A line with fewer than four fields is skipped.
        if (!(fields >> iface >> destination >> gateway >> flags_text)) {
            continue;
        }
        unsigned long dest = std::strtoul(destination.c_str(), nullptr, 16);
        unsigned long gw = std::strtoul(gateway.c_str(), nullptr, 16);
        unsigned long flags = std::strtoul(flags_text.c_str(), nullptr, 16);
        constexpr unsigned long kRouteGateway = 0x2;
        // Only default routes that go through a gateway count: destination 0 with the gateway flag
        // set. The first such line for an interface wins, and later ones for it are skipped.
        if (dest != 0 || (flags & kRouteGateway) == 0 || gateways.count(iface) != 0) {
            continue;
        }
        char text[16];
        std::snprintf(text, sizeof text, "%lu.%lu.%lu.%lu", gw & 0xFF, (gw >> 8) & 0xFF,
                      (gw >> 16) & 0xFF, (gw >> 24) & 0xFF);
        gateways[iface] = text;
    }
    return gateways;
}

}  // namespace

std::optional<std::vector<NetAdapter>> KernelAdapters(const std::filesystem::path& interfaces,
                                                      const std::filesystem::path& routes) {
    namespace fs = std::filesystem;
    // A missing or unreadable interfaces folder fails the whole query, which MachineIdentifier
    // turns into twelve zeros.
    std::error_code error;
    fs::directory_iterator it(interfaces, error);
    if (error) {
        return std::nullopt;
    }
    // The kernel's order is the interface index.
    std::vector<std::pair<int, NetAdapter>> found;
    for (const fs::directory_entry& entry : it) {
        const fs::path dir = entry.path();
        // Interfaces of any other link type are left out.
        if (std::atoi(ReadFirstLine(dir / "type").c_str()) != kArphrdEther) {
            continue;
        }
        NetAdapter adapter;
        adapter.name = dir.filename().string();
        if (!ParseHardwareAddress(ReadFirstLine(dir / "address"), adapter.address)) {
            continue;
        }
        found.emplace_back(std::atoi(ReadFirstLine(dir / "ifindex").c_str()), adapter);
    }
    // directory_iterator yields entries in no set order, so the ifindex read above gives the
    // order.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto gateways = DefaultGateways(routes);
    std::vector<NetAdapter> adapters;
    for (auto& [index, adapter] : found) {
        if (auto gw = gateways.find(adapter.name); gw != gateways.end()) {
            adapter.gateway = gw->second;
        }
        adapters.push_back(adapter);
    }
    // The limit counts only the adapters kept after filtering.
    if (adapters.size() > kMaxAdapters) {
        return std::nullopt;  // the Windows query has no room for more and fails
    }
    return adapters;
}

std::u16string MachineIdentifier(const std::optional<std::vector<NetAdapter>>& adapters) {
    // A failed query and a list longer than kMaxAdapters both give the all-zero identifier.
    if (!adapters || adapters->size() > kMaxAdapters) {
        return u"000000000000";
    }
    for (const NetAdapter& adapter : *adapters) {
        // An empty gateway text is no gateway either.
        if (!adapter.gateway.empty() && adapter.gateway.front() != '0') {
            const auto& a = adapter.address;
            // The address 00:1A:2B:3C:4D:5E gives "001A2B3C4D5E".
            return Format("%02X%02X%02X%02X%02X%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
        }
    }
    return u"000000000000";
}

std::u16string VersionText() {
#if defined(LUDORA_VERSION_MAJOR) && defined(LUDORA_VERSION_MINOR) && \
    defined(LUDORA_VERSION_PATCH) && defined(LUDORA_VERSION_TWEAK)
    return Format("%d.%d.%d.%d(%s)", LUDORA_VERSION_MAJOR, LUDORA_VERSION_MINOR,
                  LUDORA_VERSION_PATCH, LUDORA_VERSION_TWEAK, __DATE__);
#else
    // Built without the version compiled in: like an executable without a version resource.
    return {};
#endif
}

UserContext& UserContext::Get() {
    // A function-local static is built once, on the first call, and C++ runs that initialisation
    // only once even across threads. Every later call returns the same object.
    static UserContext context(SystemSources());
    return context;
}

UserContext::Sources UserContext::SystemSources() {
    Sources sources;
    // Only the host list and the proxy are set here. The adapters and version keep the defaults
    // from Sources: SystemAdapters and VersionText.
    sources.hostList = [] { return DecodeHostList(DiscoveryConfig::Built().builtInHosts); };
    sources.proxy = [] { return LoadProxySettings(); };
    return sources;
}

ProxySettings UserContext::Proxy() const {
    std::lock_guard lock(m_proxyLock);
    return m_proxy;
}

void UserContext::SetProxy(ProxySettings proxy) {
    {
        std::lock_guard lock(m_proxyLock);
        // Storing equal settings changes nothing and raises no ProxySettingsChanged.
        if (m_proxy == proxy) {
            return;
        }
        m_proxy = proxy;
    }
    // This runs after the lock is released, so anything it calls can read Proxy() without blocking
    // on a mutex this thread still holds.
    ProxySettingsChanged(proxy);
}

UserContext::UserContext(const Sources& sources) {
    // Each source is optional: an empty function leaves its member at the in-class default.
    if (sources.hostList) {
        m_hostList = sources.hostList();
    }
    if (sources.proxy) {
        m_proxy = sources.proxy();
    }
    if (sources.version) {
        m_version = sources.version();
    }
    // With no adapters source there is no list, and the identifier stays "000000000000".
    m_machineId = MachineIdentifier(sources.adapters ? sources.adapters() : std::nullopt);
}

}  // namespace ludora
