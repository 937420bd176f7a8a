#include "shell/gtk/origin.h"

#include <glib.h>

#include <algorithm>

namespace velatrix::shell::gtk {

bool is_own_address(const char* uri) {
  if (!uri) return false;
  std::string_view u(uri);
  std::string_view origin(kOrigin);
  return u.substr(0, origin.size()) == origin && (u.size() == origin.size() || u[origin.size()] == '/');
}

bool may_navigate_to(const char* uri) {
  if (!uri) return false;
  std::string_view u(uri);
  return is_own_address(uri) || u == "about:blank" || u == "about:srcdoc";
}

bool valid_label(std::string_view label) {
  if (label.empty()) return false;
  return std::all_of(label.begin(), label.end(),
                     [](char c) { return g_ascii_isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_'; });
}

std::optional<std::string> resolve_url(const std::string& url) {
  if (is_own_address(url.c_str())) return url;
  // A scheme ends at the first ':' only when no '/', '?' or '#' comes
  // before it; a colon in the query or fragment belongs to the path's own
  // address.
  auto delimiter = url.find_first_of(":/?#");
  if (delimiter != std::string::npos && url[delimiter] == ':') return std::nullopt;
  if (url.rfind("//", 0) == 0) return std::nullopt;
  std::string path = url;
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  return std::string(kOrigin) + "/" + path;
}

}  // namespace velatrix::shell::gtk
