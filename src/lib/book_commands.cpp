// The order-book hub's four commands and `book_foto`, on the hub of src/book.
#include <boost/asio/post.hpp>

#include "book/central.h"
#include "book/foto.h"
#include "lib/commands.h"

namespace velatrix::commands {

Answer book_abrir(shell::App*, std::string_view window, CentralDoBook* central, const std::string& canal,
                  const std::vector<std::string>& tokens) {
  // Events go through the hub's own sink (the shell's emitter), not `app`.
  if (auto recusa = book::book_abrir(*central, std::string(window), canal, tokens)) return Answer::refuse(*recusa);
  return Answer::reply(nullptr);
}

Answer book_fechar(CentralDoBook* central, const std::string& canal, std::optional<std::uint16_t> codigo) {
  book::book_fechar(*central, canal, codigo);
  return Answer::reply(nullptr);
}

Answer book_situacao(CentralDoBook* central) { return Answer::reply(book::book_situacao(*central)); }

Answer book_reiniciar_janela(std::string_view window, CentralDoBook* central) {
  book::book_reiniciar_janela(*central, std::string(window));
  return Answer::reply(nullptr);
}

void book_foto(shell::Call call, CentralDoBook* central) {
  boost::asio::post(central->tarefas, [call = std::move(call), central]() {
    auto token = args::text(call.payload, call.name, "token");
    if (!token.value) {
      call.responder.refuse(args::failure("token", call.name, token.reason));
      return;
    }
    try {
      book::book_foto(*central, *token.value, [responder = call.responder](book::RespostaDaFoto resposta) {
        if (resposta.recusada) {
          responder.refuse(std::move(resposta.texto));
        } else {
          responder.reply(std::move(resposta.texto));
        }
      });
    } catch (...) {
      // The runtime's worker logs the failure; the page still hears an end.
      call.responder.refuse("0|the snapshot request could not be made");
      throw;
    }
  });
}

}  // namespace velatrix::commands
