#include "test_certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace velatrix::test_support {
namespace {

// Turns an OpenSSL free function into a stateless deleter, so each handle is released even when
// require() throws.
template <typename T, void (*F)(T*)>
struct Deleter {
  void operator()(T* p) const { F(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificates: ") + what);
}

Key new_key() {
  Key key(EVP_EC_gen("P-256"));
  require(key != nullptr, "EVP_EC_gen");
  return key;
}

// Must run before signing, as the signature covers the extensions. The context supplies the
// subject's public key for "hash" and the issuer's key identifier for "keyid".
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  require(ext != nullptr, "X509V3_EXT_conf_nid");
  // Adds a copy, so the original is still ours to free.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// Leaves issuer, extensions and signature to the caller.
Cert new_cert(EVP_PKEY* key, const char* common_name) {
  Cert cert(X509_new());
  // Versions count from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(cert.get(), 2);
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  // Clears the top bit, so 0x9C becomes 0x1C and the serial stays a positive number within 16
  // bytes.
  serial[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
  BN_free(bn);
  // Valid from one hour ago, which tolerates a clock slightly behind, until 48 hours from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2L * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  return cert;
}

template <typename Writer>
std::string pem(Writer writer) {
  Bio bio(BIO_new(BIO_s_mem()));
  writer(bio.get());
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &data);
  // The memory belongs to the BIO, so it is copied before the BIO is freed.
  return std::string(data, n);
}

std::string pem_of_cert(X509* cert) {
  return pem([cert](BIO* bio) { PEM_write_bio_X509(bio, cert); });
}

std::string pem_of_key(EVP_PKEY* key) {
  return pem([key](BIO* bio) { PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); });
}

}  // namespace

TestCertificates::TestCertificates() {
  Key ca_key = new_key();
  Cert ca = new_cert(ca_key.get(), "velatrix test CA");
  // Issuer equal to subject makes this a self-signed root.
  X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
  add_extension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
  add_extension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  // The server's authority key identifier below is taken from this one, so the CA needs it first.
  add_extension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
  require(X509_sign(ca.get(), ca_key.get(), EVP_sha256()) > 0, "signing the CA");

  Key key = new_key();
  Cert server = new_cert(key.get(), "127.0.0.1");
  X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
  add_extension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
  add_extension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
  add_extension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
  // Clients that connect by address match it against an IP entry here, not a DNS one.
  add_extension(server.get(), ca.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  add_extension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
  require(X509_sign(server.get(), ca_key.get(), EVP_sha256()) > 0, "signing the server");

  ca_pem_ = pem_of_cert(ca.get());
  server_pem_ = pem_of_cert(server.get());
  key_pem_ = pem_of_key(key.get());

  // Process id and object address keep the names of instances alive at the same time apart.
  ca_file_ = std::filesystem::temp_directory_path() / ("velatrix-test-ca-" + std::to_string(::getpid()) + "-" +
                                                       std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".pem");
  // The temporary stream closes at the end of this statement, so the file is flushed before anyone
  // opens it.
  std::ofstream(ca_file_) << ca_pem_;
}

TestCertificates::~TestCertificates() {
  std::error_code ignored;
  // The error_code overload reports a failed removal without throwing from the destructor.
  std::filesystem::remove(ca_file_, ignored);
}

const TestCertificates& TestCertificates::for_process() {
  static const TestCertificates certificates;
  // The static initializer sets the variable once, even with concurrent callers, and replaces an
  // existing value. It affects only TLS contexts that load the default trust paths afterwards.
  static const bool set = [] {
    ::setenv("SSL_CERT_FILE", certificates.ca_file().c_str(), 1);
    return true;
  }();
  (void)set;
  return certificates;
}

}  // namespace velatrix::test_support
