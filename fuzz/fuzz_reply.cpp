// Wire bytes through decoding, splitting and both reply readers. Besides crashes it checks
// that splitting loses nothing: the fields joined again give the text back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/text.h"
#include "net/protocol.h"

namespace {

// Splits and rejoins with the separator, and the result must equal the input, so empty fields must
// survive: "a||b" gives "a", "", "b", which rejoin to "a||b".
void CheckSplit(std::u16string_view text, char16_t separator) {
    const ludora::ReplyFields fields = ludora::Split(text, separator);
    std::u16string joined;
    std::size_t i = 0;
    for (std::u16string_view field : fields) {
        if (i++ != 0) {
            joined += separator;
        }
        joined += field;
    }
    if (joined != text || fields.size() != i || !fields[fields.size()].empty()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The rules byte needs at least one input byte.
    if (size == 0) {
        return 0;
    }
    // The first byte picks the rules, the rest is the reply body.
    const std::uint8_t rules = data[0];
    const std::u16string text =
        ludora::GbkToUtf16(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    CheckSplit(text, u'\n');
    CheckSplit(text, u'|');

    // The low four bits give the needed field count, 0 to 15. Bit 0x10 skips short records, and
    // bit 0x20 makes a status-only reply empty. For example, 0x23 asks for 3 fields with
    // statusOnlyIsEmpty on.
    const std::size_t needed = rules & 0x0F;
    const ludora::LineReply line = ludora::ReadLineReply(text, needed);
    if (line.ok &&
        (!line.failure.empty() || line.fields.size() < needed || line.fields[0] != u"1")) {
        std::abort();
    }

    const ludora::ListReply list =
        ludora::ReadListReply(text, {.neededFields = needed,
                                     .skipShortRecords = (rules & 0x10) != 0,
                                     .statusOnlyIsEmpty = (rules & 0x20) != 0});
    if (list.ok) {
        if (!list.failure.empty() || !text.starts_with(u"1|")) {
            std::abort();
        }
        // A record's fields are pieces of the text, so their lengths must not add up to more than
        // the text's length.
        for (const ludora::ReplyFields& record : list.records) {
            std::size_t total = 0;
            for (std::u16string_view field : record) {
                total += field.size();
            }
            if (record.size() < needed || total > text.size()) {
                std::abort();
            }
        }
    } else if (!list.records.empty()) {
        std::abort();
    }
    return 0;
}
