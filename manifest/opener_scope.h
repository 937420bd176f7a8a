#pragma once
// Addresses the open-address service may hand to the system browser.

#include "config/endpoints_build.h"
#include "shell/context.h"

namespace velatrix::manifest {

inline shell::OpenerScope opener_scope() {
  return shell::OpenerScope{{
      "https://reveal.magic.link/*",  // the e-mail wallet provider's key export
      "https://polymarket.com/*",     // the exchange's site (terms, privacy)
      "https://help.polymarket.com/*",  // the exchange's help centre
      VELATRIX_COMMUNITY_URL_BUILD,   // the community invite (exact)
      VELATRIX_SOCIAL_URL_BUILD,      // the social-network profile (exact)
  }};
}

}  // namespace velatrix::manifest
