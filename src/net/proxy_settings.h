// How the program reaches the network: the proxy record every new HTTP task takes its mode
// and proxy text from. Stored in p.cnf (see proxy_record.h).
#pragma once

#include <cstdint>
#include <string>

namespace ludora {

enum ProxyMode : std::int32_t {
    kProxyNone = 0,    // direct connection
    kProxySystem = 1,  // the user's proxy configuration (here: the proxy environment)
    kProxyList = 2,    // a proxy from the operator's proxy list
    kProxyUser = 3,    // a proxy the user typed
};

struct ProxySettings {
    // Kept as the raw 32-bit value of the record: a damaged record may hold any number, and
    // the HTTP engine refuses to start with a mode it does not know.
    std::int32_t mode = kProxyNone;
    // For modes 2 and 3: host, ":" and port. At most 767 code units fit the record.
    std::u16string text;

    bool operator==(const ProxySettings&) const = default;
};

}  // namespace ludora
