#pragma once
// What a caller needs to name a websocket peer, without the websocket stream
// itself (Beast stays inside the files that drive a connection).

#include <boost/asio/ssl/context.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace velatrix::net {

struct WssUrl {
  std::string host;    // without brackets for an IPv6 literal
  std::string port;    // "443" unless given
  std::string target;  // path and query, "/" at least
};

std::optional<WssUrl> parse_wss_url(std::string_view url);

// A TLS client context that verifies peers against OpenSSL's default verify
// paths, which SSL_CERT_FILE / SSL_CERT_DIR replace when set.
boost::asio::ssl::context tls_client_context();

}  // namespace velatrix::net
