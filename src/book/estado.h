#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "book/fila.h"

namespace velatrix::book {

struct Canal {
  std::string janela;               // label of the window that opened it
  std::vector<std::string> tokens;  // as requested: order and duplicates kept
  std::uint64_t conexao = 0;
};

struct Conexao {
  std::optional<std::chrono::steady_clock::time_point> ocioso_desde;
  EmissorDeTextos tx;
  std::unordered_map<std::string, std::uint64_t> tokens;  // entries per token over its channels
  bool aberta = false;
};

struct EstadoDaCentral {
  std::unordered_map<std::string, Canal> canais;
  std::unordered_map<std::uint64_t, Conexao> conexoes;
  std::uint64_t proximo_id = 0;
};

// The hub's whole state behind its one lock; the hub and every connection
// task share it.
struct EstadoTravado {
  std::mutex trava;
  EstadoDaCentral estado;
};

using EstadoCompartilhado = std::shared_ptr<EstadoTravado>;

std::vector<std::string> canais_da_janela(const std::unordered_map<std::string, Canal>& canais,
                                          const std::string& janela);
std::vector<std::string> canais_da_conexao(const std::unordered_map<std::string, Canal>& canais, std::uint64_t id);

}  // namespace velatrix::book
