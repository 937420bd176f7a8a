#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velatrix::book {

inline constexpr std::string_view EVENTO_DO_BOOK = "book:evento";

// Payload of "book:evento".
struct EventoDoBook {
  std::string canal;
  std::string tipo;  // "aberto", "msg" or "fechou"
  std::optional<std::string> data;
  std::optional<std::uint16_t> codigo;
  std::optional<std::string> motivo;

  static EventoDoBook aberto(std::string canal);
  static EventoDoBook msg(std::string canal, std::string data);
  static EventoDoBook fechou(std::string canal, std::uint16_t codigo, std::string motivo);
};

// Compact JSON, keys in the order canal, tipo, data, codigo, motivo; absent
// fields are left out.
std::string serializar(const EventoDoBook& evento);

// The same text for a "msg" event whose `data` is already written as a JSON
// string (escaped once per frame however many channels receive it).
std::string serializar_msg(const std::string& canal, std::string_view data_em_json);

// Where the hub's events go: every target whose label is `janela`. The hub
// calls it from worker threads while holding its lock, so an implementation
// must hand the event over without waiting (a post to the event loop) and
// must never call back into the hub.
class SaidaDeEventos {
 public:
  virtual ~SaidaDeEventos() = default;
  virtual void emitir(const std::string& janela, std::string_view evento, std::string payload) = 0;
};

inline void emitir(SaidaDeEventos& saida, const std::string& janela, const EventoDoBook& evento) {
  saida.emitir(janela, EVENTO_DO_BOOK, serializar(evento));
}

}  // namespace velatrix::book
