#include "config/endpoints.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "config/endpoints_build.h"

namespace velatrix::config {
namespace {

// The names of every endpoint, native and interface alike. The interface's
// compiled-in values live in its own build; the native ones below.
constexpr std::array<std::string_view, 9> kEndpointNames{
    "API_URL",        // the vendor's server (its websockets derive from it)
    "CLOB_REST_URL",  // CLOB REST API
    "CLOB_USER_WS_URL", "CLOB_MARKET_WS_URL", "DATA_API_URL",
    "GAMMA_API_URL",  // catalogue API
    "STATUS_URL",     // the exchange's status page
    "SITE_URL",       // the exchange's web site (region check)
    "UPDATE_FEED_URL",
};

[[maybe_unused]] std::optional<std::string> from_environment(std::string_view name) {
  std::string variable = "VELATRIX_ENDPOINT_" + std::string(name);
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the program never changes its own environment
  if (const char* value = std::getenv(variable.c_str()); value != nullptr && *value != '\0') return value;
  return std::nullopt;
}

std::string endpoint(const char* compiled_in, [[maybe_unused]] std::string_view name) {
#ifdef VELATRIX_TEST_BUILD
  if (auto value = from_environment(name)) return *value;
#endif
  return compiled_in;
}

}  // namespace

std::string clob_rest_url() { return endpoint(VELATRIX_CLOB_REST_URL_BUILD, "CLOB_REST_URL"); }

std::string clob_market_ws_url() { return endpoint(VELATRIX_CLOB_MARKET_WS_URL_BUILD, "CLOB_MARKET_WS_URL"); }

std::string update_feed_url(const std::string& compiled_in) { return endpoint(compiled_in.c_str(), "UPDATE_FEED_URL"); }

std::string update_pubkey(const std::string& compiled_in) {
#ifdef VELATRIX_TEST_BUILD
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the program never changes its own environment
  if (const char* value = std::getenv("VELATRIX_TEST_UPDATE_PUBKEY"); value != nullptr && *value != '\0') return value;
#endif
  return compiled_in;
}

std::map<std::string, std::string> endpoint_overrides() {
  std::map<std::string, std::string> out;
#ifdef VELATRIX_TEST_BUILD
  for (auto name : kEndpointNames) {
    if (auto value = from_environment(name)) out.emplace(name, *value);
  }
#endif
  return out;
}

std::optional<std::string> test_ca_file() {
#ifdef VELATRIX_TEST_BUILD
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the program never changes its own environment
  if (const char* value = std::getenv("VELATRIX_TEST_CA_FILE"); value != nullptr && *value != '\0') return value;
#endif
  return std::nullopt;
}

bool is_loopback_host(const std::string& host) {
  if (host == "localhost" || host == "::1" || host == "[::1]") return true;
  // 127.0.0.0/8 written as a dotted quad of decimal numbers.
  if (host.rfind("127.", 0) != 0) return false;
  int parts = 0;
  std::string_view rest(host);
  while (!rest.empty()) {
    auto dot = rest.find('.');
    std::string_view part = rest.substr(0, dot);
    if (part.empty() || part.size() > 3) return false;
    int n = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + (c - '0');
    }
    if (n > 255) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
    if (rest.empty()) return false;
  }
  return parts == 4;
}

}  // namespace velatrix::config
