/*
 * Builds a throwaway certificate authority with OpenSSL. The constructor makes a P-256 key and a
 * self-signed CA certificate. Issue makes a fresh key and a leaf certificate for one address,
 * signed by that CA. SharedTestCa keeps one CA for the process, writes its certificate to a
 * temporary PEM file and points SSL_CERT_FILE at it. Clients using OpenSSL's default verify paths
 * then trust it.
 */
#include "net/test_ca.h"

#include <arpa/inet.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace ludora::test {

namespace {

KeyPtr MakeKey() {
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key) {
        throw std::runtime_error("key generation failed");
    }
    return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext == nullptr) {
        throw std::runtime_error("bad certificate extension");
    }
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

CertPtr MakeCert(EVP_PKEY* key, const std::string& common_name, X509* issuer) {
    static std::atomic<long> serial{1};
    CertPtr cert(X509_new());
    // Version value 2 means an X.509 v3 certificate, which the extensions require.
    X509_set_version(cert.get(), 2);
    // Serials mix a per-process counter with the process id, so certificates from separate test
    // processes differ. For pid 1234, the first call gives 1 + 315904 = 315905.
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++ + (getpid() << 8));
    // Valid from an hour ago to seven days ahead, so small clock differences do not make it not
    // yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1,
                               0);
    // With no issuer the certificate names itself as issuer, making it self-signed.
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    return cert;
}

}  // namespace

TestCa::TestCa(const std::string& name) : m_key(MakeKey()) {
    m_cert = MakeCert(m_key.get(), name, nullptr);
    AddExtension(m_cert.get(), m_cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(m_cert.get(), m_cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(m_cert.get(), m_cert.get(), NID_subject_key_identifier, "hash");
    X509_sign(m_cert.get(), m_key.get(), EVP_sha256());
}

ServerIdentity TestCa::Issue(const std::string& address) const {
    ServerIdentity id;
    id.key = MakeKey();
    id.cert = MakeCert(id.key.get(), address, m_cert.get());
    unsigned char probe[16];
    // The probe buffer holds 16 bytes, room for an IPv6 address; the address decides whether the
    // subject alternative name is an IP or a DNS entry.
    bool is_ip = inet_pton(AF_INET, address.c_str(), probe) == 1 ||
                 inet_pton(AF_INET6, address.c_str(), probe) == 1;
    std::string san = (is_ip ? "IP:" : "DNS:") + address;
    AddExtension(id.cert.get(), m_cert.get(), NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(id.cert.get(), m_cert.get(), NID_subject_alt_name, san.c_str());
    AddExtension(id.cert.get(), m_cert.get(), NID_ext_key_usage, "serverAuth");
    // This takes the key identifier from the CA's certificate, which the constructor gave one with
    // NID_subject_key_identifier.
    AddExtension(id.cert.get(), m_cert.get(), NID_authority_key_identifier, "keyid:always");
    X509_sign(id.cert.get(), m_key.get(), EVP_sha256());
    return id;
}

void TestCa::WritePem(const std::filesystem::path& file) const {
    FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr || PEM_write_X509(out, m_cert.get()) != 1) {
        throw std::runtime_error("cannot write the CA certificate");
    }
    std::fclose(out);
}

const TestCa& SharedTestCa() {
    struct Holder {
        TestCa ca;
        std::filesystem::path file;
        Holder() {
            char pattern[] = "/tmp/ludora-test-ca-XXXXXX";
            int fd = mkstemp(pattern);
            if (fd < 0) {
                throw std::runtime_error("mkstemp failed");
            }
            close(fd);
            file = pattern;
            ca.WritePem(file);
            setenv("SSL_CERT_FILE", file.c_str(), 1);
        }
        ~Holder() {
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
        }
    };
    // Built once, on first call; its destructor at exit deletes the PEM file.
    static Holder holder;
    return holder.ca;
}

}  // namespace ludora::test
