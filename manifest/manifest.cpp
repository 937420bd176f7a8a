#include "manifest/manifest.h"

#include <array>
#include <cstdint>
#include <string>

#include "config/application.h"

#include "config/endpoints.h"
#include "manifest/opener_scope.h"
#include "manifest/updater_settings.h"

namespace velatrix::manifest {
namespace {

using shell::Service;

// Scripts come only from the application's origin and the hashed inline
// script (the hashes are added when a page is served); everything else as
// the interface needs it: any HTTPS/WSS host, images and fonts from HTTPS.
constexpr const char* kPolicy =
    "default-src 'self' 'unsafe-inline' 'unsafe-eval' data: blob: https: http: wss: ws:; "
    "connect-src 'self' https: http: wss: ws:; "
    "img-src 'self' data: blob: https: http:; "
    "script-src 'self'; "
    "style-src 'self' 'unsafe-inline' https:; "
    "font-src 'self' data: https:";

// A 32 × 32 RGBA window icon: a blue tile with a white "V".
constexpr std::size_t kIconBytes = std::size_t{32} * 32 * 4;
constexpr std::array<std::uint8_t, kIconBytes> make_icon() {
  std::array<std::uint8_t, kIconBytes> px{};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      auto* p = &px[(static_cast<std::size_t>(y) * 32 + static_cast<std::size_t>(x)) * 4];
      bool corner = (x < 2 || x > 29) && (y < 2 || y > 29);
      int left = 6 + (y - 6) * 10 / 20, right = 25 - (y - 6) * 10 / 20;
      bool stroke = y >= 6 && y <= 26 && ((x >= left && x <= left + 2) || (x >= right - 2 && x <= right));
      p[0] = stroke ? 255 : 28;
      p[1] = stroke ? 255 : 90;
      p[2] = stroke ? 255 : 168;
      p[3] = corner ? 0 : 255;
    }
  }
  return px;
}
constexpr auto kIcon = make_icon();

}  // namespace

shell::AppContext build_app_context(shell::EmbeddedAssetSet assets) {
  shell::AppManifest m;
  m.product_name = "Velatrix";
  m.version = std::string(config::kApplicationVersion);
  m.identifier = std::string(config::kApplicationId);

  shell::WindowConfig main;
  main.label = "main";
  main.title = "Velatrix";
  main.url = "index.html";
  main.width = 1280;
  main.height = 820;
  main.min_width = 600;
  main.min_height = 420;
  m.windows.push_back(main);

  m.content_security_policy = kPolicy;

  m.capabilities.push_back(shell::Capability{
      "app-windows",
      {"main", "ladder-*"},
      {Service::window_create, Service::window_list, Service::window_set_focus, Service::window_close,
       Service::window_minimize, Service::window_set_title, Service::window_set_size, Service::window_set_min_size,
       Service::window_set_always_on_top, Service::window_inner_size, Service::window_outer_position,
       Service::window_outer_size, Service::window_scale_factor, Service::window_start_dragging,
       Service::opener_open_url, Service::process_restart, Service::app_version,
       // the updater's default set, and the release of the update it holds
       Service::updater_check, Service::updater_download, Service::updater_install,
       Service::updater_download_and_install, Service::resources_close},
  });
  m.opener = opener_scope();
  m.updater = updater_settings();
  for (auto& endpoint : m.updater.endpoints) endpoint = config::update_feed_url(endpoint);
  m.updater.pubkey = config::update_pubkey(m.updater.pubkey);
  m.window_icon_rgba = kIcon;

  return shell::AppContext{std::move(m), std::move(assets)};
}

}  // namespace velatrix::manifest
