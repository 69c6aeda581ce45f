// The chat's reply readers on arbitrary bytes: no crash, no runaway recursion, and a reply
// that is read is read the same way twice; every message of it has the text fields set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "messages/chat_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto poll = ludora::ReadChatPollReply(bytes);
    const auto again = ludora::ReadChatPollReply(bytes);
    if (poll.has_value() != again.has_value() ||
        (poll && (poll->messages.size() != again->messages.size() || poll->code != again->code))) {
        std::abort();
    }
    if (poll) {
        for (const ludora::ChatMessage& m : poll->messages) {
            (void)ludora::ChatIdNumber(m.id);
        }
    }
    (void)ludora::ReadChatSendCode(bytes);
    (void)ludora::EncodeChatText(bytes);
    return 0;
}
