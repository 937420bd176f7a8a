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

struct HttpsServer::Impl : std::enable_shared_from_this<HttpsServer::Impl> {
  asio::io_context io;
  asio::ssl::context tls{asio::ssl::context::tls_server};
  tcp::acceptor aceitador{io};
  Handler handler;
  std::shared_ptr<std::atomic<int>> pedidos;
  std::shared_ptr<std::atomic<int>> conexoes;
  std::thread thread;

  asio::awaitable<void> sessao(tcp::socket socket) {
    beast::ssl_stream<beast::tcp_stream> stream(std::move(socket), tls);
    boost::system::error_code ec;
    co_await stream.async_handshake(asio::ssl::stream_base::server, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    beast::flat_buffer buffer;
    for (;;) {
      http::request<http::string_body> pedido;
      co_await http::async_read(stream, buffer, pedido, asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return;
      ++*pedidos;

      // The handler may answer from another thread: the answer is handed
      // over through a timer that it cancels on this connection's executor.
      // A responder may outlive the server (a test keeps it), so it holds the
      // timer only weakly: the timer must die with the io_context it uses.
      auto pronto = std::make_shared<asio::steady_timer>(io, asio::steady_timer::time_point::max());
      auto resposta = std::make_shared<PeerResponse>();
      std::weak_ptr<Impl> vivo = weak_from_this();
      std::weak_ptr<asio::steady_timer> timer = pronto;
      handler(PeerRequest{std::string(pedido.target())}, [vivo, timer, resposta](PeerResponse r) {
        auto impl = vivo.lock();
        if (!impl) return;
        asio::post(impl->io, [timer, resposta, r = std::move(r)]() mutable {
          auto pending = timer.lock();
          if (!pending) return;
          *resposta = std::move(r);
          pending->cancel();
        });
      });
      co_await pronto->async_wait(asio::redirect_error(asio::use_awaitable, ec));

      if (resposta->announced_length || resposta->drip_bytes_per_second > 0) {
        if (!co_await write_in_pieces(stream, *resposta, pedido.version()) || !pedido.keep_alive()) co_return;
        continue;
      }
      http::response<http::string_body> saida{static_cast<http::status>(resposta->status), pedido.version()};
      saida.set(http::field::content_type, "application/json");
      saida.keep_alive(pedido.keep_alive());
      for (const auto& [nome, valor] : resposta->headers) saida.set(nome, valor);
      saida.body() = resposta->body;
      if (resposta->no_length) {
        saida.chunked(true);
      } else {
        saida.prepare_payload();
      }
      co_await http::async_write(stream, saida, asio::redirect_error(asio::use_awaitable, ec));
      if (ec || !pedido.keep_alive()) co_return;
    }
  }

  // The head with the announced length, then the body in pieces (at the drip
  // rate when one is set). False when the connection is to close.
  template <typename Stream>
  asio::awaitable<bool> write_in_pieces(Stream& stream, const PeerResponse& r, unsigned version) {
    boost::system::error_code ec;
    http::response<http::empty_body> head{static_cast<http::status>(r.status), version};
    head.set(http::field::content_type, "application/octet-stream");
    for (const auto& [nome, valor] : r.headers) head.set(nome, valor);
    head.set(http::field::content_length, r.announced_length.value_or(std::to_string(r.body.size())));
    http::response_serializer<http::empty_body> serializer{head};
    co_await http::async_write_header(stream, serializer, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return false;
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
    co_return !r.announced_length || *r.announced_length == std::to_string(r.body.size());
  }

  asio::awaitable<void> aceitar() {
    for (;;) {
      boost::system::error_code ec;
      tcp::socket socket = co_await aceitador.async_accept(asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return;
      ++*conexoes;
      asio::co_spawn(io, sessao(std::move(socket)), asio::detached);
    }
  }
};

HttpsServer::HttpsServer(const TestCertificates& certificados, Handler handler)
    : impl_(std::make_shared<Impl>()),
      pedidos_(std::make_shared<std::atomic<int>>(0)),
      conexoes_(std::make_shared<std::atomic<int>>(0)) {
  impl_->handler = std::move(handler);
  impl_->pedidos = pedidos_;
  impl_->conexoes = conexoes_;
  use_server_identity(impl_->tls, certificados);
  listen_on_loopback(impl_->aceitador);
  asio::co_spawn(impl_->io, impl_->aceitar(), asio::detached);
  impl_->thread = std::thread([this] { impl_->io.run(); });
}

HttpsServer::~HttpsServer() {
  impl_->io.stop();
  impl_->thread.join();
}

std::string HttpsServer::base() const {
  return "https://127.0.0.1:" + std::to_string(impl_->aceitador.local_endpoint().port());
}

}  // namespace velatrix::test_support
