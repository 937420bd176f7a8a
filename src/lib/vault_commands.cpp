// The eight vault commands. Until the vault lands, each answers that it is
// not built yet.
#include "lib/commands.h"

namespace velatrix::commands {

Answer arm_signing_key(Vault*, std::string, bool) { return not_built("arm_signing_key"); }
Answer arm_l2_creds(Vault*, std::string, bool) { return not_built("arm_l2_creds"); }
Answer get_signing_key(Vault*) { return not_built("get_signing_key"); }
Answer get_l2_creds(Vault*) { return not_built("get_l2_creds"); }
Answer has_signing_key(Vault*) { return not_built("has_signing_key"); }
Answer has_l2_creds(Vault*) { return not_built("has_l2_creds"); }
Answer has_persisted_signing_key(Vault*) { return not_built("has_persisted_signing_key"); }
Answer clear_signing_key(Vault*) { return not_built("clear_signing_key"); }

}  // namespace velatrix::commands
