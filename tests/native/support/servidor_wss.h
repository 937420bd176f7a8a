#pragma once

#include <utility>  // before asio: its awaitable.hpp uses std::exchange
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "certificados.h"

namespace velatrix::teste {

// What the server saw, shared with the test thread.
class RegistroWss {
 public:
  void texto(std::string t);
  void pong(std::string payload);
  void conexao();
  void fechamento(int codigo);  // close frame received from the client, -1 without status

  std::vector<std::string> textos() const;
  std::vector<std::string> pongs() const;
  int conexoes() const;
  std::vector<int> fechamentos() const;

  // Waits (bounded only to keep a broken test from hanging) until `condicao`
  // holds for this record.
  bool esperar(const std::function<bool(const RegistroWss&)>& condicao,
               std::chrono::milliseconds limite = std::chrono::seconds(20)) const;

 private:
  mutable std::mutex trava_;
  mutable std::condition_variable mudou_;
  std::vector<std::string> textos_;
  std::vector<std::string> pongs_;
  std::vector<int> fechamentos_;
  int conexoes_ = 0;
};

// One accepted websocket connection, seen by a script.
class SessaoWss {
 public:
  virtual ~SessaoWss() = default;
  // Next text message, recorded; nothing when the client closed or failed.
  virtual boost::asio::awaitable<std::optional<std::string>> ler() = 0;
  virtual boost::asio::awaitable<void> enviar(std::string texto) = 0;
  virtual boost::asio::awaitable<void> ping(std::string payload) = 0;
  // With a code sends it and `motivo`; without, a close frame with no payload.
  virtual boost::asio::awaitable<void> fechar(std::optional<std::pair<int, std::string>> status) = 0;
  virtual boost::asio::awaitable<void> esperar(std::chrono::milliseconds duracao) = 0;
  // Keeps reading (and recording) in the background until the client goes.
  virtual void ler_em_segundo_plano() = 0;
};

enum class ModoWss {
  normal,
  travar_handshake,  // accept TCP and never answer the TLS handshake
};

// A TLS websocket server on 127.0.0.1 that runs `roteiro` for every
// connection (one thread, coroutines). When the script returns, the socket is
// dropped without a close handshake, unless it reads on in the background.
class ServidorWss {
 public:
  using Roteiro = std::function<boost::asio::awaitable<void>(SessaoWss&)>;

  // `atraso` holds every accepted connection that long before its TLS handshake.
  ServidorWss(const Certificados& certificados, Roteiro roteiro, ModoWss modo = ModoWss::normal,
              std::chrono::milliseconds atraso = std::chrono::milliseconds(0));
  ~ServidorWss();
  ServidorWss(const ServidorWss&) = delete;
  ServidorWss& operator=(const ServidorWss&) = delete;

  std::string url() const;  // "wss://127.0.0.1:<port>/ws/market"
  const RegistroWss& registro() const { return *registro_; }

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
  std::shared_ptr<RegistroWss> registro_;
};

// A port on 127.0.0.1 that nothing listens on.
unsigned short porta_fechada();

}  // namespace velatrix::teste
