/*
 * Runs a small HTTPS server on one background thread so tests can script a peer's answers. The
 * constructor listens and spawns the accept loop; that loop spawns one coroutine per connection,
 * which repeats read, handler, wait and write until an error or the end of keep-alive. A handler's
 * answer comes back through a posted task that fills the shared reply and wakes the waiting
 * coroutine. The two counters are atomics shared with the owning object, so a test can read them
 * while the thread runs.
 */
#include "https_server.h"

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <thread>
#include <utility>

#include "loopback.h"

namespace velatrix::test_support {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;

// Must be created by make_shared, because weak_from_this() lets responders detect that the server
// is gone. `io` is declared first so that the acceptor built on it is destroyed before it.
struct HttpsServer::Impl : std::enable_shared_from_this<HttpsServer::Impl> {
  asio::io_context io;
  asio::ssl::context tls{asio::ssl::context::tls_server};
  tcp::acceptor acceptor{io};
  Handler handler;
  std::shared_ptr<std::atomic<int>> requests;
  std::shared_ptr<std::atomic<int>> connections;
  std::thread thread;

  asio::awaitable<void> serve(tcp::socket socket) {
    beast::ssl_stream<beast::tcp_stream> stream(std::move(socket), tls);
    boost::system::error_code ec;
    co_await stream.async_handshake(asio::ssl::stream_base::server, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    // Lives outside the loop because a read may also pull in the first bytes of the next request,
    // which the next pass has to find here.
    beast::flat_buffer buffer;
    for (;;) {
      http::request<http::string_body> req;
      co_await http::async_read(stream, buffer, req, asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return;
      ++*requests;

      // The handler may answer from another thread: the answer is handed
      // over through a timer that it cancels on this connection's executor.
      // A responder may outlive the server (a test keeps it), so it holds the
      // timer only weakly: the timer must die with the io_context it uses.
      auto ready = std::make_shared<asio::steady_timer>(io, asio::steady_timer::time_point::max());
      auto reply = std::make_shared<PeerResponse>();
      std::weak_ptr<Impl> alive = weak_from_this();
      std::weak_ptr<asio::steady_timer> timer = ready;
      // The handler runs on the server's only thread, so one that blocks stalls the other
      // connections too.
      handler(PeerRequest{std::string(req.target())}, [alive, timer, reply](PeerResponse r) {
        auto impl = alive.lock();
        if (!impl) return;
        // Posting, even when the handler answers at once, delays the cancel until this coroutine
        // is suspended in async_wait. A cancel made before the wait began would wake nothing.
        asio::post(impl->io, [timer, reply, r = std::move(r)]() mutable {
          auto pending = timer.lock();
          if (!pending) return;
          *reply = std::move(r);
          pending->cancel();
        });
      });
      co_await ready->async_wait(asio::redirect_error(asio::use_awaitable, ec));

      // An announced length or a drip rate takes this path whatever `no_length` says.
      if (reply->announced_length || reply->drip_bytes_per_second > 0) {
        if (!co_await write_in_pieces(stream, *reply, req.version()) || !req.keep_alive()) co_return;
        continue;
      }
      http::response<http::string_body> res{static_cast<http::status>(reply->status), req.version()};
      res.set(http::field::content_type, "application/json");
      res.keep_alive(req.keep_alive());
      // set() replaces a field of the same name, so the response can override the content type
      // above, and a name listed twice keeps its last value.
      for (const auto& [name, value] : reply->headers) res.set(name, value);
      res.body() = reply->body;
      if (reply->no_length) {
        res.chunked(true);
      } else {
        res.prepare_payload();
      }
      co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
      if (ec || !req.keep_alive()) co_return;
    }
  }

  // The head with the announced length, then the body in pieces (at the drip
  // rate when one is set). False when the connection is to close.
  template <typename Stream>
  asio::awaitable<bool> write_in_pieces(Stream& stream, const PeerResponse& r, unsigned version) {
    boost::system::error_code ec;
    http::response<http::empty_body> head{static_cast<http::status>(r.status), version};
    head.set(http::field::content_type, "application/octet-stream");
    for (const auto& [name, value] : r.headers) head.set(name, value);
    // Set after the extra headers, so it wins over a Content-Length among them. The value is sent
    // as text and need not match the body.
    head.set(http::field::content_length, r.announced_length.value_or(std::to_string(r.body.size())));
    http::response_serializer<http::empty_body> serializer{head};
    co_await http::async_write_header(stream, serializer, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return false;
    // A tenth of the rate per 100 ms: 500 bytes a second gives pieces of 50. A rate of 5 divides
    // to 0 and is raised to 1, or the loop would never advance. Without a rate the whole body is
    // one piece.
    const std::size_t piece = r.drip_bytes_per_second > 0 ? std::max<std::size_t>(1, r.drip_bytes_per_second / 10)
                                                          : std::max<std::size_t>(1, r.body.size());
    asio::steady_timer pause(io);
    for (std::size_t at = 0; at < r.body.size(); at += piece) {
      const std::size_t n = std::min(piece, r.body.size() - at);
      co_await asio::async_write(stream, asio::buffer(r.body.data() + at, n),
                                 asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return false;
      if (r.drip_bytes_per_second > 0) {
        pause.expires_after(std::chrono::milliseconds(100));
        co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      }
    }
    // The comparison is textual: for a 3-byte body "3" keeps the connection, while "10" or "03"
    // closes it. After a wrong length the client could not tell where the next response starts.
    co_return !r.announced_length || *r.announced_length == std::to_string(r.body.size());
  }

  asio::awaitable<void> accept_loop() {
    for (;;) {
      boost::system::error_code ec;
      tcp::socket socket = co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return;
      // Counted at TCP accept, so a client that then fails the TLS handshake still adds a
      // connection but no request.
      ++*connections;
      asio::co_spawn(io, serve(std::move(socket)), asio::detached);
    }
  }
};

HttpsServer::HttpsServer(const TestCertificates& certificates, Handler handler)
    : impl_(std::make_shared<Impl>()),
      requests_(std::make_shared<std::atomic<int>>(0)),
      connections_(std::make_shared<std::atomic<int>>(0)) {
  // Everything the coroutines use is in place before the thread starts. The socket also listens by
  // then, so base() has its port and clients can connect as soon as the constructor returns.
  impl_->handler = std::move(handler);
  impl_->requests = requests_;
  impl_->connections = connections_;
  use_server_identity(impl_->tls, certificates);
  listen_on_loopback(impl_->acceptor);
  asio::co_spawn(impl_->io, impl_->accept_loop(), asio::detached);
  impl_->thread = std::thread([this] { impl_->io.run(); });
}

HttpsServer::~HttpsServer() {
  // The accept loop always has a pending accept, so run() would not return without stop(). The
  // join must come before the members are destroyed, since the thread still uses them.
  impl_->io.stop();
  impl_->thread.join();
}

std::string HttpsServer::base() const {
  return "https://127.0.0.1:" + std::to_string(impl_->acceptor.local_endpoint().port());
}

}  // namespace velatrix::test_support
