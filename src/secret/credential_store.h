#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "secret/expected.h"
#include "secret/secret_text.h"

namespace velatrix::secret {

// One credential of the platform's store, found by service and user. Opening
// reads nothing; each call goes to the store. The public calls enforce the
// platform's limits and forward to the backend's *_impl overrides.
class CredentialEntry {
 public:
  virtual ~CredentialEntry() = default;
  CredentialEntry(const CredentialEntry&) = delete;
  CredentialEntry& operator=(const CredentialEntry&) = delete;

  Expected<SecretText> get_password();
  Status set_password(std::string_view secret);
  // A missing credential is reported as ErrorKind::NoEntry.
  Status delete_credential();

 protected:
  CredentialEntry() = default;
  virtual Expected<SecretText> get_password_impl() = 0;
  virtual Status set_password_impl(std::string_view secret) = 0;
  virtual Status delete_credential_impl() = 0;
};

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  Expected<std::unique_ptr<CredentialEntry>> open(std::string_view service, std::string_view user);

 protected:
  virtual Expected<std::unique_ptr<CredentialEntry>> open_impl(std::string_view service, std::string_view user) = 0;
};

// Limits of the platform the entries were first written for; every backend
// applies them so the same texts arise at the same sizes everywhere.
inline constexpr std::size_t kMaxUserLength = 513;
inline constexpr std::size_t kMaxTargetLength = 32767;
inline constexpr std::size_t kMaxSecretUtf16Bytes = 2560;
inline constexpr std::string_view kSecretFieldName = "password encoded as UTF-16";

// Number of UTF-16 code units of a UTF-8 text (a byte that starts no valid
// sequence counts as one unit, as its replacement character would).
std::size_t utf16_length(std::string_view utf8);

}  // namespace velatrix::secret
