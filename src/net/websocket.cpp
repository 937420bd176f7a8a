/*
 * Parses wss addresses and opens websocket connections over TLS. Connect runs resolve, TCP
 * connect, TLS handshake and upgrade as a chain in which each handler starts the next step or
 * calls finish. One timer spans the chain, and finish is the single place that reports the result.
 */
#include "net/websocket.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/websocket/stream_base.hpp>
#include <memory>

namespace velatrix::net {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using boost::system::error_code;

std::optional<WssUrl> parse_wss_url(std::string_view url) {
  constexpr std::string_view scheme = "wss://";
  if (url.substr(0, scheme.size()) != scheme) return std::nullopt;
  url.remove_prefix(scheme.size());
  const auto slash = url.find_first_of("/?");
  std::string_view authority = url.substr(0, slash);
  WssUrl out;
  out.target = slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
  if (!out.target.empty() && out.target.front() == '?') out.target.insert(0, "/");
  std::string_view host = authority;
  std::string_view port;
  // A bracketed host holds colons itself, so the port is sought only after the closing bracket,
  // and anything there but a colon is refused.
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return std::nullopt;
      port = authority.substr(close + 2);
    }
  } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return std::nullopt;
  out.host = std::string(host);
  out.port = port.empty() ? "443" : std::string(port);
  return out;
}

asio::ssl::context tls_client_context() {
  asio::ssl::context context(asio::ssl::context::tls_client);
  context.set_default_verify_paths();
  // This checks the certificate chain only; the host name differs per connection and is checked by
  // the callback set in on_connect.
  context.set_verify_mode(asio::ssl::verify_peer);
  return context;
}

namespace {

// One connection attempt. Each pending handler holds a shared pointer to it, so it lives until the
// last of them has run; the stream is only referenced and belongs to the caller.
class Connect : public std::enable_shared_from_this<Connect> {
 public:
  Connect(WssStream& stream, WssUrl url, std::function<void(error_code)> done)
      : stream_(stream),
        url_(std::move(url)),
        done_(std::move(done)),
        resolver_(stream.get_executor()),
        deadline_(stream.get_executor()) {}

  void start(std::chrono::steady_clock::duration limit) {
    deadline_.expires_after(limit);
    deadline_.async_wait([self = shared_from_this()](error_code ec) {
      // The timer may have expired with its handler already queued when finish cancels it, so the
      // error code alone is not enough.
      if (ec || self->finished_) return;
      // Set before the cancelling below, whose aborted step reaches finish with an error of its
      // own; the flag turns that into a timeout. The completion is not called from here.
      self->timed_out_ = true;
      self->resolver_.cancel();
      beast::get_lowest_layer(self->stream_).close();
    });
    resolver_.async_resolve(
        url_.host, url_.port,
        [self = shared_from_this()](error_code ec, const asio::ip::tcp::resolver::results_type& results) {
          self->on_resolve(ec, results);
        });
  }

 private:
  void on_resolve(error_code ec, const asio::ip::tcp::resolver::results_type& results) {
    if (ec) return finish(ec);
    beast::get_lowest_layer(stream_).async_connect(
        results, [self = shared_from_this()](error_code ec, const asio::ip::tcp::endpoint&) { self->on_connect(ec); });
  }

  void on_connect(error_code ec) {
    if (ec) return finish(ec);
    SSL* ssl = stream_.next_layer().native_handle();
    error_code not_ip;
    asio::ip::make_address(url_.host, not_ip);
    // SNI carries host names only, never address literals.
    if (not_ip && SSL_set_tlsext_host_name(ssl, url_.host.c_str()) != 1) {
      return finish(error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()));
    }
    // Must be set before the handshake, during which the certificate is verified.
    stream_.next_layer().set_verify_callback(asio::ssl::host_name_verification(url_.host));
    stream_.next_layer().async_handshake(asio::ssl::stream_base::client,
                                         [self = shared_from_this()](error_code ec) { self->on_tls(ec); });
  }

  void on_tls(error_code ec) {
    if (ec) return finish(ec);
    stream_.set_option(websocket::stream_base::decorator(
        [](websocket::request_type& request) { request.erase(beast::http::field::user_agent); }));
    const bool default_port = url_.port == "443";
    // Parsing removed the brackets of an IPv6 literal, and the Host header needs them back: ::1
    // with port 8443 becomes [::1]:8443. Port 443 is left out.
    std::string host = url_.host.find(':') != std::string::npos ? "[" + url_.host + "]" : url_.host;
    if (!default_port) host += ":" + url_.port;
    stream_.async_handshake(host, url_.target, [self = shared_from_this()](error_code ec) { self->finish(ec); });
  }

  void finish(error_code ec) {
    if (finished_) return;
    finished_ = true;
    deadline_.cancel();
    // Replaces even a success, because the deadline has already closed the socket.
    if (timed_out_) ec = beast::error::timeout;
    done_(ec);
  }

  WssStream& stream_;
  WssUrl url_;
  std::function<void(error_code)> done_;
  asio::ip::tcp::resolver resolver_;
  asio::steady_timer deadline_;
  bool timed_out_ = false;
  bool finished_ = false;
};

}  // namespace

void connect_wss(WssStream& stream, const WssUrl& url, std::chrono::steady_clock::duration limit,
                 std::function<void(error_code)> done) {
  // The object must be owned by a shared_ptr before start, which calls shared_from_this. It keeps
  // its own copy of the address.
  std::make_shared<Connect>(stream, url, std::move(done))->start(limit);
}

}  // namespace velatrix::net
