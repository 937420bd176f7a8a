/*
 * Builds the hub's events and writes them as JSON text. A factory fills only the optional fields
 * its type uses, and `serializar` leaves out the empty ones.
 */
#include "book/eventos.h"

#include <nlohmann/json.hpp>

namespace velatrix::book {

EventoDoBook EventoDoBook::aberto(std::string canal) {
  EventoDoBook evento;
  evento.canal = std::move(canal);
  evento.tipo = "aberto";
  return evento;
}

EventoDoBook EventoDoBook::msg(std::string canal, std::string data) {
  EventoDoBook evento;
  evento.canal = std::move(canal);
  evento.tipo = "msg";
  evento.data = std::move(data);
  return evento;
}

EventoDoBook EventoDoBook::fechou(std::string canal, std::uint16_t codigo, std::string motivo) {
  EventoDoBook evento;
  evento.canal = std::move(canal);
  evento.tipo = "fechou";
  evento.codigo = codigo;
  evento.motivo = std::move(motivo);
  return evento;
}

std::string serializar(const EventoDoBook& evento) {
  nlohmann::ordered_json objeto;
  objeto["canal"] = evento.canal;
  objeto["tipo"] = evento.tipo;
  if (evento.data) objeto["data"] = *evento.data;
  if (evento.codigo) objeto["codigo"] = *evento.codigo;
  if (evento.motivo) objeto["motivo"] = *evento.motivo;
  // With the `replace` handler, invalid UTF-8 turns into U+FFFD; the default handler would throw.
  return objeto.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// `data_em_json` is pasted in as it stands, so it must already be a quoted, escaped JSON string.
std::string serializar_msg(const std::string& canal, std::string_view data_em_json) {
  const std::string nome = nlohmann::json(canal).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string texto;
  // The fixed pieces below add up to 31 characters, so 32 spare ones avoid a second allocation.
  texto.reserve(nome.size() + data_em_json.size() + 32);
  texto.append("{\"canal\":").append(nome).append(",\"tipo\":\"msg\",\"data\":").append(data_em_json).append("}");
  return texto;
}

}  // namespace velatrix::book
