#include <locale.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/text_system.h"

namespace ludora::detail {

namespace {

// The "C" numeric rules for the calling thread while it lives (the C runtime's locale is per
// process unless a thread asks for its own).
class CNumericScope {
public:
    CNumericScope() : m_mode(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE)) {
        if (const char* current = setlocale(LC_NUMERIC, nullptr)) {
            m_previous = current;
        }
        if (m_previous != "C") {
            setlocale(LC_NUMERIC, "C");
        }
    }
    ~CNumericScope() {
        if (m_previous != "C" && !m_previous.empty()) {
            setlocale(LC_NUMERIC, m_previous.c_str());
        }
        if (m_mode > 0) {
            _configthreadlocale(m_mode);
        }
    }
    CNumericScope(const CNumericScope&) = delete;
    CNumericScope& operator=(const CNumericScope&) = delete;

private:
    int m_mode;
    std::string m_previous;
};

}  // namespace

std::vector<char16_t> SystemGbkPairs() {
    std::vector<char16_t> pairs(65536, 0);
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            wchar_t out[2] = {0, 0};
            // The code page gives its user-defined areas characters of the Private Use
            // Area, including pairs whose second byte is "|" or a line end; GBK as the server
            // sends it has no character there, and a field separator must stay one.
            if (::MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, in, 2, out, 2) == 1 &&
                !(out[0] >= 0xE000 && out[0] <= 0xF8FF)) {
                pairs[lead * 256 + trail] = static_cast<char16_t>(out[0]);
            }
        }
    }
    return pairs;
}

int VFormatC(char* buffer, std::size_t size, const char* format, va_list args) {
    const CNumericScope c_numbers;
    return std::vsnprintf(buffer, size, format, args);
}

double StrtodC(const char* digits) {
    const CNumericScope c_numbers;
    return std::strtod(digits, nullptr);
}

}  // namespace ludora::detail
