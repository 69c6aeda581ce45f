#include "net/http_engine.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace ludora {

namespace {

// How often the engine looks at running transfers for a stall.
constexpr int kStallCheckMs = 100;

}  // namespace

long MapCurlError(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return kErrTimeout;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return kErrNameNotResolved;
        case CURLE_COULDNT_CONNECT:
            return kErrCannotConnect;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
            return kErrConnectionError;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_USE_SSL_FAILED:
            return kErrSecureFailure;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_HTTP3:
            return kErrInvalidServerResponse;
        case CURLE_URL_MALFORMAT:
            return kErrInvalidUrl;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return kErrUnrecognizedScheme;
        case CURLE_ABORTED_BY_CALLBACK:
            return kErrCancelled;
        default:
            return kErrInternal;
    }
}

// Connections are kept between tasks, in one pool per proxy setting: a libcurl share that
// holds the open connections, the TLS sessions and the resolved names. Every task runs on the
// engine's one thread, whichever thread started it (the heartbeat has its own), so one pool
// serves them all and needs no locks. libcurl itself never reuses a connection for another
// host, port or TLS set-up; the pool per proxy setting keeps a connection, a session or a
// name looked up through one proxy from ever serving a request made through another. A
// pool nobody has used for the idle limit is closed with everything in it, and so is one
// whose proxy setting has been replaced by another.
struct ConnectionPool {
    std::int32_t proxyMode = 0;
    std::u16string proxyText;
    CURLSH* share = nullptr;
    int users = 0;         // transfers attached to the share
    bool retired = false;  // the proxy setting changed: closes once its transfers are done
    std::chrono::steady_clock::time_point lastUsed = std::chrono::steady_clock::now();
};

namespace {

// The proxy text counts only where the mode uses it.
std::u16string ProxyKeyText(std::int32_t mode, const std::u16string& text) {
    return mode == kProxyList || mode == kProxyUser ? text : std::u16string();
}

}  // namespace

// One worker thread drives every running task through a libcurl multi handle. Start and
// Cancel hand work to it through a small queue and wake it.
class HttpEngine {
public:
    static HttpEngine& Get() {
        static HttpEngine engine;
        return engine;
    }
    // The engine if it has been started, without starting it.
    static HttpEngine* Running() { return s_running.load(); }

    void Add(HttpTask* task) {
        {
            std::lock_guard lock(m_lock);
            m_added.push_back(task);
        }
        curl_multi_wakeup(m_multi);
    }

    void Cancel(std::uint64_t id) {
        {
            std::lock_guard lock(m_lock);
            m_cancelled.push_back(id);
        }
        curl_multi_wakeup(m_multi);
    }

    void ProxyChanged(const ProxySettings& now) {
        {
            std::lock_guard lock(m_lock);
            m_proxyNow = now;
        }
        curl_multi_wakeup(m_multi);
    }

    void Wake() { curl_multi_wakeup(m_multi); }

private:
    HttpEngine() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_multi = curl_multi_init();
        // One connection per host and proxy: a request that finds it busy waits for it rather
        // than paying for a connection and a TLS handshake of its own, which on a distant
        // link costs more than the request it waits behind. The heartbeat and the balances
        // fetched beside a board therefore share the board's connection.
        curl_multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, 1L);
        m_thread = std::thread([this] { Run(); });
        s_running = this;
    }

    ~HttpEngine() {
        s_running = nullptr;
        {
            std::lock_guard lock(m_lock);
            m_stop = true;
        }
        curl_multi_wakeup(m_multi);
        m_thread.join();
        // Tasks still running at exit are dropped without a completion: no window is left to
        // hear of them. Posting tasks belong to the engine until they report; waiting ones
        // stay with their creators.
        for (auto& [id, task] : m_running) {
            curl_multi_remove_handle(m_multi, task->m_transfer->easy);
            Detach(task);
        }
        m_added.clear();
        for (auto& [id, task] : m_running) {
            if (!task->m_onComplete) {
                delete task;
            }
        }
        for (auto& pool : m_pools) {
            curl_share_cleanup(pool->share);
        }
        curl_multi_cleanup(m_multi);
    }

    void Run() {
        for (;;) {
            std::vector<HttpTask*> added;
            std::vector<std::uint64_t> cancelled;
            std::optional<ProxySettings> proxyNow;
            {
                std::lock_guard lock(m_lock);
                if (m_stop) {
                    // Tasks handed over but not yet running are taken in, so the destructor
                    // finds every task in one place.
                    for (HttpTask* task : m_added) {
                        m_running.emplace(task->m_id, task);
                        Attach(task);
                        curl_multi_add_handle(m_multi, task->m_transfer->easy);
                    }
                    return;
                }
                added.swap(m_added);
                cancelled.swap(m_cancelled);
                proxyNow.swap(m_proxyNow);
            }
            if (proxyNow) {
                Retire(*proxyNow);
            }
            for (HttpTask* task : added) {
                if (task->IsCancelled()) {
                    task->m_transfer.reset();
                    task->Fail(576, kErrCancelled);
                    task->Report();
                    continue;
                }
                m_running.emplace(task->m_id, task);
                Attach(task);
                curl_multi_add_handle(m_multi, task->m_transfer->easy);
            }
            for (std::uint64_t id : cancelled) {
                auto it = m_running.find(id);
                if (it != m_running.end()) {
                    HttpTask* task = it->second;
                    m_running.erase(it);
                    curl_multi_remove_handle(m_multi, task->m_transfer->easy);
                    Detach(task);
                    task->Fail(576, kErrCancelled);
                    task->Report();
                }
            }
            int running = 0;
            curl_multi_perform(m_multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(m_multi, &left)) {
                if (msg->msg != CURLMSG_DONE) {
                    continue;
                }
                HttpTask* task = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &task);
                CURLcode code = msg->data.result;
                m_running.erase(task->m_id);
                curl_multi_remove_handle(m_multi, msg->easy_handle);
                Finish(task, code);
            }
            EndWaitsPastTheirTime();
            const auto nextClose = CloseIdlePools();
            // While transfers run, look at them often enough that a stall is noticed soon
            // after its time is up; idle, only a new task, a pool's idle limit or the end
            // wakes the thread.
            int waitMs = 1000;
            if (!m_running.empty()) {
                waitMs = kStallCheckMs;
            } else if (nextClose) {
                const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
                    *nextClose - std::chrono::steady_clock::now());
                waitMs = static_cast<int>(std::clamp<long long>(remaining.count() + 1, 1, 1000));
            }
            curl_multi_poll(m_multi, nullptr, 0, waitMs, nullptr);
        }
    }

    // The pool of the task's proxy setting; a new one when there is none yet.
    void Attach(HttpTask* task) {
        const std::u16string text = ProxyKeyText(task->m_proxyMode, task->m_proxyText);
        ConnectionPool* pool = nullptr;
        for (auto& candidate : m_pools) {
            if (!candidate->retired && candidate->proxyMode == task->m_proxyMode &&
                candidate->proxyText == text) {
                pool = candidate.get();
                break;
            }
        }
        if (pool == nullptr) {
            auto fresh = std::make_unique<ConnectionPool>();
            fresh->proxyMode = task->m_proxyMode;
            fresh->proxyText = text;
            fresh->share = curl_share_init();
            if (fresh->share == nullptr) {
                return;  // the task goes without kept connections
            }
            curl_share_setopt(fresh->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
            curl_share_setopt(fresh->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
            curl_share_setopt(fresh->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
            pool = fresh.get();
            m_pools.push_back(std::move(fresh));
        }
        if (curl_easy_setopt(task->m_transfer->easy, CURLOPT_SHARE, pool->share) == CURLE_OK) {
            ++pool->users;
            task->m_transfer->pool = pool;
        }
    }

    // Frees the task's handles and hands its connection back to the pool.
    static void Detach(HttpTask* task) {
        ConnectionPool* pool = task->m_transfer ? task->m_transfer->pool : nullptr;
        task->m_transfer.reset();
        if (pool != nullptr) {
            --pool->users;
            pool->lastUsed = std::chrono::steady_clock::now();
        }
    }

    // New proxy settings: the pools of every other setting close as soon as nothing runs in
    // them. Tasks made before the change still run through their own setting's pool.
    void Retire(const ProxySettings& now) {
        const std::u16string text = ProxyKeyText(now.mode, now.text);
        for (auto& pool : m_pools) {
            if (pool->proxyMode != now.mode || pool->proxyText != text) {
                pool->retired = true;
            }
        }
    }

    // Closes the pools that are retired or have been idle for the idle limit, with their
    // connections; returns when the next open one would reach its limit.
    std::optional<std::chrono::steady_clock::time_point> CloseIdlePools() {
        const auto now = std::chrono::steady_clock::now();
        const auto limit = HttpTask::ConnectionIdleLimit();
        std::optional<std::chrono::steady_clock::time_point> next;
        for (auto it = m_pools.begin(); it != m_pools.end();) {
            ConnectionPool& pool = **it;
            if (pool.users == 0 && (pool.retired || now - pool.lastUsed >= limit)) {
                curl_share_cleanup(pool.share);
                it = m_pools.erase(it);
                continue;
            }
            if (pool.users == 0 && (!next || pool.lastUsed + limit < *next)) {
                next = pool.lastUsed + limit;
            }
            ++it;
        }
        return next;
    }

    // A task that waits for its host's connection gets no progress calls from libcurl, so
    // the time-out of a wait is watched here as well: no task outlives its time-out by more
    // than a look of this loop, whether it runs or waits.
    void EndWaitsPastTheirTime() {
        const auto now = std::chrono::steady_clock::now();
        for (auto it = m_running.begin(); it != m_running.end();) {
            HttpTask* task = it->second;
            if (now - task->m_transfer->lastMove < task->m_timeout) {
                ++it;
                continue;
            }
            it = m_running.erase(it);
            curl_multi_remove_handle(m_multi, task->m_transfer->easy);
            Detach(task);
            task->Fail(576, kErrTimeout);
            task->Report();
        }
    }

    void Finish(HttpTask* task, CURLcode code) {
        long status = 0;
        long connects = 0;
        curl_easy_getinfo(task->m_transfer->easy, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(task->m_transfer->easy, CURLINFO_NUM_CONNECTS, &connects);
        task->m_newConnections = static_cast<std::int32_t>(connects);
        Detach(task);
        if (code == CURLE_OK) {
            task->m_complete = true;
        } else if (!task->m_stoppedByTask) {
            // Our addresses are always http or https: an unsupported protocol before any
            // status line means the server answered with something that is not HTTP at all
            // (libcurl takes it for HTTP/0.9, which it refuses). After a status line it is a
            // redirect to a scheme we do not follow.
            const bool notHttp = code == CURLE_UNSUPPORTED_PROTOCOL && status == 0;
            task->Fail(576, notHttp ? kErrInvalidServerResponse : MapCurlError(code));
        }
        task->Report();
    }

    static inline std::atomic<HttpEngine*> s_running{nullptr};

    CURLM* m_multi = nullptr;
    std::thread m_thread;
    std::mutex m_lock;
    bool m_stop = false;
    std::vector<HttpTask*> m_added;
    std::vector<std::uint64_t> m_cancelled;
    std::optional<ProxySettings> m_proxyNow;
    std::unordered_map<std::uint64_t, HttpTask*> m_running;  // worker thread only
    std::vector<std::unique_ptr<ConnectionPool>> m_pools;    // worker thread only
};

void EngineAdd(HttpTask* task) {
    HttpEngine::Get().Add(task);
}

void EngineCancel(std::uint64_t id) {
    HttpEngine::Get().Cancel(id);
}

void EngineProxyChanged(const ProxySettings& now) {
    if (HttpEngine* engine = HttpEngine::Running()) {
        engine->ProxyChanged(now);
    }
}

void EngineWake() {
    if (HttpEngine* engine = HttpEngine::Running()) {
        engine->Wake();
    }
}

}  // namespace ludora
