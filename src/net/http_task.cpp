#include "net/http_task.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/text.h"
#include "net/http_engine.h"
#include "net/user_context.h"

namespace ludora {

namespace {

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

std::atomic<long long> g_defaultTimeoutMs{30000};
std::atomic<std::uint64_t> g_nextId{1};

std::mutex g_waiterLock;
TaskWaiter g_waiter;

std::atomic<long long> g_idleLimitMs{50000};

}  // namespace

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
    EngineWake();
}

std::chrono::milliseconds HttpTask::ConnectionIdleLimit() {
    return std::chrono::milliseconds(g_idleLimitMs.load());
}

void ProxySettingsChanged(const ProxySettings& now) {
    // Before the first task there is nothing to close, and no engine needs starting for it.
    EngineProxyChanged(now);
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
    // Offered only where this libcurl can inflate (built with zlib): otherwise a compressed
    // reply would fail as a network error.
    static const bool inflates =
        (curl_version_info(CURLVERSION_NOW)->features & CURL_VERSION_LIBZ) != 0;
    if (inflates) {
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    }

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
    EngineAdd(this);
    return true;
}

void HttpTask::Cancel() {
    if (m_cancelled.exchange(true)) {
        return;
    }
    if (m_id != 0) {
        EngineCancel(m_id);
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
