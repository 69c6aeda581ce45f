// The browser-emulation setting the embedded browser of other windows relies on: a version
// code computed from the installed Internet Explorer, stored under the program's file name.
#pragma once

#include <cstdint>
#include <string_view>

namespace ludora {

class RegistryKey;

// The code for the Internet Explorer key `ie` (null when it cannot be opened: 7000). Of the
// values "svcVersion", "svcUpdateVersion", "Version" and "W2kVersion", those with a "." after
// their first character give the number before the first "."; v is the largest (0 if none):
//   v >= 10  ->  v * 1000 + 1   (11 -> 11001)
//   v 8, 9   ->  v * 1111       (8 -> 8888, 9 -> 9999)
//   v < 8    ->  7000
std::uint32_t BrowserVersionCode(RegistryKey* ie);

// Computes the code and writes it as the value named `executableName` under the current
// user's emulation key, if that key exists. Every failure is silent.
void ApplyBrowserEmulation(std::u16string_view executableName);

}  // namespace ludora
