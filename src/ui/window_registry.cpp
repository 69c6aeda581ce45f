#include "ui/window_registry.h"

#include <QApplication>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#if defined(__SANITIZE_THREAD__)
#define LUDORA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LUDORA_THREAD_SANITIZER 1
#endif
#endif
#ifndef LUDORA_THREAD_SANITIZER
#define LUDORA_THREAD_SANITIZER 0
#endif
#if LUDORA_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

#include "ui/ui_private.h"

namespace ludora {

namespace {

QObject* g_dispatcher = nullptr;  // on the UI thread; guarded by the registry mutex

WindowImplBase* Lookup(WindowId id) {
    std::lock_guard<std::mutex> lock(WindowRegistry::Mutex());
    auto it = WindowRegistry::Map().find(id);
    return it != WindowRegistry::Map().end() ? it->second : nullptr;
}

void DeliverNow(WindowId id, PostedMessage& msg) {
    WindowImplBase* w = Lookup(id);
    if (w == nullptr) {
        return;  // gone meanwhile: the payload is freed with the message
    }
    if (auto* call = dynamic_cast<PostedCall*>(msg.payload.get())) {
        call->Run();  // freed with the message afterwards
        return;
    }
    bool handled = false;
    w->HandleMessage(msg.message, msg.wparam, msg.lparam, handled);
    if (handled && msg.payload) {
        (void)msg.payload.release();  // the handler adopted it
    }
}

// Qt's event queue orders what a thread did before it posted with what the UI thread does when
// it delivers the post. Qt here is not built with ThreadSanitizer, which sees neither side of
// that order; in such a build these two calls state it. They do nothing in any other build.
void HandOffSent([[maybe_unused]] void* token) {
#if LUDORA_THREAD_SANITIZER
    __tsan_release(token);
#endif
}
void HandOffReceived([[maybe_unused]] void* token) {
#if LUDORA_THREAD_SANITIZER
    __tsan_acquire(token);
#endif
}

// Queued to the UI thread's event loop; Qt's event queue is thread-safe. Out of line, so that
// ThreadSanitizer reports of the queueing itself (inside Qt, on Qt's own memory) name
// DeliverPost: scripts/tsan.supp covers exactly those.
[[gnu::noinline]] bool QueueToUiThread(std::function<void()> deliver) {
    return QMetaObject::invokeMethod(g_dispatcher, std::move(deliver), Qt::QueuedConnection);
}

bool DeliverPost(WindowId target, PostedMessage&& msg) {
    std::lock_guard<std::mutex> lock(WindowRegistry::Mutex());
    if (WindowRegistry::Map().count(target) == 0 || g_dispatcher == nullptr) {
        return false;  // the caller frees the payload
    }
    auto shared = std::make_shared<PostedMessage>(std::move(msg));
    HandOffSent(shared.get());
    return QueueToUiThread([target, shared] {
        HandOffReceived(shared.get());
        DeliverNow(target, *shared);
    });
}

}  // namespace

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    PostedMessage m;
    m.message = msg;
    m.wparam = wParam;
    m.lparam = lParam;
    return PostToWindow(IdFromHwnd(hwnd), std::move(m));
}

bool IsWindow(HWND hwnd) {
    return hwnd != nullptr && Lookup(IdFromHwnd(hwnd)) != nullptr;
}

WindowImplBase* WindowFromHandle(HWND hwnd) {
    return hwnd != nullptr ? Lookup(IdFromHwnd(hwnd)) : nullptr;
}

std::vector<WindowImplBase*> FindWindowsByClass(std::u16string_view className) {
    std::vector<WindowImplBase*> out;
    std::lock_guard<std::mutex> lock(WindowRegistry::Mutex());
    for (const auto& [id, w] : WindowRegistry::Map()) {
        if (className == w->GetWindowClassName()) {
            out.push_back(w);
        }
    }
    return out;
}

void InstallPostDelivery() {
    if (qApp == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(WindowRegistry::Mutex());
    if (g_dispatcher != nullptr) {
        return;
    }
    g_dispatcher = new QObject(qApp);
    QObject::connect(g_dispatcher, &QObject::destroyed, [] {
        std::lock_guard<std::mutex> inner(WindowRegistry::Mutex());
        g_dispatcher = nullptr;
    });
    SetPostFunction(&DeliverPost);
}

}  // namespace ludora
