#pragma once

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <functional>

#include "net/wss_endpoint.h"

namespace velatrix::net {

using WssStream = boost::beast::websocket::stream<boost::beast::ssl_stream<boost::beast::tcp_stream>>;

// Resolves the host, connects, runs the TLS handshake (SNI, certificate and
// host-name verification) and the websocket upgrade, all four within `limit`;
// past it `done` gets beast::error::timeout. `stream` must outlive the call.
// The upgrade request carries no header of the program's own.
void connect_wss(WssStream& stream, const WssUrl& url, std::chrono::steady_clock::duration limit,
                 std::function<void(boost::system::error_code)> done);

}  // namespace velatrix::net
