#include "lib/vault.h"

namespace velatrix {

namespace {

using secret::CredentialEntry;
using secret::ErrorKind;
using secret::Expected;
using secret::SecretText;
using secret::Status;

using EntryPtr = std::unique_ptr<CredentialEntry>;

Expected<EntryPtr> credential_entry(const Vault& state, std::string_view name) {
  return state.store().open(kVaultService, name);
}

Status delete_credential_entry(CredentialEntry& entry) {
  Status r = entry.delete_credential();
  if (r && r->kind == ErrorKind::NoEntry) return std::nullopt;
  return r;
}

Status persist_credential(const Vault& state, std::string_view name, std::string_view value, bool remember) {
  // Not opened, the entry cannot be written or deleted either way.
  auto entry = credential_entry(state, name);
  if (!entry.ok()) return entry.error();
  if (remember) {
    Status r = entry.value()->set_password(value);
    // An entry that could not be replaced would bring the older secret back
    // at the next start, while the trader was told this one is not
    // remembered: it goes too (best effort, like forgetting).
    if (r) (void)delete_credential_entry(*entry.value());
    return r;
  }
  // An entry left in place would be loaded as remembered at the next start:
  // the trader is told, in the store's words.
  return delete_credential_entry(*entry.value());
}

std::optional<std::string> text_of(const Status& r) {
  if (!r) return std::nullopt;
  return r->text;
}

void arm(Guarded<std::optional<SecretText>>& field, std::string_view value) {
  SecretText copy(value);
  // The previous secret is wiped by its destructor inside the lock.
  field.with([&](std::optional<SecretText>& v) { v = std::move(copy); });
}

std::optional<std::string> read(const Guarded<std::optional<SecretText>>& field) {
  return field.with([](const std::optional<SecretText>& v) -> std::optional<std::string> {
    if (!v) return std::nullopt;
    return v->copy();
  });
}

bool present(const Guarded<std::optional<SecretText>>& field) {
  return field.with([](const std::optional<SecretText>& v) { return v.has_value(); });
}

void forget(Guarded<std::optional<SecretText>>& field) {
  field.with([](std::optional<SecretText>& v) { v.reset(); });
}

void set_persisted(Vault& state, bool value) {
  state.persisted.with([value](bool& p) { p = value; });
}

// The remembered secret of one entry, or nothing on any failure.
std::optional<SecretText> load(const Vault& state, std::string_view name) {
  auto entry = credential_entry(state, name);
  if (!entry.ok()) return std::nullopt;
  auto secret = entry.value()->get_password();
  if (!secret.ok()) return std::nullopt;
  return std::move(secret.value());
}

}  // namespace

std::optional<std::string> unrememberable(std::string_view secret) {
  // The credential store keeps the bytes, but reads an entry back only as a
  // valid UTF-8 text without NUL: such a secret would be lost at the next start.
  if (secret.find('\0') != std::string_view::npos) return std::string(kNulSecretRefusal);
  return std::nullopt;
}

std::optional<std::string> arm_signing_key(Vault& state, std::string_view key, bool remember) {
  arm(state.signing_key, key);
  const Status r = persist_credential(state, kSigningKeyEntry, key, remember);
  set_persisted(state, remember && !r);
  return text_of(r);
}

std::optional<std::string> arm_l2_creds(Vault& state, std::string_view creds, bool remember) {
  arm(state.l2_creds, creds);
  return text_of(persist_credential(state, kL2CredsEntry, creds, remember));
}

std::optional<std::string> get_signing_key(const Vault& state) { return read(state.signing_key); }
std::optional<std::string> get_l2_creds(const Vault& state) { return read(state.l2_creds); }
bool has_signing_key(const Vault& state) { return present(state.signing_key); }
bool has_l2_creds(const Vault& state) { return present(state.l2_creds); }

bool has_persisted_signing_key(const Vault& state) {
  return state.persisted.with([](bool p) { return p; });
}

std::optional<std::string> clear_signing_key(Vault& state) {
  forget(state.signing_key);
  forget(state.l2_creds);
  set_persisted(state, false);
  for (std::string_view name : {kSigningKeyEntry, kL2CredsEntry}) {
    auto entry = credential_entry(state, name);
    if (!entry.ok()) continue;
    if (Status r = delete_credential_entry(*entry.value())) return r->text;
  }
  return std::nullopt;
}

void load_remembered_entries(Vault& state) {
  if (auto key = load(state, kSigningKeyEntry)) {
    state.signing_key.with([&](std::optional<SecretText>& v) { v = std::move(*key); });
    set_persisted(state, true);
  }
  if (auto creds = load(state, kL2CredsEntry)) {
    state.l2_creds.with([&](std::optional<SecretText>& v) { v = std::move(*creds); });
  }
}

}  // namespace velatrix
