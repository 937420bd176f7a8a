#include "shell/opener_scope.h"

#include <optional>
#include <string>

#include <glib.h>

namespace velatrix::shell {
namespace {

struct Parts {
  std::string scheme, host, path, query, fragment;
  int port = -1;
  bool has_user = false;
};

std::string str(const char* s) { return s ? s : ""; }

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(g_ascii_tolower(c));
  return s;
}

std::optional<Parts> parse(std::string_view text) {
  std::string t(text);
  GError* err = nullptr;
  GUri* uri = g_uri_parse(t.c_str(), G_URI_FLAGS_NONE, &err);
  if (!uri) {
    g_clear_error(&err);
    return std::nullopt;
  }
  Parts p;
  p.scheme = lower(str(g_uri_get_scheme(uri)));
  p.host = lower(str(g_uri_get_host(uri)));
  p.port = g_uri_get_port(uri);
  p.path = str(g_uri_get_path(uri));
  p.query = str(g_uri_get_query(uri));
  p.fragment = str(g_uri_get_fragment(uri));
  p.has_user = g_uri_get_userinfo(uri) != nullptr;
  g_uri_unref(uri);
  if (p.path.empty()) p.path = "/";
  if (p.port == (p.scheme == "https" ? 443 : p.scheme == "http" ? 80 : -2)) p.port = -1;
  return p;
}

bool matches(std::string_view pattern, const Parts& url) {
  bool below = pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == "/*";
  auto pat = parse(below ? pattern.substr(0, pattern.size() - 1) : pattern);
  if (!pat || pat->host.empty()) return false;
  if (url.scheme != pat->scheme || url.host != pat->host || url.port != pat->port || url.has_user) return false;
  if (below) return url.path.compare(0, pat->path.size(), pat->path) == 0;
  return url.path == pat->path && url.query == pat->query && url.fragment == pat->fragment;
}

}  // namespace

bool opener_allows(const OpenerScope& scope, std::string_view url) {
  auto parts = parse(url);
  if (!parts || parts->host.empty()) return false;
  for (const auto& pattern : scope.allow) {
    if (matches(pattern, *parts)) return true;
  }
  return false;
}

}  // namespace velatrix::shell
