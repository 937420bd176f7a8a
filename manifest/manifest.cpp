#include "manifest/manifest.h"

namespace velatrix::manifest {

shell::EmbeddedAssetSet embedded_assets() { return {}; }

shell::AppContext build_app_context(shell::EmbeddedAssetSet assets) {
  shell::AppContext ctx;
  ctx.assets = std::move(assets);
  return ctx;
}

}  // namespace velatrix::manifest
