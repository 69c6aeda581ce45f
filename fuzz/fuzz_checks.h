// What the reply-reader fuzz targets check beside crashes: a broken promise aborts, and the
// texts the windows show for money and odds are plain decimal numbers.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace ludora::fuzz {

inline void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Dates of replies are read as local time: a fixed zone spares mktime from looking for the
// zone's file again at every call, which would make the readers of dates a hundred times
// slower to fuzz.
inline void UseFixedTimeZone() {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
}

// "-12.34" with exactly `places` decimals (no "inf", "nan" or exponent).
inline bool IsDecimal(std::u16string_view text, std::size_t places) {
    std::size_t i = text.starts_with(u'-') ? 1 : 0;
    const std::size_t digitsStart = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        ++i;
    }
    if (i == digitsStart || i == text.size() || text[i] != u'.') {
        return places == 0 && i == text.size() && i > digitsStart;
    }
    const std::size_t point = i++;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        ++i;
    }
    return i == text.size() && i - point - 1 == places;
}

// An amount as the records and boards write it: "%.2f".
inline bool IsMoney(std::u16string_view text) {
    return IsDecimal(text, 2);
}

// Odds as shown: "%.3f".
inline bool IsOdds(std::u16string_view text) {
    return IsDecimal(text, 3);
}

// A summary or label whose figures were all numbers: printf writes "inf" and "nan" for those
// that were not.
inline bool HasNoBrokenFigure(std::u16string_view text) {
    return text.find(u"inf") == std::u16string_view::npos &&
           text.find(u"nan") == std::u16string_view::npos;
}

}  // namespace ludora::fuzz
