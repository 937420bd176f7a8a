#pragma once

#include <filesystem>
#include <string>

namespace velatrix::test_support {

// A throw-away CA and a server certificate for 127.0.0.1 signed by it, made
// fresh for each test process. The CA is also written to a file so clients
// can be pointed at it (SSL_CERT_FILE or their own CA setting).
class TestCertificates {
 public:
  TestCertificates();
  ~TestCertificates();
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  const std::string& ca_pem() const { return ca_pem_; }
  const std::string& server_pem() const { return server_pem_; }
  const std::string& key_pem() const { return key_pem_; }
  const std::filesystem::path& ca_file() const { return ca_file_; }

  // The process-wide instance; also sets SSL_CERT_FILE to its CA file.
  static const TestCertificates& for_process();

 private:
  std::string ca_pem_;
  std::string server_pem_;
  std::string key_pem_;
  std::filesystem::path ca_file_;
};

}  // namespace velatrix::test_support
