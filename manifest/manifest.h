#pragma once
// The compiled-in application manifest and the embedded interface files.

#include "shell/context.h"

namespace velatrix::manifest {

// The interface's built files, brotli-compressed, with their script hashes
// (generated at build time from the interface's build output).
shell::EmbeddedAssetSet embedded_assets();

// Builds the manifest and packages it with the embedded files.
shell::AppContext build_app_context(shell::EmbeddedAssetSet assets);

}  // namespace velatrix::manifest
