// A certificate authority made at test time: it issues server certificates for loopback
// addresses and writes its own certificate where SSL_CERT_FILE can point.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <memory>
#include <string>

namespace ludora::test {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
    void operator()(X509* cert) const { X509_free(cert); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using CertPtr = std::unique_ptr<X509, CertDeleter>;

struct ServerIdentity {
    CertPtr cert;
    KeyPtr key;
};

class TestCa {
public:
    // `name` goes into the subject, so two authorities are told apart.
    explicit TestCa(const std::string& name = "Ludora Test CA");

    // A server certificate for `address` (an IP address or a host name).
    ServerIdentity Issue(const std::string& address) const;

    // Writes the authority's certificate as PEM.
    void WritePem(const std::filesystem::path& file) const;

private:
    KeyPtr m_key;
    CertPtr m_cert;
};

// The one authority the tests' servers use, its PEM written to a temporary file and named by
// SSL_CERT_FILE for the whole test process.
const TestCa& SharedTestCa();

}  // namespace ludora::test
