// Messages posted to a window from any thread. The lower layers (HTTP engine, heartbeat) only
// post; the UI layer owns the windows and installs the function that delivers posts to them.
#pragma once

#include <cstdint>
#include <memory>

namespace ludora {

// Names a window that may receive posted messages. 0 names no window. The UI layer hands out
// ids; an id is never reused while the process runs, so a post to a closed window is simply
// dropped.
using WindowId = std::uint64_t;

// Something a posted message carries (an HTTP task, say). Exactly one party frees it: the
// receiving window when its handler reports the message handled, otherwise the UI layer, or
// the poster when the target window is gone.
class PostPayload {
public:
    virtual ~PostPayload() = default;
};

// A payload that is its own handler: when it reaches a live window the UI layer runs it there,
// on the user-interface thread, instead of handing the message to the window; when the window
// is gone it is freed without running. A payload class takes this on beside PostPayload.
class PostedCall {
public:
    virtual ~PostedCall() = default;
    virtual void Run() = 0;
};

struct PostedMessage {
    unsigned message = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;  // when `payload` is set, the receiver sees its address here
    std::unique_ptr<PostPayload> payload;
};

// Delivers `msg` to `target` later on the user-interface thread. Returns false, and frees the
// payload at once, when the target is not a live window. Safe from any thread.
bool PostToWindow(WindowId target, PostedMessage msg);

// Takes ownership of the payload a delivered message carries in its lparam (for a handler that
// reports the message handled): auto task = AdoptPayload<HttpTask>(lParam).
template <class T>
std::unique_ptr<T> AdoptPayload(std::intptr_t lparam) {
    return std::unique_ptr<T>(static_cast<T*>(reinterpret_cast<PostPayload*>(lparam)));
}

// The UI layer installs its delivery function at start-up. Until then (and in tests of the
// lower layers that install their own), every post is dropped and its payload freed.
using PostFunction = bool (*)(WindowId target, PostedMessage&& msg);
void SetPostFunction(PostFunction function);

}  // namespace ludora
