// The order-book hub's four commands and `book_foto`. Until the hub and the
// snapshot client land, each answers that it is not built yet.
#include "lib/commands.h"

namespace velatrix::commands {

Answer book_abrir(shell::App*, std::string_view, CentralDoBook*, std::string, std::vector<std::string>) {
  return not_built("book_abrir");
}
Answer book_fechar(CentralDoBook*, std::string, std::optional<std::uint16_t>) { return not_built("book_fechar"); }
Answer book_situacao(CentralDoBook*) { return not_built("book_situacao"); }
Answer book_reiniciar_janela(std::string_view, CentralDoBook*) { return not_built("book_reiniciar_janela"); }

// The real task reads `token` itself and answers from a worker thread.
void book_foto(shell::Call call, CentralDoBook*) { call.responder.answer(not_built("book_foto")); }

}  // namespace velatrix::commands
