/*
 * Derives the embedded browser's emulation code from the installed Internet Explorer's version
 * values. It writes the code under the executable's name in the current user's
 * FEATURE_BROWSER_EMULATION key. BrowserVersionCode depends only on the key it is given, so it can
 * be checked alone.
 */
#include "app/browser_emulation.h"

#include <algorithm>

#include "app/registry.h"
#include "base/text.h"

namespace ludora {

std::uint32_t BrowserVersionCode(RegistryKey* ie) {
    if (ie == nullptr) {
        return 7000;
    }
    long v = 0;
    for (auto name : {u"svcVersion", u"svcUpdateVersion", u"Version", u"W2kVersion"}) {
        auto text = ie->ReadText(name, 256);
        if (!text) {
            continue;
        }
        std::size_t dot = text->find(u'.');
        if (dot == std::u16string::npos || dot == 0) {
            continue;
        }
        // Only the part before the first dot counts: "11.0.9600" gives 11. Text such as "9" or
        // ".5" was already skipped above.
        v = std::max<long>(v, ToInt(std::u16string_view(*text).substr(0, dot)));
    }
    if (v >= 10) {
        // Versions far beyond any real one would overflow the 32-bit value.
        return static_cast<std::uint32_t>(std::min<long>(v, 4000000) * 1000 + 1);
    }
    if (v < 8) {
        return 7000;
    }
    return static_cast<std::uint32_t>(v * 1111);
}

void ApplyBrowserEmulation(std::u16string_view executableName) {
    auto ie = OpenRegistryKey(RegistryHive::kLocalMachine,
                              u"SOFTWARE\\Microsoft\\Internet Explorer", false);
    const std::uint32_t code = BrowserVersionCode(ie.get());
    auto emulation = OpenRegistryKey(
        RegistryHive::kCurrentUser,
        u"SOFTWARE\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION",
        true);
    if (emulation != nullptr) {
        emulation->WriteDword(executableName, code);
    }
}

}  // namespace ludora
