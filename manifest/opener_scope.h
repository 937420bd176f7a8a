#pragma once
// Addresses the open-address service may hand to the system browser.

#include "config/endpoints_build.h"
#include "manifest/links_build.h"
#include "shell/context.h"

namespace velatrix::manifest {

inline shell::OpenerScope opener_scope() {
  return shell::OpenerScope{{
      VELATRIX_KEY_REVEAL_URL_BUILD,  // the e-mail wallet provider's key export (exact)
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): the origin and "/*" are one pattern
      VELATRIX_SITE_URL_BUILD "/*",  // the exchange's site (terms, privacy)
      VELATRIX_HELP_URL_BUILD "/*",  // the exchange's help centre
      VELATRIX_COMMUNITY_URL_BUILD,  // the community invite (exact)
      VELATRIX_SOCIAL_URL_BUILD,     // the social-network profile (exact)
  }};
}

}  // namespace velatrix::manifest
