#include <iconv.h>
#include <locale.h>

#include <cstdio>
#include <cstdlib>

#include "base/text_system.h"

namespace ludora::detail {

namespace {

char16_t IconvPair(iconv_t cd, unsigned char lead, unsigned char trail) {
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    char16_t out[2] = {0, 0};
    char* inp = in;
    size_t inleft = 2;
    char* outp = reinterpret_cast<char*>(out);
    size_t outleft = sizeof(out);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<size_t>(-1) || inleft != 0 ||
        outleft != sizeof(out) - 2) {
        return 0;
    }
    return out[0];
}

locale_t CLocale() {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return c_locale;
}

// The "C" locale for the calling thread while it lives. The application object takes the
// process locale from the environment, but numbers in texts and on the wire always use "."
// and no digit grouping, whatever the user's language.
class CNumericScope {
public:
    CNumericScope() : m_previous(uselocale(CLocale())) {}
    ~CNumericScope() { uselocale(m_previous); }
    CNumericScope(const CNumericScope&) = delete;
    CNumericScope& operator=(const CNumericScope&) = delete;

private:
    locale_t m_previous;
};

}  // namespace

std::vector<char16_t> SystemGbkPairs() {
    std::vector<char16_t> pairs(65536, 0);
    iconv_t cd = iconv_open("UTF-16LE", "CP936");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        cd = iconv_open("UTF-16LE", "GBK");
    }
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return pairs;
    }
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            pairs[lead * 256 + trail] =
                IconvPair(cd, static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
        }
    }
    iconv_close(cd);
    return pairs;
}

int VFormatC(char* buffer, std::size_t size, const char* format, va_list args) {
    const CNumericScope c_numbers;
    return std::vsnprintf(buffer, size, format, args);
}

double StrtodC(const char* digits) {
    return strtod_l(digits, nullptr, CLocale());
}

}  // namespace ludora::detail
