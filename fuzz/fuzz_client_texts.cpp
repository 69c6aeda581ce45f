// The short texts the shell and the account dialogs read: the download notice page, the
// in-play configuration (zdurl), the heartbeat's notice line, the login reply and the replies
// of the account dialogs (user name and nickname checks, registration, changes, password
// reset). Besides crashes it checks what a read promises: the notice is the text between its
// tags, the in-play address comes from a "zdurl=" line and is one line; a line reply read as
// a success carries the fields asked for, and a failure always has a text unless the server's
// own is empty.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/login_dialog.h"
#include "app/main_window.h"
#include "base/text.h"
#include "fuzz_checks.h"
#include "net/protocol.h"

namespace {

using namespace ludora;
using fuzz::Require;

void CheckNotice(std::u16string_view page) {
    const auto notice = ReadDownloadNotice(page);
    if (!notice) {
        return;
    }
    const std::u16string whole = u"<LastSaveLocation>" + *notice + u"</LastSaveLocation>";
    Require(page.find(whole) != std::u16string_view::npos);
    Require(notice->find(u"</LastSaveLocation>") == std::u16string::npos);
}

void CheckInPlay(std::u16string_view config) {
    const std::u16string address = FindInPlayAddress(config);
    Require(address.find(u'\n') == std::u16string::npos);
    if (!address.empty()) {
        Require(config.find(u"zdurl=" + address) != std::u16string_view::npos);
    }
}

void CheckLine(std::u16string_view text, std::size_t needed) {
    const LineReply reply = ReadLineReply(text, needed);
    if (reply.ok) {
        Require(reply.fields.size() >= needed && reply.fields[0] == u"1");
    } else {
        Require(!reply.failure.empty() || text.find(u'|') != std::u16string_view::npos);
    }
}

void CheckStatus(std::u16string_view text) {
    const StatusReply status = ReadStatusReply(text);
    Require(!status.ok || text.starts_with(u"1|"));
    Require(status.ok || !status.text.empty() || text.find(u'|') != std::u16string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text =
        GbkToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckNotice(text);
    CheckInPlay(text);
    CheckLine(text, 3);   // the heartbeat's notice, the in-play signature
    CheckLine(text, 6);   // the user information
    CheckLine(text, 13);  // the login
    CheckStatus(text);
    return 0;
}
