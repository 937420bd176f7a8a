#pragma once

#include <memory>
#include <string>

#include "secret/credential_store.h"

namespace velatrix::secret {

// The Secret Service on the session bus (GNOME Keyring, KeePassXC, ...),
// through libsecret. Secrets go only to that service, never to a file of our
// own. No call ever unlocks a collection or opens a prompt: a locked
// collection fails with the store's no-access text. Every entry carries the
// schema `schema_name`, the program's identifier.
std::unique_ptr<CredentialStore> make_libsecret_store(std::string schema_name);

}  // namespace velatrix::secret
