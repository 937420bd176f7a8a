#pragma once
// Addresses the open-address service may hand to the system browser.

#include "manifest/links_build.h"
#include "shell/context.h"

namespace velatrix::manifest {

inline shell::OpenerScope opener_scope() {
  return shell::OpenerScope{{
      VELATRIX_KEY_REVEAL_URL_BUILD,        // the e-mail wallet provider's key export (exact)
      VELATRIX_SITE_URL_BUILD "/*",         // the exchange's site (terms, privacy)
      VELATRIX_HELP_URL_BUILD "/*",         // the exchange's help centre
      "https://discord.gg/velatrix",  // the community invite (exact)
      "https://x.com/velatrix",       // the social-network profile (exact)
  }};
}

}  // namespace velatrix::manifest
