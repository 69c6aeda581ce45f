// How the record lists write the reply's fields: amounts, odds, times, validity.
#pragma once

#include <string>
#include <string_view>

#include "base/text.h"
#include "domain/bet_text.h"
#include "domain/dates.h"
#include "net/protocol.h"

namespace ludora::records {

// "%.2f" of the number the field starts with (0 when it starts with none).
inline std::u16string Money(std::u16string_view field) {
    return Format("%.2f", ToDouble(field));
}
// The field as a date and time with seconds.
inline std::u16string When(std::u16string_view field) {
    return DateTimeText(field, true);
}
// "有效" for a field that begins with "0", "无效" for anything else.
inline std::u16string Validity(std::u16string_view field) {
    return field.starts_with(u'0') ? u"有效" : u"无效";
}
inline bool IsValidText(std::u16string_view text) {
    return text == u"有效";
}
inline std::u16string Versus(std::u16string_view home, std::u16string_view away) {
    std::u16string text(home);
    text += u" vs ";
    text += away;
    return text;
}
inline std::u16string WithoutReturns(std::u16string_view field) {
    return ReplaceAll(field, u"\r", u"");
}
// The selection text " @ " the displayed odds.
inline std::u16string AtOdds(std::u16string selection, std::u16string_view netOdds) {
    return selection + u" @ " + DisplayedOdds(netOdds);
}

}  // namespace ludora::records
