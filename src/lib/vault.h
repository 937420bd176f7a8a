#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "config/application.h"
#include "secret/credential_store.h"
#include "secret/secret_text.h"

namespace velatrix {

// One field behind its own lock. `with` holds the lock only for the call, so
// no two fields are ever locked at once and no lock is held across a call to
// the credential store.
template <class T>
class Guarded {
 public:
  template <class F>
  decltype(auto) with(F&& f) {
    std::lock_guard lock(mutex_);
    return f(value_);
  }
  template <class F>
  decltype(auto) with(F&& f) const {
    std::lock_guard lock(mutex_);
    return f(static_cast<const T&>(value_));
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

// The signing key and the trading-API credentials of this process, and
// whether the key in memory is remembered in the credential store.
class Vault {
 public:
  explicit Vault(std::unique_ptr<secret::CredentialStore> store) : store_(std::move(store)) {}
  Vault(const Vault&) = delete;
  Vault& operator=(const Vault&) = delete;

  Guarded<std::optional<secret::SecretText>> signing_key;
  Guarded<std::optional<secret::SecretText>> l2_creds;  // the interface's JSON text, opaque here
  Guarded<bool> persisted;

  secret::CredentialStore& store() const { return *store_; }

 private:
  std::unique_ptr<secret::CredentialStore> store_;
};

// The credential-store entries and the service they belong to.
inline constexpr std::string_view kVaultService = config::kApplicationId;
inline constexpr std::string_view kSigningKeyEntry = "signing-key";
inline constexpr std::string_view kL2CredsEntry = "l2-creds";

// The refusal for a secret the store could not give back as it was armed
// (one holding NUL), asked to be remembered; the arm commands refuse it
// before anything changes.
inline constexpr std::string_view kNulSecretRefusal = "a secret containing a NUL character cannot be remembered";
std::optional<std::string> unrememberable(std::string_view secret);

// Command bodies. An arm command always arms in memory and returns the
// store's error text when remembering or forgetting failed (a reply, not a
// refusal); clear_signing_key returns the text to refuse with.
std::optional<std::string> arm_signing_key(Vault& state, std::string_view key, bool remember);
std::optional<std::string> arm_l2_creds(Vault& state, std::string_view creds, bool remember);
std::optional<std::string> get_signing_key(const Vault& state);
std::optional<std::string> get_l2_creds(const Vault& state);
bool has_signing_key(const Vault& state);
bool has_l2_creds(const Vault& state);
bool has_persisted_signing_key(const Vault& state);
std::optional<std::string> clear_signing_key(Vault& state);

// Start-up: arms what the store remembers; any failure is skipped silently.
void load_remembered_entries(Vault& state);

}  // namespace velatrix
