// Endpoints from the environment (a test build) and the loopback test that
// guards which hosts the test CA may vouch for.
#include <gtest/gtest.h>

#include <cstdlib>

#include "config/endpoints.h"

namespace velatrix::config {
namespace {

// An address needs four parts from 0 to 255, the first being 127; names must match whole. A prefix
// test would wrongly accept "127.0.0.1.evil.com", which is an ordinary DNS name.
TEST(Endpoints, LoopbackHostsAreOnlyLoopback) {
  struct Case {
    const char* host;
    bool loopback;
  } cases[] = {
      {"127.0.0.1", true},
      {"127.1.2.3", true},
      {"localhost", true},
      {"::1", true},
      {"[::1]", true},
      {"127.0.0.256", false},
      {"127.0.0", false},
      {"127.0.0.1.evil.com", false},
      {"127.evil.com", false},
      {"128.0.0.1", false},
      {"clob.polymarket.com", false},
      {"localhost.evil.com", false},
      {"", false},
      {"127..0.1", false},
      {"127.0.0.1.", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_loopback_host(c.host), c.loopback) << c.host;
}

TEST(Endpoints, OneSchemeNamesEveryEndpointAndUnsetOnesKeepTheCompiledIn) {
  // Taken before any variable is set, to compare with once they are removed again.
  std::string compiled = clob_rest_url();
  ::setenv("VELATRIX_ENDPOINT_CLOB_REST_URL", "https://127.0.0.1:4000", 1);
  ::setenv("VELATRIX_ENDPOINT_API_URL", "https://127.0.0.1:4001/api", 1);
  ::setenv("VELATRIX_ENDPOINT_NOT_AN_ENDPOINT", "https://127.0.0.1:4002", 1);
  ::setenv("VELATRIX_ENDPOINT_DATA_API_URL", "", 1);
  auto overrides = endpoint_overrides();
  EXPECT_EQ(clob_rest_url(), "https://127.0.0.1:4000");
  // Keys drop the VELATRIX_ENDPOINT_ prefix. The unknown name and the empty value are both left
  // out.
  EXPECT_EQ(overrides, (std::map<std::string, std::string>{{"API_URL", "https://127.0.0.1:4001/api"},
                                                           {"CLOB_REST_URL", "https://127.0.0.1:4000"}}));
  // No override is set for the feed, so the given address comes back unchanged.
  EXPECT_EQ(update_feed_url("https://feed.example/updates/latest.json"), "https://feed.example/updates/latest.json");
  // The environment belongs to the whole process, so leftovers would leak into later tests.
  for (const char* v : {"VELATRIX_ENDPOINT_CLOB_REST_URL", "VELATRIX_ENDPOINT_API_URL",
                        "VELATRIX_ENDPOINT_NOT_AN_ENDPOINT", "VELATRIX_ENDPOINT_DATA_API_URL"}) {
    ::unsetenv(v);
  }
  // The compiled-in value returns at once, so the overrides are not cached after the first read.
  EXPECT_EQ(clob_rest_url(), compiled);
  EXPECT_TRUE(endpoint_overrides().empty());
}

}  // namespace
}  // namespace velatrix::config
