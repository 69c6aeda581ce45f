// What the text helpers take from the system: its GBK converter and the "C" rules for
// numbers. text_system_posix.cpp (iconv, uselocale) and text_system_windows.cpp (code page
// 936, the C runtime's per-thread locale) hold the calls.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <vector>

namespace ludora::detail {

// 65536 entries indexed lead * 256 + trail: the UTF-16 unit the system's GBK (code page 936)
// converter gives for that double-byte code, 0 where it gives none or more than one.
std::vector<char16_t> SystemGbkPairs();

// vsnprintf with the "C" locale's numbers ("." and no grouping) whatever the thread's locale.
int VFormatC(char* buffer, std::size_t size, const char* format, va_list args);

// strtod of a decimal number with the "C" locale's decimal point.
double StrtodC(const char* digits);

}  // namespace ludora::detail
