#pragma once
// The updater's settings: the feed on the vendor's server (a build setting,
// the same one the interface's API base comes from) and the public key that
// packages must be signed with (minisign; the private half is kept outside
// the program).

#include "config/endpoints_build.h"
#include "shell/context.h"

namespace velatrix::manifest {

inline shell::UpdaterSettings updater_settings() {
  return shell::UpdaterSettings{
      {VELATRIX_VENDOR_URL_BUILD "/updates/latest.json"},
      "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRjQ4MEYyNDcwNjBDREY4QwpSV1NNM3d3R1IvS0E5UC9kWmNINk5p"
      "cjJGNzlzRXBKZ0syTzQ0bmVLMnRuUGhYVVQyS3pVanM5Qwo=",
      "passive",
  };
}

}  // namespace velatrix::manifest
