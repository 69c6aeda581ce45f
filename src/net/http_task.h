// One asynchronous HTTP(S) request whose whole reply body (under 1 MiB) is collected in memory
// and whose end is posted once, as message 0x8065, to the window that asked.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/post.h"
#include "net/proxy_settings.h"

namespace ludora {

// Completion of an HttpTask: wparam is the caller's tag, lparam the task (adopt it with
// AdoptPayload<HttpTask>(lParam) and delete it).
inline constexpr unsigned kMsgHttpTaskDone = 0x8065;

// Results of a waiting run (the wait indicator's close codes).
inline constexpr int kWaitCompleted = 6;
inline constexpr int kWaitFailed = 7;
inline constexpr int kWaitCancelled = 2;

class HttpTask : public PostPayload {
public:
    static constexpr std::uint32_t kCapacity = 1048576;

    // Takes the proxy mode and text of the user context as they are at this moment.
    HttpTask(WindowId target, std::int32_t tag);
    ~HttpTask() override;
    HttpTask(const HttpTask&) = delete;
    HttpTask& operator=(const HttpTask&) = delete;

    // The request; the creator assigns these before Start.
    std::u16string m_host;
    std::u16string m_path;
    std::u16string m_verb = u"GET";
    std::uint16_t m_port = 80;
    std::int32_t m_secure = 0;
    std::u16string m_userAgent = u"qzc";
    std::int32_t m_proxyMode = 0;
    std::u16string m_proxyText;
    // All four time-outs (resolve, connect, send, receive). Shortened only by tests.
    std::chrono::milliseconds m_timeout;
    // True for a request that changes nothing on the server (a read): when the kept
    // connection it was sent on turns out to have closed without a reply, the engine sends it
    // once more on a fresh connection. False (the default) for everything else, above all a
    // bet: the engine never sends it twice, and the task ends failed with the broken
    // connection's error, the outcome unknown. The request catalogue says which is which.
    bool m_mayRepeat = false;

    // The body of a "POST", sent as UTF-8 without a terminating zero.
    void SetBody(std::u16string_view text);

    // Hands the request to the engine. True: the completion follows later. False: it failed at
    // once, the error text is set and the completion has already been delivered. Either way the
    // task now belongs to its completion: in asynchronous use the receiving window (or, if that
    // window is gone, the poster) frees it, so the caller must not touch it after this call.
    bool Start();

    // Stops the transfer; the completion still comes, with the cancelled flag set. Only the
    // first call has an effect.
    void Cancel();

    // Waiting use: instead of posting to the target window, the end of the task calls this on
    // the engine's thread, and the task stays with its creator. Set before Start.
    void SetCompletionHandler(std::function<void(HttpTask&)> handler);

    // Results, valid once the completion has arrived.
    bool IsCancelled() const { return m_cancelled.load(); }
    bool IsComplete() const { return m_complete.load(); }
    bool Succeeded() const { return IsComplete() && !IsCancelled(); }
    const std::u16string& ErrorText() const { return m_errorText; }
    std::int32_t Status() const { return m_status; }
    std::int32_t Tag() const { return m_tag; }
    WindowId Target() const { return m_target; }
    std::uint32_t Capacity() const { return m_capacity; }
    std::uint32_t Received() const { return m_received; }
    // Connections the task had to open (0: it went on a kept one).
    std::int32_t NewConnections() const { return m_newConnections; }
    // The received bytes, always followed by a zero byte (nullptr when there is no buffer).
    const char* Data() const { return m_buffer.get(); }
    // The received bytes up to the first zero byte, decoded from GBK.
    std::u16string ReplyText() const;

    // A zero-terminated UTF-8 text as UTF-16 (the chat's replies are UTF-8 JSON).
    static std::u16string Utf8Text(const char* utf8);

    // The time-out every new task starts with (30 s). Tests shorten it.
    static void SetDefaultTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds DefaultTimeout();

    // How long a kept connection may stay unused before it is closed (50 s, inside the usual
    // server limits of a minute or more, so the client is the one that closes). Tests
    // shorten it.
    static void SetConnectionIdleLimit(std::chrono::milliseconds limit);
    static std::chrono::milliseconds ConnectionIdleLimit();

private:
    friend class HttpEngine;
    struct Transfer;

    void Fail(int place, long error);
    void Report();
    std::size_t OnBody(const char* data, std::size_t size);
    bool OnHeaderLine(std::string_view line);
    // A request is about to go out on a connection; false stops a repeat that must not be.
    bool OnSend();
    // False once nothing has moved for the time-out: the transfer stops as timed out.
    bool OnProgress(long long down, long long up);
    static std::size_t BodyThunk(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t HeaderThunk(char* data, std::size_t size, std::size_t count, void* user);

    const WindowId m_target;
    const std::int32_t m_tag;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_complete{false};
    bool m_reported = false;
    std::mutex m_reportLock;
    std::unique_ptr<Transfer> m_transfer;  // the libcurl handles while the request runs
    std::string m_body;
    std::unique_ptr<char[]> m_buffer;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_received = 0;
    std::u16string m_errorText;
    std::int32_t m_status = 0;
    // Set when the task itself stopped the transfer (status error, full buffer), so the
    // transfer's own error code must not overwrite the text.
    bool m_stoppedByTask = false;
    std::uint64_t m_id = 0;
    std::int32_t m_newConnections = 0;
    std::function<void(HttpTask&)> m_onComplete;
};

// The proxy settings are now `now`: kept connections made through any other setting close
// as soon as no task uses them. Called by the user context when its proxy settings change.
void ProxySettingsChanged(const ProxySettings& now);

// Runs a task to its end for a caller that needs the answer before it goes on, and returns
// kWaitCompleted, kWaitFailed or kWaitCancelled. The task stays with the caller.
int RunAndWait(HttpTask& task);

// Runs a task to its end on the calling thread, blocking it, whatever waiter is installed:
// for threads without windows, and for a waiter that cannot show its window. Returns as
// RunAndWait does.
int BlockingWait(HttpTask& task);

// The user-interface layer installs its wait indicator here, so that waiting never blocks the
// windows. Until it does, RunAndWait blocks the calling thread until the task has ended. The
// waiter is also called on worker threads (a heartbeat that searches for the server), where
// it can only block.
using TaskWaiter = std::function<int(HttpTask& task)>;
void SetTaskWaiter(TaskWaiter waiter);

}  // namespace ludora
