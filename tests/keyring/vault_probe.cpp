// A second process of the vault against the real credential store, so a test
// can show what one run leaves for the next. Prints only flags and the arm
// command's reply, never a secret.
//
//   vault_probe load <expected key>   start-up load, then what is armed
//   vault_probe arm <key>             arm with remember, then the reply
//   vault_probe undumpable -          the memory-dump guard, then its effect

#include <sys/prctl.h>
#include <sys/resource.h>

#include <iostream>
#include <string>

#include "lib/vault.h"
#include "secret/dump_guard.h"
#include "secret/libsecret/libsecret_store.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vault_probe load|arm <key>\n";
    return 2;
  }
  const std::string command = argv[1];
  const std::string key = argv[2];
  if (command == "undumpable") {
    const bool ok = velatrix::secret::forbid_memory_dumps();
    rlimit core{};
    getrlimit(RLIMIT_CORE, &core);
    std::cout << "ok=" << ok << "\n"
              << "dumpable=" << prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) << "\n"
              << "core_limit=" << core.rlim_cur << "/" << core.rlim_max << "\n";
    return 0;
  }
  velatrix::Vault vault(velatrix::secret::make_libsecret_store(std::string(velatrix::kVaultService)));

  if (command == "load") {
    velatrix::load_remembered_entries(vault);
  } else if (command == "arm") {
    const auto reply = velatrix::arm_signing_key(vault, key, true);
    std::cout << "reply=" << (reply ? *reply : "null") << "\n";
  } else {
    std::cerr << "unknown command " << command << "\n";
    return 2;
  }
  std::cout << "has_signing_key=" << velatrix::has_signing_key(vault) << "\n"
            << "key_matches=" << (velatrix::get_signing_key(vault) == key) << "\n"
            << "persisted=" << velatrix::has_persisted_signing_key(vault) << "\n"
            << "has_l2_creds=" << velatrix::has_l2_creds(vault) << "\n";
  return 0;
}
