#pragma once

#include <map>
#include <optional>
#include <string>

namespace velatrix::config {

// HTTPS origin of the CLOB REST API, without a trailing slash or path.
std::string clob_rest_url();

// wss URL of the exchange's market channel.
std::string clob_market_ws_url();

// The update feed's address, `compiled_in` unless a test build was given another.
std::string update_feed_url(const std::string& compiled_in);
// The update key (base64 of a minisign public-key file), likewise.
std::string update_pubkey(const std::string& compiled_in);

// Every endpoint the program or its interface uses has one name here
// (`CLOB_REST_URL`, `API_URL`, ...). A test build takes a value for each from
// the environment variable `VELATRIX_ENDPOINT_<name>`; this is the one place
// that reads them. In a shipped build the map is always empty.
std::map<std::string, std::string> endpoint_overrides();

// Test builds: the PEM file of the loopback peers' certificate authority
// (`VELATRIX_TEST_CA_FILE`), trusted for loopback hosts only. Shipped builds:
// always empty.
std::optional<std::string> test_ca_file();

// True for a loopback host name or address (127.0.0.0/8, ::1, localhost).
bool is_loopback_host(const std::string& host);

}  // namespace velatrix::config
