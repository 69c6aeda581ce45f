// The demo service's own certificate authority and server certificate, made at first start.
#pragma once

#include <string>

namespace ludora::demo {

struct CertificateFiles {
    std::string caPath;    // give this to clients (SSL_CERT_FILE)
    std::string certPath;  // server certificate, signed by the CA
    std::string keyPath;   // server key
};

// Reuses the CA in `folder` or makes one, and makes a server certificate for `address`
// (its IP address, "localhost" and `address` as a name) unless one for it is already there.
bool EnsureCertificates(const std::string& folder, const std::string& address,
                        CertificateFiles& files, std::string& error);

}  // namespace ludora::demo
