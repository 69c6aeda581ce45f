// Live windows by id, which any thread may ask about, and the delivery of messages posted to
// them from any thread onto the UI thread.
#pragma once

#include <atomic>
#include <map>
#include <mutex>

#include "ui/window.h"

namespace ludora {

struct WindowRegistry {
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static std::map<WindowId, WindowImplBase*>& Map() {
        static std::map<WindowId, WindowImplBase*> m;
        return m;
    }
    static std::atomic<WindowId>& NextId() {
        static std::atomic<WindowId> next{1};
        return next;
    }
};

}  // namespace ludora
