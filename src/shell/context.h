#pragma once
// What the window shell is built from: the application manifest and the
// embedded interface files. The values live in manifest/; these are the
// shell's own vocabulary for them.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velatrix::shell {

// One embedded file: its address path ("/index.html") and its bytes,
// brotli-compressed.
struct EmbeddedFile {
  std::string_view path;
  std::span<const std::uint8_t> brotli;
};

struct EmbeddedAssetSet {
  std::span<const EmbeddedFile> files;  // sorted by path
  // "'sha256-…'" of every script file, and of the inline scripts per page.
  std::span<const std::string_view> script_hashes;
  std::map<std::string, std::vector<std::string>> page_script_hashes;
};

struct WindowConfig {
  std::string label;
  std::string title;
  std::string url;  // a path of the application's origin ("index.html", "/ladder?…")
  int width = 800;
  int height = 600;
  std::optional<int> min_width, min_height;
  std::optional<int> x, y;
  bool resizable = true;
  bool decorations = true;
  bool always_on_top = false;
  bool focus = true;
  bool visible = true;
  bool center = false;
};

// Shell services the interface may be granted, one per permission.
enum class Service {
  window_create,
  window_list,
  window_set_focus,
  window_close,
  window_minimize,
  window_set_title,
  window_set_size,
  window_set_min_size,
  window_set_always_on_top,
  window_inner_size,
  window_outer_position,
  window_outer_size,
  window_scale_factor,
  window_start_dragging,
  opener_open_url,
  process_restart,
  app_version,
  updater_check,
  updater_download,
  updater_install,
  updater_download_and_install,
  resources_close,  // releases a resource the shell holds for a page (an offered update)
};

// Grants `services` to windows whose label matches one of `windows`
// (an exact label, or a prefix followed by "*").
struct Capability {
  std::string identifier;
  std::vector<std::string> windows;
  std::vector<Service> services;
};

// An address pattern of the opener: "https://host/*" (every page of that
// origin) or one exact address.
struct OpenerScope {
  std::vector<std::string> allow;
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;
  std::string windows_install_mode;
};

struct AppManifest {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;  // created at start-up, in order
  std::string content_security_policy;
  std::vector<Capability> capabilities;
  OpenerScope opener;
  UpdaterSettings updater;
  std::span<const std::uint8_t> window_icon_rgba;  // 32 × 32 RGBA
};

struct AppContext {
  AppManifest manifest;
  EmbeddedAssetSet assets;
};

}  // namespace velatrix::shell
