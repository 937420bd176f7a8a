#pragma once

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <functional>

#include "net/wss_endpoint.h"

namespace velatrix::net {

// The TLS layer under the websocket. Its teardown (the TLS close after the
// closing handshake) is bounded by kTeardownLimit and never fails: a peer
// that drops TCP without close_notify, stays silent or sends on after it must
// neither hold the end of a connection back nor hide why it ended (Beast
// reports the teardown's error in place of the cause).
class TlsStream : public boost::beast::ssl_stream<boost::beast::tcp_stream> {
 public:
  using ssl_stream::ssl_stream;
};

inline constexpr std::chrono::seconds kTeardownLimit{3};

template <class TeardownHandler>
void async_teardown(boost::beast::role_type, TlsStream& stream, TeardownHandler&& handler) {
  auto& tcp = boost::beast::get_lowest_layer(stream);
  tcp.expires_after(kTeardownLimit);
  auto executor = boost::asio::get_associated_executor(handler, stream.get_executor());
  stream.async_shutdown(boost::asio::bind_executor(
      executor, [&tcp, handler = std::forward<TeardownHandler>(handler)](boost::system::error_code) mutable {
        tcp.close();
        std::move(handler)(boost::system::error_code{});
      }));
}

using WssStream = boost::beast::websocket::stream<TlsStream>;

// Resolves the host, connects, runs the TLS handshake (SNI, certificate and
// host-name verification) and the websocket upgrade, all four within `limit`;
// past it `done` gets beast::error::timeout. `stream` must outlive the call.
// The upgrade request carries no header of the program's own.
void connect_wss(WssStream& stream, const WssUrl& url, std::chrono::steady_clock::duration limit,
                 std::function<void(boost::system::error_code)> done);

}  // namespace velatrix::net
