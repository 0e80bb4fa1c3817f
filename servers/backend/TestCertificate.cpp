/*
 * Builds a throwaway P-256 key and a certificate signed with that same key, and returns both as
 * PEM text. The steps fill in the certificate first and sign it last, because the signature covers
 * all fields and extensions set before it.
 */
#include "servers/backend/TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace vh::servers {

namespace {
std::string Drain(BIO* bio) {
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    // Copied before BIO_free, since `data` points into the BIO's own buffer.
    std::string out(data, static_cast<size_t>(n));
    BIO_free(bio);
    return out;
}
}  // namespace

TestCertificate TestCertificate::SelfSigned(const std::string& commonName) {
    TestCertificate out;
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert) return out;
    // The encoded value 2 means X.509 v3, which extensions require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Starting an hour back tolerates a peer whose clock runs slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // TLS clients match an IP address against this entry, so `commonName` must be an IP literal.
    std::string san = "IP:" + commonName;
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, san.c_str()},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                              std::pair{NID_key_usage, "critical,keyCertSign,digitalSignature"}}) {
        if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value)) {
            // X509_add_ext stores a copy, so `ext` is still ours to free.
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
    }
    X509_sign(cert, key, EVP_sha256());
    BIO* c = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(c, cert);
    out.certPem = Drain(c);
    BIO* k = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    out.keyPem = Drain(k);
    X509_free(cert);
    EVP_PKEY_free(key);
    return out;
}

}  // namespace vh::servers
