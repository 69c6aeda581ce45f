/*
 * Keeps the installed delivery function in an atomic so any thread may post; PostToWindow drops
 * the post, freeing its payload, while none is installed or when the target is 0.
 */
#include "base/post.h"

#include <atomic>

namespace ludora {
namespace {
std::atomic<PostFunction> g_post{nullptr};
}

bool PostToWindow(WindowId target, PostedMessage msg) {
    PostFunction f = g_post.load();
    if (f == nullptr || target == 0) {
        return false;  // `msg` and its payload are freed here
    }
    if (msg.payload) {
        msg.lparam = reinterpret_cast<std::intptr_t>(msg.payload.get());
    }
    return f(target, std::move(msg));
}

void SetPostFunction(PostFunction function) {
    g_post.store(function);
}

}  // namespace ludora
