/*
 * Writes a side's net odds in the Hong Kong, Malay and Indonesian formats with exact integer
 * decimal arithmetic, so no double rounding changes a third decimal. ReadDecimal splits the text
 * into sign, mantissa and power-of-ten scale. RoundedQuotient divides with rounding, and
 * ThousandthsText prints the signed thousandths with three decimals. Names and settings keys map
 * the enum both ways.
 */
#include "domain/odds_format.h"

#include <cstdint>

namespace ludora {

namespace {

// A plain decimal text as mantissa / 10^decimals, sign apart.
struct ExactDecimal {
    bool negative = false;
    std::int64_t mantissa = 0;
    std::int64_t scale = 1;  // 10^decimals
};

// At most 15 digits in all and 9 after the point, so that mantissa * 1000 and
// scale * 1000 * 1000 stay far inside 64 bits.
std::optional<ExactDecimal> ReadDecimal(std::u16string_view text) {
    // Only spaces and tabs are trimmed; any other stray character makes the text unreadable below.
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) {
        text.remove_suffix(1);
    }
    ExactDecimal out;
    if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
        out.negative = text.front() == u'-';
        text.remove_prefix(1);
    }
    int digits = 0;
    int decimals = -1;
    for (const char16_t c : text) {
        if (c >= u'0' && c <= u'9') {
            // Leading zeros count toward the 15 digits, and a tenth decimal is refused because the
            // check runs before counting it. Example: "0.640" gives mantissa 640, scale 1000.
            if (++digits > 15 || decimals >= 9) {
                return std::nullopt;
            }
            out.mantissa = out.mantissa * 10 + (c - u'0');
            if (decimals >= 0) {
                ++decimals;
                out.scale *= 10;
            }
        } else if (c == u'.' && decimals < 0) {
            decimals = 0;
        } else {
            return std::nullopt;
        }
    }
    // "", "-" and "." carry no digit and are refused, while "5." and ".5" are read.
    if (digits == 0) {
        return std::nullopt;
    }
    return out;
}

// numerator / denominator rounded half away from zero (both positive).
std::int64_t RoundedQuotient(std::int64_t numerator, std::int64_t denominator) {
    // Example: 1000000 / 640 gives (2000000 + 640) / 1280 = 1563 exactly.
    return (2 * numerator + denominator) / (2 * denominator);
}

std::u16string ThousandthsText(long long thousandths) {
    const bool negative = thousandths < 0;
    // Negating in unsigned arithmetic keeps even the most negative value representable.
    const unsigned long long magnitude = negative
                                             ? 0ULL - static_cast<unsigned long long>(thousandths)
                                             : static_cast<unsigned long long>(thousandths);
    // Example: -1563 gives magnitude 1563, "1", then ".563", then "-1.563".
    std::string text = std::to_string(magnitude / 1000);
    const auto fraction = static_cast<unsigned>(magnitude % 1000);
    text += '.';
    text += static_cast<char>('0' + fraction / 100);
    text += static_cast<char>('0' + fraction / 10 % 10);
    text += static_cast<char>('0' + fraction % 10);
    if (negative && magnitude != 0) {
        text.insert(text.begin(), '-');
    }
    return std::u16string(text.begin(), text.end());
}

}  // namespace

// Any value outside the named cases falls through to the decimal name too.
std::u16string_view OddsFormatName(OddsFormat format) {
    switch (format) {
        case OddsFormat::HongKong:
            return u"香港盘";
        case OddsFormat::Malay:
            return u"马来盘";
        case OddsFormat::Indonesian:
            return u"印尼盘";
        case OddsFormat::Decimal:
            break;
    }
    return u"欧洲盘";
}

std::string_view OddsFormatKey(OddsFormat format) {
    switch (format) {
        case OddsFormat::HongKong:
            return "hongkong";
        case OddsFormat::Malay:
            return "malay";
        case OddsFormat::Indonesian:
            return "indonesian";
        case OddsFormat::Decimal:
            break;
    }
    return "decimal";
}

// The key must match exactly, case included; an unknown key gives nothing and the caller keeps its
// own choice.
std::optional<OddsFormat> OddsFormatFromKey(std::string_view key) {
    for (const OddsFormat format : kOddsFormats) {
        if (OddsFormatKey(format) == key) {
            return format;
        }
    }
    return std::nullopt;
}

std::u16string OddsInFormat(OddsFormat format, std::u16string_view netOdds,
                            std::u16string_view decimalOdds) {
    // Decimal needs no parsing, so an unreadable net odds still shows its decimal text.
    if (format == OddsFormat::Decimal) {
        return std::u16string(decimalOdds);
    }
    const std::optional<ExactDecimal> n = ReadDecimal(netOdds);
    // "-0" reads as zero and passes; any other negative value shows the decimal text.
    if (!n || (n->negative && n->mantissa != 0)) {
        return std::u16string(decimalOdds);
    }
    // n <= 1 and n >= 1 compared exactly: the mantissa against 10^decimals.
    const bool inverse = (format == OddsFormat::Malay && n->mantissa > n->scale) ||
                         (format == OddsFormat::Indonesian && n->mantissa < n->scale);
    if (!inverse) {
        // The 15-digit limit keeps mantissa * 1000 inside 64 bits. Example: "0.85" in Hong Kong
        // gives 850, shown as "0.850".
        return ThousandthsText(RoundedQuotient(n->mantissa * 1000, n->scale));
    }
    // Only Indonesian reaches here with zero, since 0 is below 1, and -1/0 has no value; Malay and
    // Hong Kong show zero as "0.000".
    if (n->mantissa == 0) {
        return std::u16string(decimalOdds);
    }
    // -1/n in thousandths: 1000 * 10^decimals / mantissa.
    return ThousandthsText(-RoundedQuotient(1000 * n->scale, n->mantissa));
}

}  // namespace ludora
