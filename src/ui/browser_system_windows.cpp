#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <algorithm>

#include "ui/browser_system.h"

namespace ludora {

bool SystemOpenUrl(const std::u16string& url) {
    const std::wstring wide(url.begin(), url.end());
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;  // the shell's own rule: 32 and below are errors
}

std::u16string FileUrlToPath(std::u16string_view url) {
    std::u16string path(url.substr(std::min<std::size_t>(url.size(), 5)));  // after "file:"
    for (char16_t& c : path) {
        if (c == u'\\') {
            c = u'/';
        }
    }
    std::size_t slashes = 0;
    while (slashes < path.size() && path[slashes] == u'/') {
        ++slashes;
    }
    // "///Z:/dir" names the drive's folder; "//server/share" a share.
    const bool drive = path.size() >= slashes + 2 && path[slashes + 1] == u':';
    if (drive) {
        path.erase(0, slashes);
    } else if (slashes > 2) {
        path.erase(0, slashes - 2);
    }
    return path;
}

}  // namespace ludora
