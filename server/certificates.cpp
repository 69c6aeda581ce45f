/*
 * Keeps a private certificate authority and a server certificate as PEM files in one folder,
 * making them when needed. EnsureCertificates reads the CA key and certificate. If either cannot
 * be read, it makes and writes a new self-signed P-256 CA. It reuses the server key and
 * certificate only if the CA is unchanged and the recorded host matches the address; otherwise it
 * makes a fresh key, builds its certificate with MakeCert and AddExtension, and signs it with the
 * CA key. The unique_ptr deleters free every OpenSSL object and close every file on each return
 * path.
 */
#include "server/certificates.h"

#include <arpa/inet.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace ludora::demo {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* x) const { X509_free(x); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Null when the file cannot be opened or holds no readable PEM private key; no passphrase callback
// is given.
KeyPtr ReadKey(const std::string& path) {
    FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return nullptr;
    return KeyPtr(PEM_read_PrivateKey(f.get(), nullptr, nullptr, nullptr));
}

CertPtr ReadCert(const std::string& path) {
    FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return nullptr;
    return CertPtr(PEM_read_X509(f.get(), nullptr, nullptr, nullptr));
}

bool WriteKey(const std::string& path, EVP_PKEY* key) {
    FilePtr f(std::fopen(path.c_str(), "wb"));
    if (!f)
        return false;
    // The file is narrowed to owner-only access before any key bytes are written into it.
    chmod(path.c_str(), 0600);
    return PEM_write_PrivateKey(f.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
}

bool WriteCert(const std::string& path, X509* cert) {
    FilePtr f(std::fopen(path.c_str(), "wb"));
    return f && PEM_write_X509(f.get(), cert) == 1;
}

// The context names both issuer and subject so that values such as "hash" and "keyid" can be
// worked out from their keys; X509_add_ext stores its own copy, so the built extension is freed
// either way.
bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext)
        return false;
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// Builds an unsigned certificate; the caller adds extensions and signs it afterwards, since
// signing must come last. With no issuer, the issuer name is the certificate's own subject, which
// makes it self-issued.
CertPtr MakeCert(const std::string& commonName, EVP_PKEY* key, X509* issuer, long days) {
    CertPtr cert(X509_new());
    if (!cert)
        return nullptr;
    // Version value 2 means an X.509 v3 certificate, which extensions need.
    X509_set_version(cert.get(), 2);
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the 64-bit serial a positive integer.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Valid from one day back, so a client whose clock runs a little behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -86400);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 86400);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Ludora Demo"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    return cert;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

bool EnsureCertificates(const std::string& folder, const std::string& address,
                        CertificateFiles& files, std::string& error) {
    files.caPath = folder + "/ca.pem";
    files.certPath = folder + "/server.pem";
    files.keyPath = folder + "/server-key.pem";
    std::string caKeyPath = folder + "/ca-key.pem";
    std::string hostPath = folder + "/server.host";

    KeyPtr caKey = ReadKey(caKeyPath);
    CertPtr ca = ReadCert(files.caPath);
    bool newCa = false;
    // If either part is unreadable, a new CA is made: the old key and certificate are overwritten,
    // and newCa forces a new server certificate signed by the new CA.
    if (!caKey || !ca) {
        caKey.reset(EVP_EC_gen("P-256"));
        if (!caKey) {
            error = "cannot make the CA key";
            return false;
        }
        ca = MakeCert("Ludora Demo CA", caKey.get(), nullptr, 3650);
        if (!ca || !AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE") ||
            !AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
            !AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash") ||
            X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0) {
            error = "cannot make the CA certificate";
            return false;
        }
        if (!WriteKey(caKeyPath, caKey.get()) || !WriteCert(files.caPath, ca.get())) {
            error = "cannot write the CA into " + folder;
            return false;
        }
        newCa = true;
    }

    // Reuse needs the stored host text to equal `address` byte for byte; a changed address, or an
    // unreadable server key or certificate, leads to a new pair.
    if (!newCa && ReadText(hostPath) == address && ReadKey(files.keyPath) &&
        ReadCert(files.certPath)) {
        return true;
    }
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key) {
        error = "cannot make the server key";
        return false;
    }
    CertPtr cert = MakeCert(address, key.get(), ca.get(), 825);
    unsigned char ip[16];
    bool isIp = inet_pton(AF_INET, address.c_str(), ip) == 1;
    std::string names = std::string(isIp ? "IP:" : "DNS:") + address + ",DNS:localhost";
    if (!cert || !AddExtension(cert.get(), ca.get(), NID_basic_constraints, "CA:FALSE") ||
        !AddExtension(cert.get(), ca.get(), NID_key_usage, "critical,digitalSignature") ||
        !AddExtension(cert.get(), ca.get(), NID_ext_key_usage, "serverAuth") ||
        !AddExtension(cert.get(), ca.get(), NID_subject_alt_name, names) ||
        !AddExtension(cert.get(), ca.get(), NID_authority_key_identifier, "keyid") ||
        X509_sign(cert.get(), caKey.get(), EVP_sha256()) == 0) {
        error = "cannot make the server certificate";
        return false;
    }
    if (!WriteKey(files.keyPath, key.get()) || !WriteCert(files.certPath, cert.get())) {
        error = "cannot write the server certificate into " + folder;
        return false;
    }
    // The host stamp is written only after the key and certificate, so the reuse check can pass
    // only once both are on disk.
    std::ofstream(hostPath) << address;
    return true;
}

}  // namespace ludora::demo
