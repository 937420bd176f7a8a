#include "book/conexao_mercado.h"

#include <boost/asio/post.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/error.hpp>
#include <deque>

#include "book/codigos.h"
#include "book/inscricao.h"
#include "book/roteamento.h"
#include "net/websocket.h"

namespace velatrix::book {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using boost::system::error_code;
using relogio = std::chrono::steady_clock;

void conexao_caiu(SaidaDeEventos& saida, EstadoTravado& estado, std::uint64_t id, std::uint16_t codigo,
                  const std::string& motivo) {
  std::lock_guard trava(estado.trava);
  estado.estado.conexoes.erase(id);
  for (const auto& nome : canais_da_conexao(estado.estado.canais, id)) {
    auto no = estado.estado.canais.extract(nome);
    emitir(saida, no.mapped().janela, EventoDoBook::fechou(nome, codigo, motivo));
  }
}

namespace {

bool fim_do_fluxo(const error_code& ec) { return ec == asio::error::eof || ec == asio::ssl::error::stream_truncated; }

// One market-channel connection, its whole life in this class. Every handler
// runs on the socket's strand.
class ConexaoMercado : public std::enable_shared_from_this<ConexaoMercado> {
 public:
  ConexaoMercado(const AmbienteDoMercado& ambiente, EstadoCompartilhado estado, std::uint64_t id, ReceptorDeTextos rx,
                 asio::ssl::context& tls)
      : ambiente_(ambiente),
        estado_(std::move(estado)),
        id_(id),
        rx_(std::move(rx)),
        ws_(asio::make_strand(ambiente.executor), tls),
        tick_(ws_.get_executor()) {}

  void iniciar() {
    asio::dispatch(ws_.get_executor(), [self = shared_from_this()] {
      net::connect_wss(self->ws_, self->ambiente_.url, self->ambiente_.tempos.conectar,
                       [self](error_code ec) { self->ao_conectar(ec); });
    });
  }

 private:
  void ao_conectar(error_code ec) {
    if (ec) return cair(CODIGO_ANORMAL, "não conectou: " + ec.message());

    std::vector<std::string> snapshot;
    {
      std::lock_guard trava(estado_->trava);
      EstadoDaCentral& estado = estado_->estado;
      auto conexao = estado.conexoes.find(id_);
      if (conexao != estado.conexoes.end()) {
        conexao->second.aberta = true;
        for (const auto& [token, contagem] : conexao->second.tokens) snapshot.push_back(token);
      }
      if (snapshot.empty()) {
        if (conexao != estado.conexoes.end()) estado.conexoes.erase(conexao);
      } else {
        for (const auto& [nome, canal] : estado.canais) {
          if (canal.conexao == id_) emitir(*ambiente_.saida, canal.janela, EventoDoBook::aberto(nome));
        }
      }
    }
    // Bounds our own closing handshakes; reads are never timed out by the
    // socket, silence is judged at ticks.
    websocket::stream_base::timeout limites{};
    limites.handshake_timeout = ambiente_.tempos.tick;
    limites.idle_timeout = websocket::stream_base::none();
    limites.keep_alive_pings = false;
    ws_.set_option(limites);
    if (snapshot.empty()) {
      rx_.encerrar();
      return fechar_sem_status();
    }

    // Beast answers pings and consumes pongs and close frames inside reads;
    // they count as received all the same. A close frame ends the connection
    // as it arrives, with its own code and reason: whatever the TLS close
    // after it does (a dropped socket, silence) must not change or delay
    // what the windows hear.
    ws_.control_callback([this](websocket::frame_type tipo, beast::string_view) {
      ultima_recepcao_ = relogio::now();
      if (tipo == websocket::frame_type::close) fechado_pelo_servidor();
    });
    ws_.text(true);
    inscricao_ = mensagem_de_inscricao(snapshot, std::nullopt);
    ws_.async_write(asio::buffer(inscricao_), [self = shared_from_this()](error_code ec, std::size_t) {
      if (ec) return self->cair(CODIGO_ANORMAL, "falhou ao inscrever");
      self->servir();
    });
  }

  void servir() {
    ultima_recepcao_ = relogio::now();
    tick_.expires_after(ambiente_.tempos.tick);
    tick_.async_wait([self = shared_from_this()](error_code ec) { self->ao_tick(ec); });
    ler();
    std::weak_ptr<ConexaoMercado> fraco = weak_from_this();
    rx_.ao_receber([fraco, executor = ws_.get_executor()] {
      if (auto self = fraco.lock()) asio::post(executor, [self] { self->tirar_da_fila(); });
    });
    tirar_da_fila();
  }

  void ler() {
    ws_.async_read(entrada_, [self = shared_from_this()](error_code ec, std::size_t) { self->ao_ler(ec); });
  }

  // Beast itself answers the frame and closes TLS (within net::kTeardownLimit),
  // then drops the socket.
  void fechado_pelo_servidor() {
    const websocket::close_reason& razao = ws_.reason();
    if (razao.code == websocket::close_code::none) return cair(CODIGO_SEM_STATUS, "", false);
    cair(razao.code, std::string(razao.reason.data(), razao.reason.size()), false);
  }

  void ao_ler(error_code ec) {
    if (terminou_) return;
    if (ec == websocket::error::closed) return fechado_pelo_servidor();
    if (fim_do_fluxo(ec)) return cair(CODIGO_ANORMAL, "conexão terminou");
    if (ec) return cair(CODIGO_ANORMAL, ec.message());

    ultima_recepcao_ = relogio::now();
    if (ws_.got_text()) {
      std::string texto = beast::buffers_to_string(entrada_.data());
      if (texto != "PONG") rotear_mensagem(*ambiente_.saida, *estado_, id_, texto);
    }
    entrada_.consume(entrada_.size());
    ler();
  }

  void ao_tick(error_code ec) {
    if (ec || terminou_) return;
    const auto agora = relogio::now();
    if (agora - ultima_recepcao_ > ambiente_.tempos.silencio) {
      fechar_sem_status();
      return cair(CODIGO_SEM_RESPOSTA, "a Polymarket parou de responder");
    }
    std::optional<relogio::time_point> ocioso_desde;
    {
      std::lock_guard trava(estado_->trava);
      auto conexao = estado_->estado.conexoes.find(id_);
      if (conexao != estado_->estado.conexoes.end()) ocioso_desde = conexao->second.ocioso_desde;
    }
    if (ocioso_desde && agora - *ocioso_desde > ambiente_.tempos.ocioso) {
      fechar_sem_status();
      return cair(CODIGO_NORMAL, "sem ladders");
    }
    escrever("PING");
    tick_.expires_at(tick_.expiry() + ambiente_.tempos.tick);
    tick_.async_wait([self = shared_from_this()](error_code ec) { self->ao_tick(ec); });
  }

  void tirar_da_fila() {
    if (terminou_) return;
    while (auto texto = rx_.tirar()) escrever(std::move(*texto));
  }

  void escrever(std::string texto) {
    saida_.push_back(std::move(texto));
    proxima_escrita();
  }

  void proxima_escrita() {
    if (escrevendo_ || terminou_ || saida_.empty()) return;
    escrevendo_ = true;
    ws_.async_write(asio::buffer(saida_.front()), [self = shared_from_this()](error_code ec, std::size_t) {
      self->escrevendo_ = false;
      if (self->fechamento_pendente_) return self->enviar_fechamento();
      if (self->terminou_) return;
      if (ec) return self->cair(CODIGO_ANORMAL, ec.message());
      self->saida_.pop_front();
      self->proxima_escrita();
    });
  }

  // A close frame without status; its failure is ignored. Beast waits for the
  // peer's answer up to the handshake limit, then drops the socket.
  void fechar_sem_status() {
    fechamento_pendente_ = true;
    if (!escrevendo_) enviar_fechamento();
  }

  void enviar_fechamento() {
    fechamento_pendente_ = false;
    fechamento_enviado_ = true;
    ws_.async_close(websocket::close_reason{},
                    [self = shared_from_this()](error_code) { beast::get_lowest_layer(self->ws_).close(); });
  }

  // Ends the connection: the hub forgets it and its channels get "fechou".
  void cair(std::uint16_t codigo, const std::string& motivo, bool soltar_socket = true) {
    if (terminou_) return;
    terminou_ = true;
    tick_.cancel();
    rx_.encerrar();
    conexao_caiu(*ambiente_.saida, *estado_, id_, codigo, motivo);
    // Our own close frame, if one is on its way, ends the socket itself.
    if (soltar_socket && !fechamento_pendente_ && !fechamento_enviado_) beast::get_lowest_layer(ws_).close();
  }

  AmbienteDoMercado ambiente_;  // holds the TLS context the socket uses
  EstadoCompartilhado estado_;
  std::uint64_t id_;
  ReceptorDeTextos rx_;
  net::WssStream ws_;
  asio::steady_timer tick_;
  beast::flat_buffer entrada_;
  std::string inscricao_;
  std::deque<std::string> saida_;
  relogio::time_point ultima_recepcao_{};
  bool escrevendo_ = false;
  bool fechamento_pendente_ = false;
  bool fechamento_enviado_ = false;
  bool terminou_ = false;
};

}  // namespace

void conexao_mercado(const AmbienteDoMercado& ambiente, EstadoCompartilhado estado, std::uint64_t id,
                     ReceptorDeTextos rx) {
  // The caller may be the event loop holding the hub's lock: the wait for a
  // context still being made is a worker's.
  asio::post(ambiente.executor, [ambiente, estado = std::move(estado), id, rx = std::move(rx)]() mutable {
    asio::ssl::context* tls = nullptr;
    try {
      tls = &ambiente.tls->get();
    } catch (const std::exception& e) {
      rx.encerrar();
      return conexao_caiu(*ambiente.saida, *estado, id, CODIGO_ANORMAL, std::string("não conectou: ") + e.what());
    }
    std::make_shared<ConexaoMercado>(ambiente, std::move(estado), id, std::move(rx), *tls)->iniciar();
  });
}

LancadorDeConexao lancador_do_mercado(AmbienteDoMercado ambiente) {
  return [ambiente = std::move(ambiente)](EstadoCompartilhado estado, std::uint64_t id, ReceptorDeTextos rx) {
    conexao_mercado(ambiente, std::move(estado), id, std::move(rx));
  };
}

}  // namespace velatrix::book
