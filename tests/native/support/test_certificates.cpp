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

template <typename T, void (*F)(T*)>
struct Liberar {
  void operator()(T* p) const { F(p); }
};
using Chave = std::unique_ptr<EVP_PKEY, Liberar<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Liberar<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Liberar<BIO, BIO_free_all>>;

void exigir(bool ok, const char* o_que) {
  if (!ok) throw std::runtime_error(std::string("test certificates: ") + o_que);
}

Chave nova_chave() {
  Chave chave(EVP_EC_gen("P-256"));
  exigir(chave != nullptr, "EVP_EC_gen");
  return chave;
}

void extensao(X509* cert, X509* emissor, int nid, const char* valor) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, emissor, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
  exigir(ext != nullptr, "X509V3_EXT_conf_nid");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

Cert novo_cert(EVP_PKEY* chave, const char* nome_comum) {
  Cert cert(X509_new());
  X509_set_version(cert.get(), 2);
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  serial[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
  BN_free(bn);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2L * 24 * 3600);
  X509_set_pubkey(cert.get(), chave);
  X509_NAME* nome = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(nome_comum), -1, -1, 0);
  return cert;
}

template <typename Escrever>
std::string pem(Escrever escrever) {
  Bio bio(BIO_new(BIO_s_mem()));
  escrever(bio.get());
  char* dados = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &dados);
  return std::string(dados, n);
}

std::string pem_do_cert(X509* cert) {
  return pem([cert](BIO* bio) { PEM_write_bio_X509(bio, cert); });
}

std::string pem_da_chave(EVP_PKEY* chave) {
  return pem([chave](BIO* bio) { PEM_write_bio_PrivateKey(bio, chave, nullptr, nullptr, 0, nullptr, nullptr); });
}

}  // namespace

TestCertificates::TestCertificates() {
  Chave chave_ca = nova_chave();
  Cert ca = novo_cert(chave_ca.get(), "velatrix test CA");
  X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
  extensao(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
  extensao(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  extensao(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
  exigir(X509_sign(ca.get(), chave_ca.get(), EVP_sha256()) > 0, "assinar a CA");

  Chave chave = nova_chave();
  Cert servidor = novo_cert(chave.get(), "127.0.0.1");
  X509_set_issuer_name(servidor.get(), X509_get_subject_name(ca.get()));
  extensao(servidor.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
  extensao(servidor.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
  extensao(servidor.get(), ca.get(), NID_ext_key_usage, "serverAuth");
  extensao(servidor.get(), ca.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  extensao(servidor.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
  exigir(X509_sign(servidor.get(), chave_ca.get(), EVP_sha256()) > 0, "assinar o servidor");

  ca_pem_ = pem_do_cert(ca.get());
  servidor_pem_ = pem_do_cert(servidor.get());
  chave_pem_ = pem_da_chave(chave.get());

  arquivo_ca_ =
      std::filesystem::temp_directory_path() / ("velatrix-test-ca-" + std::to_string(::getpid()) + "-" +
                                                std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".pem");
  std::ofstream(arquivo_ca_) << ca_pem_;
}

TestCertificates::~TestCertificates() {
  std::error_code ignorado;
  std::filesystem::remove(arquivo_ca_, ignorado);
}

const TestCertificates& TestCertificates::for_process() {
  static const TestCertificates certificados;
  static const bool definido = [] {
    ::setenv("SSL_CERT_FILE", certificados.ca_file().c_str(), 1);
    return true;
  }();
  (void)definido;
  return certificados;
}

}  // namespace velatrix::test_support
