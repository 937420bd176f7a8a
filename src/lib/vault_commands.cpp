// The eight vault commands: the router's answer forms around the vault's
// bodies (lib/vault.h).
#include <sodium.h>

#include "lib/commands.h"
#include "lib/vault.h"

namespace velatrix::commands {

namespace {

// The command's own copy of a secret argument is wiped once the vault holds
// its copy.
void wipe(std::string& s) {
  sodium_memzero(s.data(), s.capacity());
  s.clear();
}

Answer text_or_null(const std::optional<std::string>& text) {
  return Answer::reply(text ? nlohmann::json(*text) : nlohmann::json(nullptr));
}

}  // namespace

Answer arm_signing_key(Vault* state, std::string key, bool remember) {
  if (auto refusal = remember ? unrememberable(key) : std::nullopt) {
    wipe(key);
    return Answer::refuse(std::move(*refusal));
  }
  auto reply = velatrix::arm_signing_key(*state, key, remember);
  wipe(key);
  return text_or_null(reply);
}

Answer arm_l2_creds(Vault* state, std::string creds, bool remember) {
  if (auto refusal = remember ? unrememberable(creds) : std::nullopt) {
    wipe(creds);
    return Answer::refuse(std::move(*refusal));
  }
  auto reply = velatrix::arm_l2_creds(*state, creds, remember);
  wipe(creds);
  return text_or_null(reply);
}

Answer get_signing_key(Vault* state) { return text_or_null(velatrix::get_signing_key(*state)); }
Answer get_l2_creds(Vault* state) { return text_or_null(velatrix::get_l2_creds(*state)); }
Answer has_signing_key(Vault* state) { return Answer::reply(velatrix::has_signing_key(*state)); }
Answer has_l2_creds(Vault* state) { return Answer::reply(velatrix::has_l2_creds(*state)); }
Answer has_persisted_signing_key(Vault* state) { return Answer::reply(velatrix::has_persisted_signing_key(*state)); }

Answer clear_signing_key(Vault* state) {
  if (auto refusal = velatrix::clear_signing_key(*state)) return Answer::refuse(std::move(*refusal));
  return Answer::reply(nullptr);
}

}  // namespace velatrix::commands
