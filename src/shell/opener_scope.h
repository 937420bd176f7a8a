#pragma once
// Which addresses the open-address service may hand to the system browser.

#include <string_view>

#include "shell/context.h"

namespace velatrix::shell {

// Matches on the parsed address, never as a text prefix: a pattern
// "<scheme>://<host>[/<path>]/*" allows that scheme, exactly that host and
// port, no user part, and any path below the pattern's; any other pattern
// allows only the same address.
bool opener_allows(const OpenerScope& scope, std::string_view url);

}  // namespace velatrix::shell
