#pragma once

#include <string>

namespace velatrix::config {

// HTTPS origin of the CLOB REST API, without a trailing slash or path.
std::string clob_rest_url();

// wss URL of the exchange's market channel.
std::string clob_market_ws_url();

}  // namespace velatrix::config
