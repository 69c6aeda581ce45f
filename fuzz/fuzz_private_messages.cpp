// Replies through the private messages' reader. Besides crashes it checks what a read
// promises: a refused reply keeps no message and says why (unless the server's own text is
// empty); the messages never outnumber the reply's records; reading into a list that held
// messages replaces them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "fuzz_checks.h"
#include "messages/private_message_dlg.h"
#include "net/protocol.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ludora::fuzz::UseFixedTimeZone();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ludora;
    using fuzz::Require;
    const std::u16string reply =
        GbkToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    // A message left from before, with an id no GBK reply can hold.
    std::vector<PrivateMessage> messages{{u"\uFFFF", u"旧", u"旧消息", u"2026-01-01 00:00:00"}};
    std::u16string error;
    if (!ReadPrivateMessages(reply, messages, error)) {
        Require(messages.empty());
        Require(!error.empty() || (reply.size() >= 2 && !reply.starts_with(u"1|")));
        return 0;
    }
    Require(reply.starts_with(u"1|"));
    Require(messages.size() < Split(std::u16string_view(reply), u'\n').size());
    for (const PrivateMessage& m : messages) {
        Require(m.id != u"\uFFFF");
    }
    return 0;
}
