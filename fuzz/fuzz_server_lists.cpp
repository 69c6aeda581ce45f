// Arbitrary replies as the remote host list and as version.txt. Nothing may crash, a host
// never holds the list separator, and the version line is never a comment.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/text.h"
#include "net/server_discovery.h"
#include "net/update_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text =
        ludora::GbkToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::u16string& host : ludora::DecodeRemoteList(text)) {
        if (host.find(u'|') != std::u16string::npos) {
            std::abort();
        }
    }
    if (auto line = ludora::VersionLine(text)) {
        if (!line->empty() && (line->front() == u';' || line->front() == u' ' ||
                               line->find(u'\n') != std::u16string::npos)) {
            std::abort();
        }
    }
    ludora::UpdateInstructions(u"127.0.0.1", text);
    return 0;
}
