/*
 * Runs a scripted websocket server over TLS on its own thread and records what the client does.
 * Each accepted socket goes through an optional delay, the TLS handshake and the websocket
 * upgrade, then is handed to the script as a session. Sessions write texts, pongs and close codes
 * into a record guarded by a mutex, and the test thread waits on that record. Pongs and closes are
 * noticed while a read is under way, so a script that expects them has to keep reading.
 */
#include "servidor_wss.h"

#include <utility>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <thread>

namespace velatrix::teste {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;
using boost::system::error_code;

void RegistroWss::texto(std::string t) {
  std::lock_guard trava(trava_);
  textos_.push_back(std::move(t));
  mudou_.notify_all();
}
void RegistroWss::pong(std::string payload) {
  std::lock_guard trava(trava_);
  pongs_.push_back(std::move(payload));
  mudou_.notify_all();
}
void RegistroWss::conexao() {
  std::lock_guard trava(trava_);
  ++conexoes_;
  mudou_.notify_all();
}
void RegistroWss::fechamento(int codigo) {
  std::lock_guard trava(trava_);
  fechamentos_.push_back(codigo);
  mudou_.notify_all();
}
std::vector<std::string> RegistroWss::textos() const {
  std::lock_guard trava(trava_);
  return textos_;
}
std::vector<std::string> RegistroWss::pongs() const {
  std::lock_guard trava(trava_);
  return pongs_;
}
int RegistroWss::conexoes() const {
  std::lock_guard trava(trava_);
  return conexoes_;
}
std::vector<int> RegistroWss::fechamentos() const {
  std::lock_guard trava(trava_);
  return fechamentos_;
}

// The deadline is fixed once, so repeated wakeups do not extend the wait.
bool RegistroWss::esperar(const std::function<bool(const RegistroWss&)>& condicao,
                          std::chrono::milliseconds limite) const {
  const auto fim = std::chrono::steady_clock::now() + limite;
  std::unique_lock trava(trava_);
  while (true) {
    // The condition calls the record's getters, which take this same mutex, so it has to run
    // unlocked.
    trava.unlock();
    const bool ok = condicao(*this);
    trava.lock();
    if (ok) return true;
    if (mudou_.wait_until(trava, fim) == std::cv_status::timeout) {
      trava.unlock();
      // One last look after the deadline, so a change that came in just before it still counts.
      return condicao(*this);
    }
  }
}

namespace {

using Stream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// Owns the websocket stream and shares the record. It must be held by a shared_ptr, because
// background reading extends its life through shared_from_this().
class Sessao : public SessaoWss, public std::enable_shared_from_this<Sessao> {
 public:
  Sessao(Stream ws, std::shared_ptr<RegistroWss> registro) : ws_(std::move(ws)), registro_(std::move(registro)) {}

  asio::awaitable<std::optional<std::string>> ler() override {
    // A fresh buffer per call is enough, since a websocket read completes with exactly one whole
    // message.
    beast::flat_buffer buffer;
    error_code ec;
    co_await ws_.async_read(buffer, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
      // Only a close frame from the client is recorded. A dropped connection or another error also
      // returns nothing but leaves no close code.
      if (ec == websocket::error::closed) {
        registro_->fechamento(ws_.reason().code == websocket::close_code::none ? -1 : ws_.reason().code);
      }
      co_return std::nullopt;
    }
    std::string texto = beast::buffers_to_string(buffer.data());
    registro_->texto(texto);
    co_return texto;
  }

  // Takes the text by value so that it stays in the coroutine frame while the write, which only
  // refers to it, is pending. A failed write is not reported to the script.
  asio::awaitable<void> enviar(std::string texto) override {
    error_code ec;
    ws_.text(true);
    co_await ws_.async_write(asio::buffer(texto), asio::redirect_error(asio::use_awaitable, ec));
  }

  asio::awaitable<void> ping(std::string payload) override {
    error_code ec;
    co_await ws_.async_ping(websocket::ping_data(payload.c_str()), asio::redirect_error(asio::use_awaitable, ec));
  }

  asio::awaitable<void> fechar(std::optional<std::pair<int, std::string>> status) override {
    error_code ec;
    // Starts with no code, which makes an empty close frame; a status fills in code and reason.
    websocket::close_reason razao;
    if (status) {
      razao.code = static_cast<std::uint16_t>(status->first);
      razao.reason = status->second.c_str();
    }
    co_await ws_.async_close(razao, asio::redirect_error(asio::use_awaitable, ec));
  }

  asio::awaitable<void> esperar(std::chrono::milliseconds duracao) override {
    // Suspends only this script; the thread goes on serving other connections.
    asio::steady_timer timer(ws_.get_executor(), duracao);
    error_code ec;
    co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
  }

  void ler_em_segundo_plano() override {
    asio::co_spawn(
        ws_.get_executor(),
        [self = shared_from_this()]() -> asio::awaitable<void> {
          for (;;) {
            auto texto = co_await self->ler();
            if (!texto) break;
          }
        },
        asio::detached);
  }

  Stream ws_;
  std::shared_ptr<RegistroWss> registro_;
};

}  // namespace

struct ServidorWss::Impl {
  asio::io_context io;
  asio::ssl::context tls{asio::ssl::context::tls_server};
  tcp::acceptor aceitador{io};
  Roteiro roteiro;
  ModoWss modo = ModoWss::normal;
  std::chrono::milliseconds atraso{0};
  std::shared_ptr<RegistroWss> registro;
  // Accepted sockets kept open but never served, so that the client stays stuck in its TLS
  // handshake; destroying them would close the connection.
  std::vector<std::shared_ptr<tcp::socket>> presos;
  std::thread thread;

  asio::awaitable<void> sessao(tcp::socket socket) {
    Stream ws(std::move(socket), tls);
    error_code ec;
    // Waits after TCP accept, so the client is already connected and sees a slow TLS handshake.
    if (atraso.count() > 0) {
      asio::steady_timer espera(io, atraso);
      co_await espera.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    }
    // The TLS layer has to be ready first, because the websocket upgrade request arrives encrypted
    // through it.
    co_await ws.next_layer().async_handshake(asio::ssl::stream_base::server,
                                             asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    co_await ws.async_accept(asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    auto sessao = std::make_shared<Sessao>(std::move(ws), registro);
    std::weak_ptr<RegistroWss> fraco = registro;
    // Also called for pings and closes, hence the filter. The weak pointer drops a pong if the
    // record no longer exists.
    sessao->ws_.control_callback([fraco](websocket::frame_type tipo, beast::string_view payload) {
      auto r = fraco.lock();
      if (r && tipo == websocket::frame_type::pong) r->pong(std::string(payload));
    });
    // Counted once both handshakes are done, so a client that rejects the certificate is not
    // counted.
    registro->conexao();
    // The script gets a reference that this frame keeps valid only until the script returns.
    co_await roteiro(*sessao);
  }

  asio::awaitable<void> aceitar() {
    for (;;) {
      error_code ec;
      tcp::socket socket = co_await aceitador.async_accept(asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return;
      if (modo == ModoWss::travar_handshake) {
        // Counted at TCP accept here, since no handshake will follow and a test needs a sign that
        // the client arrived.
        registro->conexao();
        presos.push_back(std::make_shared<tcp::socket>(std::move(socket)));
        continue;
      }
      asio::co_spawn(io, sessao(std::move(socket)), asio::detached);
    }
  }
};

ServidorWss::ServidorWss(const Certificados& certificados, Roteiro roteiro, ModoWss modo,
                         std::chrono::milliseconds atraso)
    : impl_(std::make_shared<Impl>()), registro_(std::make_shared<RegistroWss>()) {
  // The accept loop reads these fields on the other thread, so they are set before it starts.
  impl_->roteiro = std::move(roteiro);
  impl_->modo = modo;
  impl_->atraso = atraso;
  impl_->registro = registro_;
  impl_->tls.use_certificate_chain(asio::buffer(certificados.servidor_pem()));
  impl_->tls.use_private_key(asio::buffer(certificados.chave_pem()), asio::ssl::context::pem);
  tcp::endpoint local(asio::ip::make_address("127.0.0.1"), 0);
  impl_->aceitador.open(local.protocol());
  impl_->aceitador.set_option(tcp::acceptor::reuse_address(true));
  impl_->aceitador.bind(local);
  impl_->aceitador.listen();
  asio::co_spawn(impl_->io, impl_->aceitar(), asio::detached);
  impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

ServidorWss::~ServidorWss() {
  // Stops the loop with sessions possibly still suspended, then waits for the thread before `Impl`
  // can go.
  impl_->io.stop();
  impl_->thread.join();
}

std::string ServidorWss::url() const {
  return "wss://127.0.0.1:" + std::to_string(impl_->aceitador.local_endpoint().port()) + "/ws/market";
}

unsigned short porta_fechada() {
  asio::io_context io;
  tcp::acceptor aceitador(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  // The system picks the port because 0 is requested. It is read before close(), as a closed
  // acceptor has no local endpoint.
  const unsigned short porta = aceitador.local_endpoint().port();
  aceitador.close();
  return porta;
}

}  // namespace velatrix::teste
