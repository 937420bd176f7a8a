#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <unordered_set>

#include "book/estado.h"
#include "book/eventos.h"

namespace velatrix::book {

// Adds the token ids named by `valor` ("asset_id" / "asset" of objects, the
// entries of "price_changes" or else "changes") down to depth 3.
void coletar_assets(const nlohmann::json& valor, std::unordered_set<std::string>& ids, std::uint8_t profundidade);

// Sends one received frame of connection `id`, unchanged, as a "msg" event to
// each channel of that connection holding a token it names (once per channel).
// Takes the hub lock only when the frame names some token.
void rotear_mensagem(SaidaDeEventos& saida, EstadoTravado& estado, std::uint64_t id, const std::string& texto);

}  // namespace velatrix::book
