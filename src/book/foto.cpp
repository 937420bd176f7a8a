/*
 * Fetches one token's book over REST and turns the outcome into a single `RespostaDaFoto`. Both
 * the refusal of a bad token and the HTTP result are posted to `tarefas`, so `responder` is not
 * called directly from `book_foto`.
 */
#include "book/foto.h"

#include <boost/asio/post.hpp>

#include "book/tokens.h"
#include "net/utf8.h"

namespace velatrix::book {
namespace {

constexpr std::size_t kDetalheMaximo = 200;  // characters of an error body kept

RespostaDaFoto resposta_de(const net::HttpResponse& http) {
  if (!http.answered) return {.recusada = true, .texto = "0|" + http.error};
  std::string corpo = net::utf8_lossy(http.body);
  if (http.status >= 200 && http.status <= 299) return {.recusada = false, .texto = std::move(corpo)};
  // A 404 with body "not found" becomes "404|not found". The body is decoded first, so the cut
  // works on valid UTF-8.
  return {.recusada = true, .texto = std::to_string(http.status) + "|" + net::utf8_prefix(corpo, kDetalheMaximo)};
}

}  // namespace

void book_foto(CentralDoBook& central, const std::string& token, std::function<void(RespostaDaFoto)> responder) {
  if (!token_valido(token)) {
    boost::asio::post(central.tarefas, [responder = std::move(responder)] {
      responder({.recusada = true, .texto = "400|token inválido"});
    });
    return;
  }
  // The token passed the digits-only check, so it needs no URL escaping.
  central.http->get(central.clob_rest + "/book?token_id=" + token,
                    [tarefas = central.tarefas, responder = std::move(responder)](net::HttpResponse http) mutable {
                      // Off the client's driver thread at once: decoding and
                      // answering belong to the runtime.
                      boost::asio::post(tarefas, [http = std::move(http), responder = std::move(responder)]() mutable {
                        responder(resposta_de(http));
                      });
                    });
}

}  // namespace velatrix::book
