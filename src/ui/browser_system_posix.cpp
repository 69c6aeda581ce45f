/*
 * Opens addresses by starting xdg-open as a detached process, and turns a help page's "file:"
 * address into a POSIX path.
 */
#include <QProcess>
#include <QStringList>
#include <algorithm>

#include "ui/browser_system.h"
#include "ui/ui_private.h"

namespace ludora {

bool SystemOpenUrl(const std::u16string& url) {
    return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{Qs(url)});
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
    if (slashes > 1) {
        path.erase(0, slashes - 1);
    }
    return path;
}

}  // namespace ludora
