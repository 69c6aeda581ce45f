// A QR code (version 3, error correction L) of a short text, as a PNG image.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ludora::demo {

// The modules of the symbol, row by row (true is dark); nothing when the text is longer than
// the 53 bytes version 3-L holds.
std::optional<std::vector<std::vector<bool>>> QrModules(const std::string& text);

// A grey-scale PNG of the modules with a quiet zone of four modules.
std::string QrPng(const std::vector<std::vector<bool>>& modules, int scale);

}  // namespace ludora::demo
