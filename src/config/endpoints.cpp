#include "config/endpoints.h"

#include <cstdlib>

#include "config/endpoints_build.h"

namespace velatrix::config {
namespace {

// Test builds let the window tests point the program at loopback peers; the
// shipped build only knows the compiled-in endpoints.
std::string endpoint(const char* compiled_in, [[maybe_unused]] const char* variable) {
#ifdef VELATRIX_TEST_BUILD
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the program never changes its own environment
  if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') {
    return value;
  }
#endif
  return compiled_in;
}

}  // namespace

std::string clob_rest_url() {
  return endpoint(VELATRIX_CLOB_REST_URL_BUILD, "VELATRIX_CLOB_REST_URL");
}

std::string clob_market_ws_url() {
  return endpoint(VELATRIX_CLOB_MARKET_WS_URL_BUILD, "VELATRIX_CLOB_MARKET_WS_URL");
}

}  // namespace velatrix::config
