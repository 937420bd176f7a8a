/*
 * Delivers a received frame to the channels it concerns. The text is parsed and its token ids
 * gathered into a set before the hub lock is taken, then the connection's channels are matched
 * against that set under the lock. Frames that are not JSON or name no token are dropped.
 */
#include "book/roteamento.h"

#include <nlohmann/json.hpp>

namespace velatrix::book {
namespace {

// The string "7" and the number 7 both give the id "7"; null, booleans and containers add nothing.
void adicionar_id(const nlohmann::json& valor, std::unordered_set<std::string>& ids) {
  switch (valor.type()) {
    case nlohmann::json::value_t::string: ids.insert(valor.get_ref<const std::string&>()); break;
    case nlohmann::json::value_t::number_integer: ids.insert(std::to_string(valor.get<std::int64_t>())); break;
    case nlohmann::json::value_t::number_unsigned: ids.insert(std::to_string(valor.get<std::uint64_t>())); break;
    case nlohmann::json::value_t::number_float:
      // Shortest text that reads back to the same value; it always carries a
      // '.' or an exponent, so it never matches a token id.
      ids.insert(valor.dump());
      break;
    default: break;
  }
}

}  // namespace

void coletar_assets(const nlohmann::json& valor, std::unordered_set<std::string>& ids, std::uint8_t profundidade) {
  // For [{"price_changes":[{"asset_id":"7"}]}] the outer array is depth 0 and the innermost object
  // depth 3, so "7" is still found.
  if (profundidade > 3) return;
  if (valor.is_array()) {
    for (const auto& elemento : valor) coletar_assets(elemento, ids, profundidade + 1);
  } else if (valor.is_object()) {
    for (const char* chave : {"asset_id", "asset"}) {
      if (auto it = valor.find(chave); it != valor.end()) adicionar_id(*it, ids);
    }
    if (auto it = valor.find("price_changes"); it != valor.end()) {
      coletar_assets(*it, ids, profundidade + 1);
    } else if (auto changes = valor.find("changes"); changes != valor.end()) {
      coletar_assets(*changes, ids, profundidade + 1);
    }
  }
}

void rotear_mensagem(SaidaDeEventos& saida, EstadoTravado& estado, std::uint64_t id, const std::string& texto) {
  const nlohmann::json valor = nlohmann::json::parse(texto, nullptr, false);
  if (valor.is_discarded()) return;
  std::unordered_set<std::string> ids;
  coletar_assets(valor, ids, 0);
  if (ids.empty()) return;

  std::string data_em_json;  // written once, only if some channel takes the frame
  std::lock_guard trava(estado.trava);
  for (const auto& [nome, canal] : estado.estado.canais) {
    if (canal.conexao != id) continue;
    for (const auto& token : canal.tokens) {
      if (ids.contains(token)) {
        // A written JSON string has at least its two quotes, so empty means not written yet.
        if (data_em_json.empty()) {
          data_em_json = nlohmann::json(texto).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
        saida.emitir(canal.janela, EVENTO_DO_BOOK, serializar_msg(nome, data_em_json));
        // One match is enough: a channel holding two named tokens still gets the frame once.
        break;
      }
    }
  }
}

}  // namespace velatrix::book
