/*
 * Reads the endpoint's UTF-16 reply texts as views of their lines and fields. Split stores only
 * where each field ends and points into the caller's text, so that text must stay alive while the
 * result is used. The three readers call Split on "|" or "\n" and turn empty, short or failed
 * replies into the shared failure texts.
 */
#include "net/protocol.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace ludora {

ReplyFields Split(std::u16string_view text, char16_t separator) {
    // Offsets are kept as 32-bit values and the text's size itself becomes the last end, so longer
    // texts are refused before anything is allocated.
    if (text.size() >= UINT32_MAX) {
        throw std::length_error("text too long to split");
    }
    ReplyFields out;
    out.m_text = text.data();
    // Counting first costs one cheap (vectorised) pass and saves every reallocation.
    out.m_ends.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), separator)) +
                       1);
    const char16_t* const data = text.data();
    const auto size = static_cast<std::uint32_t>(text.size());
    // Each separator at index i ends the current field, and the next field starts at i + 1. For
    // "a||b" split on "|" the ends are 1 and 2, then 4 from the final push, which gives "a", "",
    // "b".
    for (std::uint32_t i = 0; i < size; ++i) {
        if (data[i] == separator) {
            out.m_ends.push_back(i);
        }
    }
    // This push always runs, so even "" yields one empty field.
    out.m_ends.push_back(size);
    return out;
}

StatusReply ReadStatusReply(std::u16string_view text) {
    if (text.empty()) {
        return {false, std::u16string(kNoDataText)};
    }
    const ReplyFields fields = Split(text, u'|');
    // A reply with no "|" has no text to show, whatever its status.
    if (fields.size() < 2) {
        return {false, std::u16string(kBadFormatText)};
    }
    // Only the exact status "1" succeeds; "10" fails but still shows field 1.
    return {fields[0] == u"1", std::u16string(fields[1])};
}

LineReply ReadLineReply(std::u16string_view text, std::size_t neededFields) {
    LineReply reply;
    if (text.empty()) {
        reply.failure = kNoDataText;
        return reply;
    }
    reply.fields = Split(text, u'|');
    // Split always returns at least one field, so field 0 exists here.
    const bool success = reply.fields[0] == u"1";
    if (!success && reply.fields.size() >= 2) {
        reply.failure = reply.fields[1];
    } else if (!success || reply.fields.size() < neededFields) {
        // "0" alone carries no message to show, so it reads as a malformed reply even when
        // the request would be content with one field.
        reply.failure = kBadFormatText;
    } else {
        reply.ok = true;
    }
    if (!reply.ok) {
        // Only an ok reply carries fields, so a caller cannot read values from a rejected reply.
        reply.fields = ReplyFields();
    }
    return reply;
}

ListReply ReadListReply(std::u16string_view text, const ListReplyRules& rules) {
    ListReply reply;
    if (text.size() < 2) {
        reply.failure = kNoDataText;
        return reply;
    }
    // Any text not starting with "1|" fails, and the failure text is everything after its first
    // two characters, whatever they are.
    if (!text.starts_with(u"1|")) {
        reply.failure = text.substr(2);
        return reply;
    }
    const ReplyFields lines = Split(text, u'\n');
    if (lines.size() < 2) {
        if (rules.statusOnlyIsEmpty) {
            reply.ok = true;
        } else {
            reply.failure = kNoRecordsText;
        }
        return reply;
    }
    reply.records.reserve(lines.size() - 1);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        ReplyFields record = Split(lines[i], u'|');
        if (record.size() < rules.neededFields) {
            if (rules.skipShortRecords) {
                continue;
            }
            // Records already accepted are dropped, so a failed reply never carries a partial
            // list.
            reply.records.clear();
            reply.failure = kBadFormatText;
            return reply;
        }
        reply.records.push_back(std::move(record));
    }
    reply.ok = true;
    return reply;
}

}  // namespace ludora
