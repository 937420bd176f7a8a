#pragma once
// The shell services granted to a window, from the manifest's capabilities.

#include <optional>
#include <string_view>

#include "shell/context.h"

namespace velatrix::shell {

// The service a "shell:" call name stands for, if any.
std::optional<Service> service_named(std::string_view name);

// A label pattern is an exact label, or a prefix followed by "*".
bool label_matches(std::string_view pattern, std::string_view label);

bool is_granted(const AppManifest& manifest, std::string_view label, Service service);

}  // namespace velatrix::shell
