/*
 * Chooses the server host for the process and keeps it in the user context. GetServerHost works
 * under a recursive lock and probes the saved host, then the context's host list, then a list
 * fetched from a remote file whose address is decoded from the build configuration. The first host
 * that answers is stored and saved, and the update check runs once. When none answers, two network
 * probes tell a dead network, which gets a fallback host, from a working one, which leads to the
 * proxy prompt and possibly another round.
 */
#include "net/server_discovery.h"

#include "base/crypto.h"
#include "base/text.h"
#include "net/http_task.h"
#include "net/protocol.h"
#include "net/request_catalogue.h"
#include "net/saved_host.h"
#include "net/update_check.h"

#ifndef LUDORA_BUILTIN_HOSTS
#define LUDORA_BUILTIN_HOSTS "bG9jYWxob3N0"  // localhost, the demo service
#endif
#ifndef LUDORA_REMOTE_LIST_MARKER
#define LUDORA_REMOTE_LIST_MARKER "5A3C9E1F"
#endif
#ifndef LUDORA_REMOTE_LIST_HOST
#define LUDORA_REMOTE_LIST_HOST "NUEzQzlFMUZsb2NhbGhvc3Q="  // marker + localhost
#endif
#ifndef LUDORA_REMOTE_LIST_PATH
#define LUDORA_REMOTE_LIST_PATH "NUEzQzlFMUYvcGN1cGRhdGUvaG9zdHMudHh0"  // + /pcupdate/hosts.txt
#endif
#ifndef LUDORA_PROBE_HOST
#define LUDORA_PROBE_HOST "localhost"
#endif

namespace ludora {

namespace {

// Guards g_prompt, which one thread may replace while a search on another thread reads it.
std::mutex g_promptLock;
ServerDiscovery::ProxyPrompt g_prompt;

// A GET of HTTPS port 443 through the waiting run.
int Fetch(HttpTask& task, const std::u16string& host, const std::u16string& path) {
    task.m_host = host;
    task.m_path = path;
    task.m_secure = 1;
    task.m_port = 443;
    task.m_verb = u"GET";
    // Every path fetched here is a GET that reads, so the task may resend it on a fresh
    // connection.
    task.m_mayRepeat = !RequestChangesState(task.m_verb, path, u"");
    return RunAndWait(task);
}

}  // namespace

DiscoveryConfig DiscoveryConfig::Built() {
    DiscoveryConfig config;
    config.builtInHosts = LUDORA_BUILTIN_HOSTS;
    config.remoteHost = LUDORA_REMOTE_LIST_HOST;
    config.remotePath = LUDORA_REMOTE_LIST_PATH;
    config.marker = LUDORA_REMOTE_LIST_MARKER;
    config.probeHost = Utf8ToUtf16(LUDORA_PROBE_HOST);
    return config;
}

std::vector<std::u16string> DecodeHostList(std::string_view base64) {
    const std::u16string text = GbkToUtf16(Base64Decode(base64));
    std::vector<std::u16string> hosts;
    for (std::u16string_view host : Split(text, u'|')) {
        hosts.emplace_back(host);
    }
    return hosts;
}

std::u16string DecodeMarked(std::string_view base64, std::string_view marker) {
    std::string value = Base64Decode(base64);
    if (!marker.empty()) {
        // Removes the marker until none is left, including copies that only form after an earlier
        // removal. An empty marker is skipped because find would match it at position 0 every time
        // and the loop would never end.
        for (std::size_t at; (at = value.find(marker)) != std::string::npos;) {
            value.erase(at, marker.size());
        }
    }
    return GbkToUtf16(value);
}

std::vector<std::u16string> DecodeRemoteList(std::u16string_view file) {
    std::u16string kept;
    for (char16_t c : file) {
        if (std::u16string_view(u"!@#$-").find(c) == std::u16string_view::npos) {
            kept += c;
        }
    }
    // The remaining characters are Base64 text, turned back into bytes for the host-list decoder.
    return DecodeHostList(Utf16ToGbk(kept));
}

void ServerDiscovery::SetProxyPrompt(ProxyPrompt prompt) {
    std::lock_guard lock(g_promptLock);
    g_prompt = std::move(prompt);
}

ServerDiscovery::Hooks ServerDiscovery::SystemHooks() {
    Hooks hooks;
    hooks.readSavedHost = [] { return ReadSavedHost(); };
    hooks.saveHost = [](const std::u16string& host) { SaveHost(host); };
    hooks.updateCheck = [](const std::u16string& host) { UpdateCheck(host).Run(); };
    return hooks;
}

ServerDiscovery& ServerDiscovery::Get() {
    // Constructed on the first call, with thread-safe initialization of the local static.
    static ServerDiscovery discovery(UserContext::Get(), DiscoveryConfig::Built(), SystemHooks());
    return discovery;
}

ServerDiscovery::ServerDiscovery(UserContext& context, DiscoveryConfig config, Hooks hooks)
    : m_context(context), m_config(std::move(config)), m_hooks(std::move(hooks)) {}

void ServerDiscovery::UseProxy(HttpTask& task) const {
    const ProxySettings proxy = m_context.Proxy();
    task.m_proxyMode = proxy.mode;
    task.m_proxyText = proxy.text;
}

bool ServerDiscovery::ServerProbe(const std::u16string& host) {
    if (host.empty()) {
        return false;
    }
    HttpTask task(0, 0);
    UseProxy(task);
    return Fetch(task, host, ServerProbeRequest()) == kWaitCompleted &&
           task.ReplyText().starts_with(u"1|");
}

bool ServerDiscovery::NetworkProbe(bool direct) {
    HttpTask task(0, 0);
    UseProxy(task);
    if (direct) {
        task.m_proxyMode = kProxyNone;
    }
    // The path changes every second so no cache along the way can answer for the host.
    const auto seconds = static_cast<unsigned>(m_hooks.now ? m_hooks.now() : std::time(nullptr));
    // For example, a clock at 12345 asks for "/12345".
    const int result = Fetch(task, m_config.probeHost, Format("/%u", seconds));
    // A failed wait with a nonzero HTTP status still means the probe host replied, so the network
    // works.
    return result == kWaitCompleted || (result == kWaitFailed && task.Status() != 0);
}

bool ServerDiscovery::ProbeList(const std::vector<std::u16string>& hosts) {
    for (const std::u16string& host : hosts) {
        if (ServerProbe(host)) {
            // Setting the context's host ends GetServerHost's loop.
            m_context.m_serverHost = host;
            if (m_hooks.saveHost) {
                m_hooks.saveHost(host);
            }
            return true;
        }
    }
    return false;
}

std::u16string ServerDiscovery::GetServerHost(WindowId owner) {
    std::lock_guard lock(m_lock);
    while (m_context.m_serverHost.empty()) {
        bool found = false;
        // The context list is probed only when the saved host fails, and the remote list only when
        // both fail.
        if (auto saved = m_hooks.readSavedHost ? m_hooks.readSavedHost() : std::nullopt) {
            found = ProbeList({*saved});
        }
        found = found || ProbeList(m_context.m_hostList);
        if (!found) {
            HttpTask fetch(0, 0);
            UseProxy(fetch);
            if (Fetch(fetch, DecodeMarked(m_config.remoteHost, m_config.marker),
                      DecodeMarked(m_config.remotePath, m_config.marker)) == kWaitCompleted) {
                found = ProbeList(DecodeRemoteList(fetch.ReplyText()));
            }
        }
        if (found) {
            // m_updateDone makes the check run once per context, even when the host is searched
            // for again. The check may end the process.
            if (m_context.m_updateDone == 0) {
                m_context.m_updateDone = 1;
                if (m_hooks.updateCheck) {
                    m_hooks.updateCheck(m_context.m_serverHost);
                }
            }
            break;
        }
        // Probes first through the proxy settings, then directly. If either reaches the probe
        // host, the network works and the servers are what failed.
        if (!NetworkProbe(false) && !NetworkProbe(true)) {
            // The network is down: pick a host without asking anyone, so the program goes on
            // and later requests report the network error.
            const auto& list = m_context.m_hostList;
            if (list.empty()) {
                m_context.m_serverHost = u"127.0.0.1";
            } else {
                const auto now = static_cast<std::uint64_t>(m_hooks.now ? m_hooks.now() : 0);
                // For a clock of 1000 and three hosts, index 1 is taken.
                m_context.m_serverHost = list[now % list.size()];
            }
            break;
        }
        ProxyPrompt prompt;
        {
            std::lock_guard guard(g_promptLock);
            // The prompt is copied under the lock and called outside it, so it can block or
            // replace itself without deadlocking.
            prompt = g_prompt;
        }
        // Without a prompt, or on No, the loop ends with the host still empty. On Yes, the search
        // repeats with the new proxy.
        if (!prompt || !prompt(owner)) {
            break;
        }
    }
    return m_context.m_serverHost;
}

std::u16string GetServerHost(WindowId owner) {
    return ServerDiscovery::Get().GetServerHost(owner);
}

}  // namespace ludora
