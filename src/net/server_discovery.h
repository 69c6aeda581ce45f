// Finds a server host that answers the probe: the saved host, the built-in list, the remote
// list; tells a dead network from an unreachable server; runs the update check once.
#pragma once

#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/post.h"
#include "net/user_context.h"

namespace ludora {

class HttpTask;

// The addresses an operator builds into the client.
struct DiscoveryConfig {
    // Base64 of the host names joined by "|".
    std::string builtInHosts;
    // Base64 of the marker followed by the remote list's host, and by its path; every
    // occurrence of the marker is removed after decoding.
    std::string remoteHost;
    std::string remotePath;
    std::string marker;
    // A host that is always up, asked only to learn whether the network works.
    std::u16string probeHost;

    // The values compiled into this build.
    static DiscoveryConfig Built();
};

// Base64 text to host names: the decoded bytes as GBK text split on "|".
std::vector<std::u16string> DecodeHostList(std::string_view base64);
// Base64 text with the marker removed from the decoded value.
std::u16string DecodeMarked(std::string_view base64, std::string_view marker);
// The remote list file: the filler characters "!@#$-" removed, then a host list.
std::vector<std::u16string> DecodeRemoteList(std::u16string_view file);

class ServerDiscovery {
public:
    struct Hooks {
        // The host saved by the last run (d.cnf); nothing when there is none.
        std::function<std::optional<std::u16string>()> readSavedHost;
        std::function<void(const std::u16string& host)> saveHost;
        // Runs the update check against the host just found.
        std::function<void(const std::u16string& host)> updateCheck;
        std::function<std::time_t()> now = [] { return std::time(nullptr); };
    };

    // Asks "未检测到可用服务器, 是否设置代理?" and, on Yes, runs the proxy dialog; true means
    // the user set a proxy and the search starts again. The user-interface layer installs it;
    // until then the answer is No. It is called on the searching thread: off the
    // user-interface thread it should answer No rather than wait for that thread, which may
    // itself be waiting for the search.
    using ProxyPrompt = std::function<bool(WindowId owner)>;
    static void SetProxyPrompt(ProxyPrompt prompt);

    // d.cnf in the current directory and the update check against the server.
    static Hooks SystemHooks();
    // The process-wide discovery on the user context, with this build's addresses.
    static ServerDiscovery& Get();

    ServerDiscovery(UserContext& context, DiscoveryConfig config, Hooks hooks);

    // The server host, searched for first while none is chosen; may be empty.
    std::u16string GetServerHost(WindowId owner);

    // Request 1002 to `host`: true when the reply begins with "1|".
    bool ServerProbe(const std::u16string& host);
    // The probe host answered at all (any HTTP status), directly or through the proxy settings.
    bool NetworkProbe(bool direct);

private:
    // The proxy settings of this discovery's context (the process's, outside tests).
    void UseProxy(HttpTask& task) const;
    bool ProbeList(const std::vector<std::u16string>& hosts);

    UserContext& m_context;
    DiscoveryConfig m_config;
    Hooks m_hooks;
    // Serialises every caller, across threads; the owner thread may enter again (a modal wait
    // can run a handler that asks for the host), as the platform mutex allowed.
    std::recursive_mutex m_lock;
};

// Shorthand for the process-wide discovery.
std::u16string GetServerHost(WindowId owner);

}  // namespace ludora
