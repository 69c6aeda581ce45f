// How replies of the betting endpoint are read: splitting into lines and fields, and the
// status conventions shared by every one-line and list reply.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace ludora {

// The texts the reply conventions turn every non-network problem into.
inline constexpr std::u16string_view kNoDataText = u"暂无数据!";    // empty or tiny reply
inline constexpr std::u16string_view kNoRecordsText = u"暂无数据";  // list with no records
inline constexpr std::u16string_view kBadFormatText = u"服务器返回信息格式错误";

// A text split on a one-character separator. Every separator ends a field, so there is always
// one field more than there are separators, and empty fields count: "a||b|" gives "a", "",
// "b", "". The fields are views into the text that was split, which must outlive them; a
// reply is decoded into one std::u16string that the reader keeps while it uses the fields.
//
// Only the end offset of each field is stored (four bytes a field, one allocation a split):
// a market reply has tens of thousands of lines, and keeping their fields small keeps reading
// it well below the cost of decoding it.
class ReplyFields {
public:
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::u16string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::u16string_view;

        const_iterator() = default;
        std::u16string_view operator*() const { return (*m_fields)[m_index]; }
        const_iterator& operator++() {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++m_index;
            return old;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

    private:
        friend class ReplyFields;
        const_iterator(const ReplyFields* fields, std::size_t index)
            : m_fields(fields), m_index(index) {}
        const ReplyFields* m_fields = nullptr;
        std::size_t m_index = 0;
    };

    ReplyFields() = default;

    std::size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }

    // Reading past the last field gives an empty text instead of undefined behaviour, so a
    // reader that forgot a field count check shows a blank rather than crashing on a short
    // reply.
    std::u16string_view operator[](std::size_t i) const {
        if (i >= m_ends.size()) {
            return {};
        }
        const std::size_t start = i == 0 ? 0 : m_ends[i - 1] + std::size_t{1};
        return std::u16string_view(m_text + start, m_ends[i] - start);
    }
    // The field as an owned string, for values that outlive the reply.
    std::u16string Text(std::size_t i) const { return std::u16string((*this)[i]); }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_ends.size()); }

private:
    friend ReplyFields Split(std::u16string_view text, char16_t separator);
    const char16_t* m_text = nullptr;
    std::vector<std::uint32_t> m_ends;  // offset of each field's end in m_text
};

// Splits `text` on `separator`; "" gives one empty field. Replies end lines with "\n" alone:
// a "\r" before it stays part of the line's last field. Texts of 4 Gi code units or more are
// refused with std::length_error (replies are capped far below that).
ReplyFields Split(std::u16string_view text, char16_t separator);
// Splitting a temporary string is refused: the fields would point into text that dies at the
// end of the statement. (Only an rvalue std::u16string matches; literals and lvalues do not.)
template <class T>
concept TemporaryText = std::same_as<T, std::u16string>;
template <TemporaryText T>
ReplyFields Split(T&& text, char16_t separator) = delete;

// A one-line reply: status and values in one line split on "|". On success `fields` holds
// the whole line, field 0 being the status "1"; otherwise `failure` is the text to show.
struct LineReply {
    bool ok = false;
    std::u16string failure;
    ReplyFields fields;
};

// Reads a one-line reply that needs at least `neededFields` fields (the status included):
//   ""                      -> "暂无数据!"
//   "1|a|b" with enough     -> success
//   "0|message..."          -> the server's message, unchanged (also when empty)
//   "1|a" short, or "0"     -> "服务器返回信息格式错误"
LineReply ReadLineReply(std::u16string_view text, std::size_t neededFields);
template <TemporaryText T>
LineReply ReadLineReply(T&& text, std::size_t neededFields) = delete;

// The reply of a request that changes something (a bet, a deletion): "1|text" is a success
// with its text; any other status gives field 1 as the failure text. An empty reply fails
// with "暂无数据!", one without a second field with "服务器返回信息格式错误".
struct StatusReply {
    bool ok = false;
    std::u16string text;  // what to show either way
};
StatusReply ReadStatusReply(std::u16string_view text);

// How strictly a list reply is read. The defaults are the common conventions; some windows
// pass over short records silently, and some show an empty list for a reply that holds only
// its status line.
struct ListReplyRules {
    std::size_t neededFields = 1;    // fields every record must have
    bool skipShortRecords = false;   // drop short records instead of failing
    bool statusOnlyIsEmpty = false;  // "1|" alone is a success with no records
};

// A list reply: a status line, then one record per line split on "|".
struct ListReply {
    bool ok = false;
    std::u16string failure;
    std::vector<ReplyFields> records;  // lines 1 onward; the status line is not kept
};

// Reads a list reply:
//   fewer than 2 characters     -> "暂无数据!"
//   not starting with "1|"      -> the text without its first two characters ("0|msg" -> "msg")
//   "1|..." with no line after  -> "暂无数据" (or an empty success, see ListReplyRules)
//   a record that is too short  -> "服务器返回信息格式错误" (or skipped)
// A line break at the end of the reply makes one more, empty, record.
ListReply ReadListReply(std::u16string_view text, const ListReplyRules& rules);
template <TemporaryText T>
ListReply ReadListReply(T&& text, const ListReplyRules& rules) = delete;

}  // namespace ludora
