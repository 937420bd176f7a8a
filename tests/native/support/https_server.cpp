#include "https_server.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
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
