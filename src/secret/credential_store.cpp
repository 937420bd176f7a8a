/*
 * Applies the common limits before a platform backend is called. Public calls check their
 * arguments, then forward to the *_impl overrides, so those see only names and secrets within
 * bounds. Sizes are counted in UTF-16 units, although the texts are UTF-8.
 */
#include "secret/credential_store.h"

namespace velatrix::secret {

namespace {

Status check_secret_size(std::string_view secret) {
  // Each unit takes two bytes: 1280 units make 2560 bytes and pass, 1281 are refused.
  if (utf16_length(secret) * 2 > kMaxSecretUtf16Bytes) {
    return StoreError::too_long(kSecretFieldName, kMaxSecretUtf16Bytes);
  }
  return std::nullopt;
}

}  // namespace

std::size_t utf16_length(std::string_view utf8) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t len = 1;
    if (lead >= 0xF0 && lead <= 0xF4) {
      len = 4;
    } else if (lead >= 0xE0) {
      len = lead <= 0xEF ? 3 : 1;
    } else if (lead >= 0xC2) {
      len = 2;
    }
    bool well_formed = len > 1 && i + len <= utf8.size();
    for (std::size_t k = 1; well_formed && k < len; ++k) {
      well_formed = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
    }
    // A broken sequence advances by one byte and counts one unit, so F0 9F cut short gives 2.
    if (!well_formed) len = 1;
    // Four-byte sequences lie beyond U+FFFF and need a surrogate pair.
    units += len == 4 ? 2 : 1;
    i += len;
  }
  return units;
}

Expected<SecretText> CredentialEntry::get_password() { return get_password_impl(); }

Status CredentialEntry::set_password(std::string_view secret) {
  if (auto too_long = check_secret_size(secret)) return too_long;
  return set_password_impl(secret);
}

Status CredentialEntry::delete_credential() { return delete_credential_impl(); }

Expected<std::unique_ptr<CredentialEntry>> CredentialStore::open(std::string_view service, std::string_view user) {
  if (service.empty()) return StoreError::invalid("service", "cannot be empty");
  if (user.empty()) return StoreError::invalid("user", "cannot be empty");
  if (utf16_length(user) > kMaxUserLength) return StoreError::too_long("user", kMaxUserLength);
  // The target name is "{user}.{service}".
  if (utf16_length(user) + 1 + utf16_length(service) > kMaxTargetLength) {
    // The 1 is the dot: a user of 513 units leaves room for a service of 32253.
    return StoreError::too_long("target", kMaxTargetLength);
  }
  return open_impl(service, user);
}

}  // namespace velatrix::secret
