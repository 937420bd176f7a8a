#include "wss_server.h"

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <thread>
#include <utility>

#include "loopback.h"

namespace velatrix::test_support {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;
using boost::system::error_code;

void WssRecord::text(std::string t) {
  std::lock_guard trava(trava_);
  textos_.push_back(std::move(t));
  mudou_.notify_all();
}
void WssRecord::pong(std::string payload) {
  std::lock_guard trava(trava_);
  pongs_.push_back(std::move(payload));
  mudou_.notify_all();
}
void WssRecord::connection() {
  std::lock_guard trava(trava_);
  ++conexoes_;
  mudou_.notify_all();
}
void WssRecord::closed(int codigo) {
  std::lock_guard trava(trava_);
  fechamentos_.push_back(codigo);
  mudou_.notify_all();
}
std::vector<std::string> WssRecord::texts() const {
  std::lock_guard trava(trava_);
  return textos_;
}
std::vector<std::string> WssRecord::pongs() const {
  std::lock_guard trava(trava_);
  return pongs_;
}
int WssRecord::connections() const {
  std::lock_guard trava(trava_);
  return conexoes_;
}
std::vector<int> WssRecord::closes() const {
  std::lock_guard trava(trava_);
  return fechamentos_;
}

bool WssRecord::wait_for(const std::function<bool(const WssRecord&)>& condicao,
                         std::chrono::milliseconds limite) const {
  const auto fim = std::chrono::steady_clock::now() + limite;
  std::unique_lock trava(trava_);
  while (true) {
    trava.unlock();
    const bool ok = condicao(*this);
    trava.lock();
    if (ok) return true;
    if (mudou_.wait_until(trava, fim) == std::cv_status::timeout) {
      trava.unlock();
      return condicao(*this);
    }
  }
}

bool WssRecord::wait_for_text(const std::string& texto) const {
  return wait_for([&](const WssRecord& r) {
    const auto textos = r.texts();
    return std::find(textos.begin(), textos.end(), texto) != textos.end();
  });
}

namespace {

using Stream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

class Sessao : public WssSession, public std::enable_shared_from_this<Sessao> {
 public:
  Sessao(Stream ws, std::shared_ptr<WssRecord> registro) : ws_(std::move(ws)), registro_(std::move(registro)) {}

  asio::awaitable<std::optional<std::string>> read() override {
    beast::flat_buffer buffer;
    error_code ec;
    co_await ws_.async_read(buffer, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
      if (ec == websocket::error::closed) {
        registro_->closed(ws_.reason().code == websocket::close_code::none ? -1 : ws_.reason().code);
      }
      co_return std::nullopt;
    }
    std::string texto = beast::buffers_to_string(buffer.data());
    registro_->text(texto);
    co_return texto;
  }

  asio::awaitable<void> send(std::string texto) override {
    error_code ec;
    ws_.text(true);
    co_await ws_.async_write(asio::buffer(texto), asio::redirect_error(asio::use_awaitable, ec));
  }

  asio::awaitable<void> ping(std::string payload) override {
    error_code ec;
    co_await ws_.async_ping(websocket::ping_data(payload.c_str()), asio::redirect_error(asio::use_awaitable, ec));
  }

  asio::awaitable<void> close(std::optional<std::pair<int, std::string>> status) override {
    error_code ec;
    websocket::close_reason razao;
    if (status) {
      razao.code = static_cast<std::uint16_t>(status->first);
      razao.reason = status->second.c_str();
    }
    co_await ws_.async_close(razao, asio::redirect_error(asio::use_awaitable, ec));
  }

  asio::awaitable<void> sleep_for(std::chrono::milliseconds duracao) override {
    asio::steady_timer timer(ws_.get_executor(), duracao);
    error_code ec;
    co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
  }

  void read_in_background() override {
    asio::co_spawn(
        ws_.get_executor(),
        [self = shared_from_this()]() -> asio::awaitable<void> {
          for (;;) {
            auto texto = co_await self->read();
            if (!texto) break;
          }
        },
        asio::detached);
  }

  Stream ws_;
  std::shared_ptr<WssRecord> registro_;
};

}  // namespace

struct WssServer::Impl {
  asio::io_context io;
  asio::ssl::context tls{asio::ssl::context::tls_server};
  tcp::acceptor aceitador{io};
  Script roteiro;
  WssMode modo = WssMode::normal;
  std::chrono::milliseconds atraso{0};
  std::shared_ptr<WssRecord> registro;
  std::vector<std::shared_ptr<tcp::socket>> presos;
  std::thread thread;

  asio::awaitable<void> sessao(tcp::socket socket) {
    Stream ws(std::move(socket), tls);
    error_code ec;
    if (atraso.count() > 0) {
      asio::steady_timer espera(io, atraso);
      co_await espera.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    }
    co_await ws.next_layer().async_handshake(asio::ssl::stream_base::server,
                                             asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    co_await ws.async_accept(asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    auto sessao = std::make_shared<Sessao>(std::move(ws), registro);
    std::weak_ptr<WssRecord> fraco = registro;
    sessao->ws_.control_callback([fraco](websocket::frame_type tipo, beast::string_view payload) {
      auto r = fraco.lock();
      if (r && tipo == websocket::frame_type::pong) r->pong(std::string(payload));
    });
    registro->connection();
    co_await roteiro(*sessao);
  }

  asio::awaitable<void> aceitar() {
    for (;;) {
      error_code ec;
      tcp::socket socket = co_await aceitador.async_accept(asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return;
      if (modo == WssMode::stall_handshake) {
        registro->connection();
        presos.push_back(std::make_shared<tcp::socket>(std::move(socket)));
        continue;
      }
      asio::co_spawn(io, sessao(std::move(socket)), asio::detached);
    }
  }
};

WssServer::WssServer(const TestCertificates& certificados, Script roteiro, WssMode modo,
                     std::chrono::milliseconds atraso)
    : impl_(std::make_shared<Impl>()), registro_(std::make_shared<WssRecord>()) {
  impl_->roteiro = std::move(roteiro);
  impl_->modo = modo;
  impl_->atraso = atraso;
  impl_->registro = registro_;
  use_server_identity(impl_->tls, certificados);
  listen_on_loopback(impl_->aceitador);
  asio::co_spawn(impl_->io, impl_->aceitar(), asio::detached);
  impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

WssServer::~WssServer() {
  impl_->io.stop();
  impl_->thread.join();
}

std::string WssServer::url() const {
  return "wss://127.0.0.1:" + std::to_string(impl_->aceitador.local_endpoint().port()) + "/ws/market";
}

unsigned short closed_port() {
  asio::io_context io;
  tcp::acceptor aceitador(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const unsigned short porta = aceitador.local_endpoint().port();
  aceitador.close();
  return porta;
}

}  // namespace velatrix::test_support
