#include "domain/amounts.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "base/text.h"

namespace ludora {

std::u16string ZeroPad(std::u16string_view text, int width) {
    std::u16string padded;
    if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
        padded.assign(static_cast<std::size_t>(width) - text.size(), u'0');
    }
    padded += text;
    return padded;
}

int OddsThousandths(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    double scaled = value * 1000.0;
    // Odds travel as short decimals, most of which have no exact double: 1.001 is stored a
    // little below itself and would lose a whole thousandth to the truncation. A product within
    // a few units of its last place of a whole number is that whole number.
    const double whole = std::nearbyint(scaled);
    if (std::fabs(scaled - whole) <= std::fabs(scaled) * 8 * DBL_EPSILON) {
        scaled = whole;
    }
    if (scaled >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (scaled <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(std::trunc(scaled));
}

std::u16string OddsCode(std::u16string_view net_odds, int digits) {
    return Format("%0*d", digits, OddsThousandths(ToDouble(net_odds)));
}

bool UsableOdds(std::u16string_view net_odds) {
    return OddsThousandths(ToDouble(net_odds)) > 0;
}

}  // namespace ludora
