#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "book/estado.h"
#include "book/eventos.h"
#include "net/http_client.h"

namespace velatrix::book {

// Starts the task that serves a new connection (`conexao_mercado` in the
// program; tests may record the call instead).
using LancadorDeConexao = std::function<void(EstadoCompartilhado, std::uint64_t id, ReceptorDeTextos rx)>;

// The order-book hub: shared market-channel connections for the windows'
// channels, and the HTTP client of the book snapshots.
class CentralDoBook {
 public:
  CentralDoBook(std::unique_ptr<net::HttpClient> http, std::string clob_rest, boost::asio::any_io_executor tarefas,
                SaidaDeEventos& saida, LancadorDeConexao lancar);
  CentralDoBook(const CentralDoBook&) = delete;
  CentralDoBook& operator=(const CentralDoBook&) = delete;

  EstadoCompartilhado estado;
  std::unique_ptr<net::HttpClient> http;
  std::string clob_rest;                 // HTTPS origin of the CLOB REST API
  boost::asio::any_io_executor tarefas;  // where snapshot requests run
  SaidaDeEventos& saida;
  LancadorDeConexao lancar;
};

// Closes one channel; the caller holds the lock.
void fechar_canal(EstadoDaCentral& estado, const std::string& canal, std::uint16_t codigo);

// Refusal text, or nothing when the channel is open (or already was).
std::optional<std::string> book_abrir(CentralDoBook& central, const std::string& janela, const std::string& canal,
                                      const std::vector<std::string>& tokens);
void book_fechar(CentralDoBook& central, const std::string& canal, std::optional<std::uint16_t> codigo);
nlohmann::json book_situacao(CentralDoBook& central);
void book_reiniciar_janela(CentralDoBook& central, const std::string& janela);
void fechar_canais_da_janela(CentralDoBook& central, const std::string& janela);

}  // namespace velatrix::book
