#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "certificados.h"

namespace velatrix::teste {

struct PedidoHttp {
  std::string alvo;  // path and query as received
};

struct RespostaHttp {
  unsigned status = 200;
  std::string corpo;
};

// An HTTPS/1.1 server on 127.0.0.1 (keep-alive, one coroutine per connection,
// one thread). The handler answers through `responder`, at once or later from
// any thread; never calling it leaves the request hanging.
class ServidorHttps {
 public:
  using Responder = std::function<void(RespostaHttp)>;
  using Manipulador = std::function<void(const PedidoHttp&, Responder)>;

  ServidorHttps(const Certificados& certificados, Manipulador manipulador);
  ~ServidorHttps();
  ServidorHttps(const ServidorHttps&) = delete;
  ServidorHttps& operator=(const ServidorHttps&) = delete;

  std::string base() const;  // "https://127.0.0.1:<port>"
  int pedidos() const { return pedidos_->load(); }
  int conexoes() const { return conexoes_->load(); }

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
  std::shared_ptr<std::atomic<int>> pedidos_;
  std::shared_ptr<std::atomic<int>> conexoes_;
};

}  // namespace velatrix::teste
