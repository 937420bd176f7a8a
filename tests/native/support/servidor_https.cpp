/*
 * Serves scripted JSON answers over HTTPS from one background thread. An accept loop spawns a
 * coroutine per connection, which reads a request, calls the handler, sleeps on a timer until the
 * answer is posted back, writes it and goes round again while keep-alive holds. Request and
 * connection counters are shared atomics that a test may read meanwhile.
 */
#include "servidor_https.h"

#include <utility>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <thread>

#include "loopback.h"

namespace velatrix::teste {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;

// Needs make_shared, since the responders take a weak_from_this() to find out whether the server
// still exists.
struct ServidorHttps::Impl : std::enable_shared_from_this<ServidorHttps::Impl> {
  asio::io_context io;
  asio::ssl::context tls{asio::ssl::context::tls_server};
  tcp::acceptor aceitador{io};
  Manipulador manipulador;
  std::shared_ptr<std::atomic<int>> pedidos;
  std::shared_ptr<std::atomic<int>> conexoes;
  std::thread thread;

  asio::awaitable<void> sessao(tcp::socket socket) {
    beast::ssl_stream<beast::tcp_stream> stream(std::move(socket), tls);
    boost::system::error_code ec;
    co_await stream.async_handshake(asio::ssl::stream_base::server, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    // Kept across requests: bytes read beyond one request belong to the next.
    beast::flat_buffer buffer;
    for (;;) {
      http::request<http::string_body> pedido;
      co_await http::async_read(stream, buffer, pedido, asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return;
      ++*pedidos;

      // The handler may answer from another thread: the answer is handed
      // over through a timer that it cancels on this connection's executor.
      auto pronto = std::make_shared<asio::steady_timer>(io, asio::steady_timer::time_point::max());
      auto resposta = std::make_shared<RespostaHttp>();
      std::weak_ptr<Impl> vivo = weak_from_this();
      manipulador(PedidoHttp{std::string(pedido.target())}, [vivo, pronto, resposta](RespostaHttp r) {
        auto impl = vivo.lock();
        if (!impl) return;
        // The post runs only after the coroutine has suspended on the timer, even if the handler
        // answers inside its own call, so the cancel finds a wait to end.
        asio::post(impl->io, [pronto, resposta, r = std::move(r)]() mutable {
          *resposta = std::move(r);
          pronto->cancel();
        });
      });
      co_await pronto->async_wait(asio::redirect_error(asio::use_awaitable, ec));

      http::response<http::string_body> saida{static_cast<http::status>(resposta->status), pedido.version()};
      saida.set(http::field::content_type, "application/json");
      saida.keep_alive(pedido.keep_alive());
      saida.body() = resposta->corpo;
      // Derives Content-Length from the body, so it must follow the assignment of the body.
      saida.prepare_payload();
      co_await http::async_write(stream, saida, asio::redirect_error(asio::use_awaitable, ec));
      if (ec || !pedido.keep_alive()) co_return;
    }
  }

  asio::awaitable<void> aceitar() {
    for (;;) {
      boost::system::error_code ec;
      tcp::socket socket = co_await aceitador.async_accept(asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return;
      // Counts TCP accepts, before the TLS handshake has succeeded or failed.
      ++*conexoes;
      asio::co_spawn(io, sessao(std::move(socket)), asio::detached);
    }
  }
};

ServidorHttps::ServidorHttps(const Certificados& certificados, Manipulador manipulador)
    : impl_(std::make_shared<Impl>()),
      pedidos_(std::make_shared<std::atomic<int>>(0)),
      conexoes_(std::make_shared<std::atomic<int>>(0)) {
  // The handler and counters must be set before the thread starts, as the coroutines use them
  // without further checks.
  impl_->manipulador = std::move(manipulador);
  impl_->pedidos = pedidos_;
  impl_->conexoes = conexoes_;
  identidade_do_servidor(impl_->tls, certificados);
  escutar_em_loopback(impl_->aceitador);
  asio::co_spawn(impl_->io, impl_->aceitar(), asio::detached);
  impl_->thread = std::thread([this] { impl_->io.run(); });
}

ServidorHttps::~ServidorHttps() {
  // Ends run() despite the pending accept; the join then keeps `Impl` alive until the thread has
  // left it.
  impl_->io.stop();
  impl_->thread.join();
}

std::string ServidorHttps::base() const {
  return "https://127.0.0.1:" + std::to_string(impl_->aceitador.local_endpoint().port());
}

}  // namespace velatrix::teste
