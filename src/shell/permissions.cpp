#include "shell/permissions.h"

#include <algorithm>
#include <array>
#include <utility>

namespace velatrix::shell {

std::optional<Service> service_named(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, Service>, 22> kNames{{
      {"shell:window.create", Service::window_create},
      {"shell:window.list", Service::window_list},
      {"shell:window.set_focus", Service::window_set_focus},
      {"shell:window.close", Service::window_close},
      {"shell:window.minimize", Service::window_minimize},
      {"shell:window.set_title", Service::window_set_title},
      {"shell:window.set_size", Service::window_set_size},
      {"shell:window.set_min_size", Service::window_set_min_size},
      {"shell:window.set_always_on_top", Service::window_set_always_on_top},
      {"shell:window.inner_size", Service::window_inner_size},
      {"shell:window.outer_position", Service::window_outer_position},
      {"shell:window.outer_size", Service::window_outer_size},
      {"shell:window.scale_factor", Service::window_scale_factor},
      {"shell:window.start_dragging", Service::window_start_dragging},
      {"shell:opener.open_url", Service::opener_open_url},
      {"shell:process.restart", Service::process_restart},
      {"shell:app.version", Service::app_version},
      {"shell:updater.check", Service::updater_check},
      {"shell:updater.download", Service::updater_download},
      {"shell:updater.install", Service::updater_install},
      {"shell:updater.download_and_install", Service::updater_download_and_install},
      {"shell:resources.close", Service::resources_close},
  }};
  for (auto [n, s] : kNames) {
    if (n == name) return s;
  }
  return std::nullopt;
}

bool label_matches(std::string_view pattern, std::string_view label) {
  if (!pattern.empty() && pattern.back() == '*') {
    auto prefix = pattern.substr(0, pattern.size() - 1);
    return label.substr(0, prefix.size()) == prefix;
  }
  return pattern == label;
}

bool is_granted(const AppManifest& manifest, std::string_view label, Service service) {
  for (const auto& cap : manifest.capabilities) {
    bool window_ok = std::any_of(cap.windows.begin(), cap.windows.end(),
                                 [&](const std::string& p) { return label_matches(p, label); });
    if (window_ok && std::find(cap.services.begin(), cap.services.end(), service) != cap.services.end()) {
      return true;
    }
  }
  return false;
}

}  // namespace velatrix::shell
