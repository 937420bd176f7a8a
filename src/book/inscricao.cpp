/*
 * Writes market-channel subscription messages; `tokens` keeps its order and duplicates, and an
 * empty list still gives an `assets_ids` array.
 */
#include "book/inscricao.h"

#include <nlohmann/json.hpp>

namespace velatrix::book {

std::string mensagem_de_inscricao(const std::vector<std::string>& tokens, const std::optional<std::string>& operacao) {
  nlohmann::json objeto;  // std::map underneath: keys come out sorted
  objeto["assets_ids"] = tokens;
  if (operacao) {
    objeto["operation"] = *operacao;
  } else {
    objeto["type"] = "market";
  }
  return objeto.dump();
}

}  // namespace velatrix::book
