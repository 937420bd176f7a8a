#pragma once
// The application's files, served on its custom scheme.

#include <webkit2/webkit2.h>

#include "shell/context.h"

namespace velatrix::shell::gtk {

// Registers the scheme as secure and CORS-enabled and answers it from
// `context`'s embedded files; `context` must outlive `web_context`.
void register_app_scheme(WebKitWebContext* web_context, const AppContext& context);

}  // namespace velatrix::shell::gtk
