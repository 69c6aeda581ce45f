/*
 * Builds the chat's form bodies and reads its JSON replies. ParseObject accepts only a single JSON
 * object within the depth limit. The readers then check the type of each member, and any
 * unexpected type returns nothing for the whole reply. Form values pass through EncodeChatText so
 * that the eight listed characters cannot split or alter the body. ChatIdNumber turns a message id
 * into the read index that the next poll sends back.
 */
#include "messages/chat_reply.h"

#include <json/json.h>

#include <limits>
#include <memory>

namespace ludora {

namespace {

std::optional<Json::Value> ParseObject(std::string_view utf8) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["stackLimit"] = kChatMaxDepth;
    // Anything after the object, such as a second value, refuses the reply.
    builder["failIfExtra"] = true;
    // Duplicate keys are accepted rather than failing the reply.
    builder["rejectDupKeys"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    try {
        if (!reader->parse(utf8.data(), utf8.data() + utf8.size(), &root, &errors) ||
            !root.isObject()) {
            return std::nullopt;
        }
    } catch (const std::exception&) {  // the depth limit is reported by throwing
        return std::nullopt;
    }
    return root;
}

// A whole number, or nothing for a value of another type (or a fraction, or out of range).
std::optional<std::int64_t> Whole(const Json::Value& v) {
    if (v.isInt64()) {
        return v.asInt64();
    }
    if (v.isUInt64() || (v.isDouble() && v.isIntegral())) {
        // Example: a Code of 18446744073709551615 reads as the largest int64, so a caller testing
        // for 0 still sees a failure; a fraction such as 0.5 refuses the reply.
        return std::numeric_limits<std::int64_t>::max();  // huge: still "not 0"
    }
    return std::nullopt;
}

// "Code": missing reads as 0.
std::optional<std::int64_t> CodeOf(const Json::Value& root) {
    const Json::Value& code = root["Code"];
    // A missing member of a const Json::Value reads as null, so a reply without Code counts as
    // success.
    return code.isNull() ? std::optional<std::int64_t>(0) : Whole(code);
}

// A text member: missing reads as empty, another type refuses.
bool Text(const Json::Value& object, const char* key, std::string& out) {
    const Json::Value& v = object[key];
    if (v.isNull()) {
        out.clear();
        return true;
    }
    // A number or object where text is expected makes the callers refuse the whole reply.
    if (!v.isString()) {
        return false;
    }
    out = v.asString();
    return true;
}

}  // namespace

std::optional<ChatPollReply> ReadChatPollReply(std::string_view utf8) {
    const std::optional<Json::Value> root = ParseObject(utf8);
    if (!root) {
        return std::nullopt;
    }
    ChatPollReply reply;
    const std::optional<std::int64_t> code = CodeOf(*root);
    if (!code) {
        return std::nullopt;
    }
    reply.code = *code;
    if (!Text(*root, "Welcome", reply.welcome)) {
        return std::nullopt;
    }
    const Json::Value& list = (*root)["MessageList"];
    // A missing MessageList iterates as empty; any other non-array value refuses the reply.
    if (!list.isNull() && !list.isArray()) {
        return std::nullopt;
    }
    for (const Json::Value& item : list) {
        // One malformed item refuses the whole reply, so none of its messages is shown.
        if (!item.isObject()) {
            return std::nullopt;
        }
        ChatMessage m;
        const Json::Value& id = item["ID"];
        if (id.isString()) {
            m.id = id.asString();
        } else if (id.isIntegral()) {
            // Numeric ids become decimal text, so 42 gives "42", and values past int64 use the
            // unsigned form. A null id leaves the id empty, which the dialog skips.
            m.id = id.isInt64() ? std::to_string(id.asInt64()) : std::to_string(id.asUInt64());
        } else if (!id.isNull()) {
            return std::nullopt;
        }
        if (!Text(item, "CSName", m.csName) || !Text(item, "Time", m.time) ||
            !Text(item, "Body", m.body)) {
            return std::nullopt;
        }
        reply.messages.push_back(std::move(m));
    }
    return reply;
}

std::optional<std::int64_t> ReadChatSendCode(std::string_view utf8) {
    const std::optional<Json::Value> root = ParseObject(utf8);
    if (!root) {
        return std::nullopt;
    }
    return CodeOf(*root);
}

std::string EncodeChatText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        // Works byte by byte, so the UTF-8 bytes of non-ASCII characters pass unchanged. Example:
        // "a+b c" becomes "a%2Bb%20c", and a typed "%20" becomes "%2520", which decodes once back
        // to what was typed.
        switch (c) {
            case '+':
                out += "%2B";
                break;
            case ' ':
                out += "%20";
                break;
            case '/':
                out += "%2F";
                break;
            case '?':
                out += "%3F";
                break;
            case '%':
                out += "%25";
                break;
            case '#':
                out += "%23";
                break;
            case '&':
                out += "%26";
                break;
            case '=':
                out += "%3D";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

std::int32_t ChatIdNumber(std::string_view id) {
    std::int64_t value = 0;
    for (char c : id) {
        // Stops at the first non-digit: "123abc" gives 123, and "abc" gives 0.
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (c - '0');
        // The value never exceeds the int32 maximum before the next multiply, so the int64 step
        // cannot overflow; any longer run of digits is capped.
        if (value > std::numeric_limits<std::int32_t>::max()) {
            return std::numeric_limits<std::int32_t>::max();
        }
    }
    return static_cast<std::int32_t>(value);
}

namespace {

// The three values that say who is asking, encoded like the message: a password holding "&",
// "%" or "+" must reach the service as typed, not cut at the "&" or decoded into something else
// (every such poll would count as a wrong password and lock the account).
std::string WhoAsks(std::string_view vendor, std::string_view user, std::string_view password) {
    return "&Vendor=" + EncodeChatText(vendor) + "&Username=" + EncodeChatText(user) +
           "&Password=" + EncodeChatText(password);
}

}  // namespace

std::string ChatPollBody(std::string_view vendor, std::string_view user, std::string_view password,
                         std::int32_t readIndex) {
    // ReadIndex is plain decimal and needs no encoding, giving a body such as
    // "Type=Get&Vendor=…&Username=…&Password=…&ReadIndex=57".
    return "Type=Get" + WhoAsks(vendor, user, password) + "&ReadIndex=" + std::to_string(readIndex);
}

std::string ChatSendBody(std::string_view vendor, std::string_view user, std::string_view password,
                         std::string_view utf8Text) {
    // The message body comes last, encoded the same way as the credentials.
    return "Type=Send" + WhoAsks(vendor, user, password) +
           "&MessageBody=" + EncodeChatText(utf8Text);
}

}  // namespace ludora
