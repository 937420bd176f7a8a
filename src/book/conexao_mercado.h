#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "book/central.h"
#include "book/tempos.h"
#include "net/tls_context.h"
#include "net/wss_endpoint.h"

namespace velatrix::book {

// What every connection task needs besides its own id and queue.
struct AmbienteDoMercado {
  boost::asio::any_io_executor executor;
  std::shared_ptr<net::SharedTlsContext> tls;
  net::WssUrl url;
  TemposDoBook tempos;
  SaidaDeEventos* saida = nullptr;
};

// Serves one hub connection until it ends; returns at once, the task runs on
// `ambiente.executor`. A TLS context still being made is waited for there,
// and one that cannot be made ends the connection like a failed connect.
void conexao_mercado(const AmbienteDoMercado& ambiente, EstadoCompartilhado estado, std::uint64_t id,
                     ReceptorDeTextos rx);

// Reports the end of connection `id` to its channels as "fechou" and removes
// it and them from the hub.
void conexao_caiu(SaidaDeEventos& saida, EstadoTravado& estado, std::uint64_t id, std::uint16_t codigo,
                  const std::string& motivo);

// The launcher the hub uses in the program.
LancadorDeConexao lancador_do_mercado(AmbienteDoMercado ambiente);

}  // namespace velatrix::book
