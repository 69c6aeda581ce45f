#include "net/protocol.h"

#include <algorithm>

namespace ludora {

ReplyFields Split(std::u16string_view text, char16_t separator) {
    ReplyFields out;
    // Counting first costs one cheap pass and saves every reallocation: a market reply has
    // thousands of lines, each split again into fields.
    const std::size_t count =
        static_cast<std::size_t>(std::count(text.begin(), text.end(), separator)) + 1;
    out.m_fields.reserve(count);
    const char16_t* const data = text.data();
    const std::size_t size = text.size();
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == separator) {
            out.m_fields.emplace_back(data + start, i - start);
            start = i + 1;
        }
    }
    out.m_fields.emplace_back(data + start, size - start);
    return out;
}

LineReply ReadLineReply(std::u16string_view text, std::size_t neededFields) {
    LineReply reply;
    if (text.empty()) {
        reply.failure = kNoDataText;
        return reply;
    }
    reply.fields = Split(text, u'|');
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
