#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velatrix::book {

// {"assets_ids":[...],"operation":"..."} when `operacao` is given, else the
// first subscription {"assets_ids":[...],"type":"market"}; compact, keys sorted.
std::string mensagem_de_inscricao(const std::vector<std::string>& tokens, const std::optional<std::string>& operacao);

}  // namespace velatrix::book
