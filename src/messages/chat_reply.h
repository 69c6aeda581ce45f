// The customer-service chat's wire format: form bodies out, UTF-8 JSON replies in. Replies
// are read defensively: anything that is not the expected shape is refused as a whole, never
// half-applied and never a crash.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ludora {

struct ChatMessage {
    std::string id;      // decimal text (a number in the reply is written out)
    std::string csName;  // the agent; empty for a message the user wrote
    std::string time;    // shown unchanged
    std::string body;
};

struct ChatPollReply {
    std::int64_t code = 0;  // 0 success
    std::vector<ChatMessage> messages;
    std::string welcome;
};

// Replies nested deeper than this are refused (the real ones are three levels deep).
inline constexpr int kChatMaxDepth = 16;

// The poll reply, or nothing when the bytes are not a JSON object of the expected types.
std::optional<ChatPollReply> ReadChatPollReply(std::string_view utf8);
// The "Code" of a send reply (a missing one reads as 0), or nothing when it is no such object.
std::optional<std::int64_t> ReadChatSendCode(std::string_view utf8);

// A form value with "+", " ", "/", "?", "%", "#", "&" and "=" percent-encoded, each once: the
// user's text, and the vendor code, user name and password.
std::string EncodeChatText(std::string_view utf8);
// The decimal digits at the start of an id as a number (0 when there are none; capped at the
// largest 32-bit value).
std::int32_t ChatIdNumber(std::string_view id);

// The poll and send bodies; every value in them is encoded.
std::string ChatPollBody(std::string_view vendor, std::string_view user, std::string_view password,
                         std::int32_t readIndex);
std::string ChatSendBody(std::string_view vendor, std::string_view user, std::string_view password,
                         std::string_view utf8Text);

}  // namespace ludora
