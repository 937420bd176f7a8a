#pragma once
// Addresses the open-address service may hand to the system browser.

#include "shell/context.h"

namespace velatrix::manifest {

inline shell::OpenerScope opener_scope() {
  return shell::OpenerScope{{
      "https://reveal.magic.link/*",  // the e-mail wallet provider's key export
      "https://polymarket.com/*",     // the exchange's site (terms, privacy)
      "https://help.polymarket.com/*",  // the exchange's help centre
      "https://discord.gg/velatrix",  // the community invite (exact)
      "https://x.com/velatrix",       // the social-network profile (exact)
  }};
}

}  // namespace velatrix::manifest
