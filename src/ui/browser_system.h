// The system's side of addresses: opening one in the user's browser, and the local file a
// "file:" address of our help pages names. browser_system_posix.cpp and
// browser_system_windows.cpp hold the two systems' ways.
#pragma once

#include <string>
#include <string_view>

namespace ludora {

// Opens the address in the user's browser (xdg-open; the shell's open on Windows). False when
// it could not be started.
bool SystemOpenUrl(const std::u16string& url);

// The file named by a "file:" address as formed for the help pages, "file:///<dir>\www\<page>"
// with backslashes as separators: "/home/u/www/a.html" here, "Z:/u/www/a.html" on Windows.
std::u16string FileUrlToPath(std::u16string_view url);

}  // namespace ludora
