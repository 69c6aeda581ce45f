// Skin checks for window tests: a layout loads, and the names a window's code looks up exist
// in it (a renamed control would otherwise be a silent null at run time).
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace ludora::testing {

// The folder of the product's skin in the source tree (ends with '/').
std::u16string SkinDir();
// Every layout file name under the skin folder.
std::vector<std::u16string> SkinLayouts();
// Empty when `layout` loads and holds every name; otherwise what is wrong, one line each.
std::string CheckLayoutNames(const std::u16string& layout,
                             std::initializer_list<const char16_t*> names);

}  // namespace ludora::testing
