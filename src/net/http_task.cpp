#include "net/http_task.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/text.h"
#include "net/user_context.h"

namespace ludora {

namespace {

// Failure numbers as the WinHTTP client reported them; support staff know these.
constexpr long kErrInvalidParameter = 87;
constexpr long kErrTimeout = 12002;
constexpr long kErrInternal = 12004;
constexpr long kErrInvalidUrl = 12005;
constexpr long kErrUnrecognizedScheme = 12006;
constexpr long kErrNameNotResolved = 12007;
constexpr long kErrCancelled = 12017;
constexpr long kErrCannotConnect = 12029;
constexpr long kErrConnectionError = 12030;
constexpr long kErrInvalidServerResponse = 12152;
constexpr long kErrSecureFailure = 12175;

// Messages of the system's own table keep its "[place][error]text\r\n" form; the HTTP client's
// table gives the "text, 请稍后再试(place-error)" form.
const char* SystemMessage(long error) {
    switch (error) {
        case kErrInvalidParameter:
            return "参数错误。\r\n";
        default:
            return nullptr;
    }
}

const char* HttpMessage(long error) {
    switch (error) {
        case kErrTimeout:
            return "操作超时";
        case kErrInternal:
            return "发生了内部错误";
        case kErrInvalidUrl:
            return "URL 无效";
        case kErrUnrecognizedScheme:
            return "无法识别的 URL 方案";
        case kErrNameNotResolved:
            return "无法解析服务器的名称或地址";
        case kErrCancelled:
            return "操作已取消";
        case kErrCannotConnect:
            return "无法与服务器建立连接";
        case kErrConnectionError:
            return "与服务器的连接意外终止";
        case kErrInvalidServerResponse:
            return "服务器返回了无效或无法识别的响应";
        case kErrSecureFailure:
            return "服务器证书无效或不受信任";
        default:
            return nullptr;
    }
}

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

// Paths from the request catalogue are ASCII already; anything else is escaped in the
// system's code page so the request line stays valid.
std::string EscapePath(std::u16string_view path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : Utf16ToGbk(path)) {
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

constexpr int kMaxRedirects = 10;
// How often the engine looks at running transfers for a stall.
constexpr int kStallCheckMs = 100;

std::atomic<long long> g_defaultTimeoutMs{30000};
std::atomic<std::uint64_t> g_nextId{1};

std::mutex g_waiterLock;
TaskWaiter g_waiter;

std::atomic<long long> g_idleLimitMs{50000};

}  // namespace

struct ConnectionPool;

struct HttpTask::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url;
    std::string agent;
    std::string proxy;
    std::string caFile;
    std::string headerLine;  // a header line split across callbacks
    std::string location;    // the redirect target the current header block names
    int redirects = 0;
    // The stall watch: when anything last moved (a connection made, a header line, body
    // bytes either way), and the byte counts seen then.
    std::chrono::steady_clock::time_point lastMove = std::chrono::steady_clock::now();
    curl_off_t seenDown = 0;
    curl_off_t seenUp = 0;
    // Requests handed to a connection so far, and how many of them repeated the request
    // after a kept connection died under it (see OnSend).
    int sends = 0;
    int repeats = 0;
    ConnectionPool* pool = nullptr;  // the engine's, while the transfer runs

    static int ProgressThunk(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
        return static_cast<HttpTask*>(user)->OnProgress(down, up) ? 0 : 1;
    }
    static int ConnectedThunk(void* user, char*, char*, int, int) {
        return static_cast<HttpTask*>(user)->OnSend() ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
    }

    ~Transfer() {
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        curl_slist_free_all(headers);
    }
};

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

HttpTask::HttpTask(WindowId target, std::int32_t tag)
    : m_timeout(DefaultTimeout()), m_target(target), m_tag(tag) {
    const ProxySettings proxy = UserContext::Get().Proxy();
    m_proxyMode = proxy.mode;
    m_proxyText = proxy.text;
    m_buffer.reset(new (std::nothrow) char[kCapacity]());
    m_capacity = m_buffer ? kCapacity : 0;
}

HttpTask::~HttpTask() = default;

void HttpTask::SetBody(std::u16string_view text) {
    m_body = Utf16ToUtf8(text);
}

void HttpTask::SetCompletionHandler(std::function<void(HttpTask&)> handler) {
    m_onComplete = std::move(handler);
}

void HttpTask::SetDefaultTimeout(std::chrono::milliseconds timeout) {
    g_defaultTimeoutMs = timeout.count();
}

std::chrono::milliseconds HttpTask::DefaultTimeout() {
    return std::chrono::milliseconds(g_defaultTimeoutMs.load());
}

void HttpTask::SetConnectionIdleLimit(std::chrono::milliseconds limit) {
    g_idleLimitMs = std::max<long long>(1, limit.count());
    if (HttpEngine* engine = HttpEngine::Running()) {
        engine->Wake();
    }
}

std::chrono::milliseconds HttpTask::ConnectionIdleLimit() {
    return std::chrono::milliseconds(g_idleLimitMs.load());
}

void ProxySettingsChanged(const ProxySettings& now) {
    // Before the first task there is nothing to close, and no engine needs starting for it.
    if (HttpEngine* engine = HttpEngine::Running()) {
        engine->ProxyChanged(now);
    }
}

void HttpTask::Fail(int place, long error) {
    if (const char* text = SystemMessage(error)) {
        m_errorText = Format("[%d][%d]%s", place, static_cast<int>(error), text);
    } else if (const char* message = HttpMessage(error)) {
        m_errorText = Format("%s, 请稍后再试(%d-%d)", message, place, static_cast<int>(error));
    }
}

void HttpTask::Report() {
    {
        std::lock_guard lock(m_reportLock);
        if (m_reported) {
            return;
        }
        m_reported = true;
    }
    if (m_onComplete) {
        // Copied first: the handler may wake a waiter that destroys this task.
        auto handler = m_onComplete;
        handler(*this);
        return;
    }
    // The receiver (or PostToWindow itself) frees the task; nothing may touch it after this.
    PostedMessage msg;
    msg.message = kMsgHttpTaskDone;
    msg.wparam = static_cast<std::uintptr_t>(m_tag);
    msg.payload.reset(this);
    PostToWindow(m_target, std::move(msg));
}

std::size_t HttpTask::OnBody(const char* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // One byte is always left free so the buffer stays zero-terminated.
    if (static_cast<std::uint64_t>(m_received) + size < m_capacity) {
        std::memcpy(m_buffer.get() + m_received, data, size);
        m_received += static_cast<std::uint32_t>(size);
        return size;
    }
    m_errorText = Format("缓冲区(%lu)已满", static_cast<unsigned long>(m_capacity));
    m_stoppedByTask = true;
    return 0;
}

bool HttpTask::OnHeaderLine(std::string_view line) {
    if (line != "\r\n" && line != "\n") {
        std::string lower(line.substr(0, 9));
        for (char& c : lower) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (lower == "location:") {
            std::string target(line.substr(9));
            target.erase(0, target.find_first_not_of(" \t"));
            target.erase(target.find_last_not_of(" \t\r\n") + 1);
            for (std::size_t i = 0; i < target.size() && i < 8; ++i) {
                target[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(target[i])));
            }
            m_transfer->location = target;
        }
        return true;
    }
    long code = 0;
    curl_easy_getinfo(m_transfer->easy, CURLINFO_RESPONSE_CODE, &code);
    const std::string location = std::exchange(m_transfer->location, std::string());
    if (code < 200) {
        return true;  // an interim reply ("100 Continue"); the real one follows
    }
    // Redirects are followed, as the Windows client did, but never from HTTPS down to plain
    // HTTP: such a redirect is the final reply and its status counts.
    const bool redirect = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
    if (redirect && !location.empty() && !(m_secure == 1 && location.starts_with("http://")) &&
        ++m_transfer->redirects <= kMaxRedirects) {
        return true;
    }
    m_status = static_cast<std::int32_t>(code);
    if (code > 299) {
        m_errorText = Format("HTTP状态错误[%d]", static_cast<int>(code));
        m_stoppedByTask = true;
        return false;
    }
    return true;
}

bool HttpTask::OnSend() {
    Transfer& t = *m_transfer;
    // A connection is up (again, after a redirect): the request has its whole time.
    t.lastMove = std::chrono::steady_clock::now();
    ++t.sends;
    if (t.sends <= 1 + t.redirects + t.repeats) {
        return true;  // the request, or the one a redirect asked for
    }
    // libcurl sends a request once more, on a fresh connection, when the kept connection it
    // was written to closed without a word. The server may well have read and carried out
    // the first one: a bet would be placed twice. Only a request that changes nothing goes
    // again, and only once; any other ends here as a broken connection, and its caller tells
    // the user that the outcome is unknown.
    if (m_mayRepeat && t.repeats == 0) {
        ++t.repeats;
        return true;
    }
    Fail(576, kErrConnectionError);
    m_stoppedByTask = true;
    return false;
}

bool HttpTask::OnProgress(long long down, long long up) {
    Transfer& t = *m_transfer;
    const auto now = std::chrono::steady_clock::now();
    if (down != t.seenDown || up != t.seenUp) {
        t.seenDown = down;
        t.seenUp = up;
        t.lastMove = now;
        return true;
    }
    if (now - t.lastMove < m_timeout) {
        return true;
    }
    Fail(576, kErrTimeout);
    m_stoppedByTask = true;
    return false;
}

std::size_t HttpTask::BodyThunk(char* data, std::size_t size, std::size_t count, void* user) {
    return static_cast<HttpTask*>(user)->OnBody(data, size * count);
}

std::size_t HttpTask::HeaderThunk(char* data, std::size_t size, std::size_t count, void* user) {
    auto* task = static_cast<HttpTask*>(user);
    std::string_view piece(data, size * count);
    // libcurl hands over whole header lines, but do not rely on it.
    task->m_transfer->lastMove = std::chrono::steady_clock::now();
    std::string& line = task->m_transfer->headerLine;
    line.append(piece);
    if (line.empty() || line.back() != '\n') {
        return size * count;
    }
    bool go_on = task->OnHeaderLine(line);
    line.clear();
    return go_on ? size * count : 0;
}

bool HttpTask::Start() {
    if (!m_buffer || IsCancelled()) {
        Report();
        return false;
    }
    m_id = g_nextId++;
    auto transfer = std::make_unique<Transfer>();
    if (m_proxyMode < kProxyNone || m_proxyMode > kProxyUser ||
        ((m_proxyMode == kProxyList || m_proxyMode == kProxyUser) && m_proxyText.empty())) {
        // A damaged settings file: the client refuses to guess a way to the network.
        Fail(204, kErrInvalidParameter);
        Report();
        return false;
    }
    transfer->easy = curl_easy_init();
    if (transfer->easy == nullptr) {
        Fail(204, kErrInternal);
        Report();
        return false;
    }
    CURL* easy = transfer->easy;
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    transfer->agent = Utf16ToUtf8(m_userAgent);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, transfer->agent.c_str());
    switch (m_proxyMode) {
        case kProxyNone:
            curl_easy_setopt(easy, CURLOPT_PROXY, "");
            break;
        case kProxySystem:
            break;  // libcurl reads the standard proxy environment itself
        default:
            transfer->proxy = Utf16ToUtf8(m_proxyText);
            curl_easy_setopt(easy, CURLOPT_PROXY, transfer->proxy.c_str());
            // A named proxy carries every request: no_proxy must not bypass it.
            curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
            break;
    }
    // libcurl ignores SSL_CERT_FILE; honour it as OpenSSL's tools do, so a private CA works.
    if (const char* ca = std::getenv("SSL_CERT_FILE"); ca != nullptr && *ca != '\0') {
        transfer->caFile = ca;
        curl_easy_setopt(easy, CURLOPT_CAINFO, transfer->caFile.c_str());
    }

    // Resolve and connect share libcurl's connect time-out; sending and receiving end when
    // nothing moves for the same time. The stall is watched here rather than with libcurl's
    // low-speed limit, which averages over several seconds and so fires seconds late.
    const long timeout_ms = static_cast<long>(m_timeout.count());
    if (curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms) != CURLE_OK ||
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L) != CURLE_OK ||
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::ProgressThunk) != CURLE_OK ||
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this) != CURLE_OK ||
        curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Transfer::ConnectedThunk) != CURLE_OK ||
        curl_easy_setopt(easy, CURLOPT_PREREQDATA, this) != CURLE_OK) {
        Fail(239, kErrInternal);
    }
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpTask::BodyThunk);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpTask::HeaderThunk);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, m_secure == 1 ? "https" : "http,https");
    // Connections are kept (see ConnectionPool); one idle past the limit is not used again.
    const long idleSeconds =
        static_cast<long>(std::max<long long>(1, (ConnectionIdleLimit().count() + 999) / 1000));
    curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, idleSeconds);
    // Replies may come compressed; libcurl inflates them before they reach OnBody, so the
    // buffer's limit holds for the inflated size and a small reply that inflates past it is
    // refused as full like any other. A service that ignores the offer answers as before.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");

    if (m_host.empty()) {
        Fail(266, kErrInvalidParameter);
        Report();
        return false;
    }
    std::string host = Utf16ToUtf8(m_host);
    if (host.find(':') != std::string::npos && host.front() != '[') {
        host = "[" + host + "]";  // an IPv6 address
    }
    std::u16string path = m_path.empty() || m_path.front() != u'/' ? u"/" + m_path : m_path;
    transfer->url = (m_secure == 1 ? "https://" : "http://") + host + ":" + std::to_string(m_port) +
                    EscapePath(path);
    if (curl_easy_setopt(easy, CURLOPT_URL, transfer->url.c_str()) != CURLE_OK) {
        Fail(277, kErrInvalidUrl);
        Report();
        return false;
    }

    // libcurl's own Accept and Expect headers are left out: the server sees what the
    // Windows client sent.
    transfer->headers = curl_slist_append(transfer->headers, "Accept:");
    transfer->headers = curl_slist_append(transfer->headers, "Expect:");
    transfer->headers = curl_slist_append(transfer->headers, "Accept-Type: */*");
    if (m_verb == u"POST") {
        transfer->headers = curl_slist_append(
            transfer->headers, "Content-Type: application/x-www-form-urlencoded;charset=UTF-8");
        std::string length = "Content-Length: " + std::to_string(m_body.size());
        transfer->headers = curl_slist_append(transfer->headers, length.c_str());
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(m_body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, m_body.data());
    } else if (m_verb != u"GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, Utf16ToUtf8(m_verb).c_str());
    }
    if (transfer->headers == nullptr ||
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers) != CURLE_OK) {
        Fail(306, kErrInternal);
        Report();
        return false;
    }
    m_transfer = std::move(transfer);
    HttpEngine::Get().Add(this);
    return true;
}

void HttpTask::Cancel() {
    if (m_cancelled.exchange(true)) {
        return;
    }
    if (m_id != 0) {
        HttpEngine::Get().Cancel(m_id);
    }
}

std::u16string HttpTask::ReplyText() const {
    if (!m_buffer) {
        return {};
    }
    return GbkToUtf16(std::string_view(m_buffer.get(), std::strlen(m_buffer.get())));
}

std::u16string HttpTask::Utf8Text(const char* utf8) {
    return utf8 == nullptr ? std::u16string() : Utf8ToUtf16(utf8);
}

int BlockingWait(HttpTask& task) {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    task.SetCompletionHandler([&](HttpTask&) {
        std::lock_guard guard(lock);
        done = true;
        ended.notify_all();
    });
    task.Start();
    {
        std::unique_lock guard(lock);
        ended.wait(guard, [&] { return done; });
    }
    task.SetCompletionHandler(nullptr);
    if (task.IsCancelled()) {
        return kWaitCancelled;
    }
    return task.IsComplete() ? kWaitCompleted : kWaitFailed;
}

int RunAndWait(HttpTask& task) {
    TaskWaiter waiter;
    {
        std::lock_guard lock(g_waiterLock);
        waiter = g_waiter;
    }
    return waiter ? waiter(task) : BlockingWait(task);
}

void SetTaskWaiter(TaskWaiter waiter) {
    std::lock_guard lock(g_waiterLock);
    g_waiter = std::move(waiter);
}

}  // namespace ludora
